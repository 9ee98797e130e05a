/*
 * Keeps a map from key code to key function, loaded from the store for the window's current
 * profile and layer, and acts on each key event the filter reports. ApplyProfile fills the map and
 * the filter's key list. OnKey reads the map under the same mutex and drives the virtual device,
 * the macro queue and player, or host functions posted to the user-interface thread. Listen must
 * be called for events to arrive, and SetHostFunctions must be called before types 8 to 11 do
 * anything.
 */
#include "app/keys/KeyHandler.h"

#include "app/device/product/PresetShortcutKeys.h"

#include <thread>

namespace kw {

KeyHandler::KeyHandler(Kbvirt& kbvirt, HidUsbFilter::FilterMonitor& filter, HostKeyStore& store,
                       MacroQueue& macros, MacroPlayer& player, HostWindow& window)
    : kbvirt_(kbvirt), filter_(filter), store_(store), macros_(macros), player_(player), window_(window) {}

void KeyHandler::Listen() {
    filter_.AddListener(this, &KeyHandler::OnKey);
}

bool KeyHandler::ApplyProfile() {
    std::vector<KeyFunction> records;
    // The store is read before anything is touched, so a failed read leaves the map, the filter
    // and any pressed keys as they were.
    if (store_.ListKeyFunctions(window_.CurrentProfile(), window_.CurrentLayer(), records) < 0) {
        return false;
    }
    // Output is released and the filter stopped before the map changes, so nothing stays down for
    // a key whose function is being replaced.
    kbvirt_.ReleaseAll();
    filter_.Stop();
    filter_.ClearKeys();

    std::vector<int> codes;
    {
        std::lock_guard lock(mapMutex_);
        keyMap_.clear();
        for (const KeyFunction& record : records) {
            codes.push_back(record.key_code);
            // A code listed twice keeps its last record in the map but appears twice in the list
            // given to the filter.
            keyMap_[record.key_code] = record;
        }
    }
    filter_.SetKeys(codes);

    // The filter starts again only after the new key list is set, and the two control calls go out
    // in this order before Start.
    filter_.Stop();
    filter_.SendControl(kFilterPrepare);
    filter_.SendControl(kFilterActivate);
    filter_.Start();
    return true;
}

std::optional<KeyFunction> KeyHandler::MappedFunction(int code) const {
    std::lock_guard lock(mapMutex_);
    const auto found = keyMap_.find(code);
    if (found == keyMap_.end())
        return std::nullopt;
    return found->second;
}

int KeyHandler::OnKey(int /*type*/, int code, bool pressed) {
    // Every watched press, mapped or not, reaches the player first, so any key can end a toggled
    // macro.
    if (pressed)
        player_.OnWatchedPress();
    const std::optional<KeyFunction> function = MappedFunction(code);
    if (!function)
        return 0;
    switch (function->macro_type) {
    case 2:
        if (kbvirt_.FindVirtualDevice()) {
            // Values from 232 up go out as consumer functions, and lower values as keyboard keys.
            if (function->macro_value >= 232)
                kbvirt_.SetConsumer(function->macro_value, pressed);
            else
                kbvirt_.SetKey(function->macro_value, pressed);
        }
        break;
    case 5:
        if (kbvirt_.FindVirtualDevice())
            kbvirt_.SetMouseButton(function->macro_value, pressed);
        break;
    case 7:
        // Only the press plays the preset. It runs here on the listener thread and sleeps
        // kShortcutStep after each step.
        if (pressed && kbvirt_.FindVirtualDevice())
            PlayShortcut(function->macro_value);
        break;
    case 3:
        if (pressed) {
            // The player learns of the press before the macro is queued. A macro is posted only
            // when the queue is empty, so presses while one is queued or playing start nothing
            // new.
            player_.OnMacroKeyPress();
            if (macros_.Empty())
                macros_.Post(function->macro_value);
        } else {
            player_.OnMacroKeyRelease();
        }
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        if (pressed && functions_ != nullptr) {
            // The pointer and id are copied into the task, so the task does not depend on this
            // call's local optional once OnKey returns.
            HostFunctions* functions = functions_;
            const int extraId = function->macro_value;
            window_.PostToUiThread([functions, extraId] { functions->RunHostFunction(extraId); });
        }
        break;
    default:
        // 1 (disabled), 6 and 12: nothing; the filter keeps the key from the system.
        break;
    }
    // Every mapped key reports 1, including the types that do nothing.
    return 1;
}

void KeyHandler::PlayShortcut(int preset) {
    for (const PresetKeyEvent& step : PresetShortcutEvents(preset)) {
        kbvirt_.SetKey(step.usage, step.press);
        std::this_thread::sleep_for(kShortcutStep);
    }
    // Whatever the preset's steps leave pressed is released at the end.
    kbvirt_.ReleaseAll();
}

void KeyHandler::Shutdown() {
    kbvirt_.ReleaseAll();
    filter_.Stop();
    filter_.ClearKeys();
}

} // namespace kw
