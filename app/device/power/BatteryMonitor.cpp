/*
 * Picks the connected keyboard's battery from the power devices a source reports and calls the
 * report callback whenever the shown reading changes. Every entry point takes mutex_ and calls
 * Update, which rescores every known device against the current keyboard. A new device, a lost
 * device and a connection change therefore all go through the same recomputation.
 */
#include "app/device/power/BatteryMonitor.h"

#include "base/TextConvert.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace kw {

namespace {

// Lower-cases byte by byte and trims spaces and tabs from both ends, so " Maker K1\t" becomes
// "maker k1"; an all-blank text gives empty.
std::string Folded(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

} // namespace

KeyboardIdentity CurrentKeyboard(HidDeviceManager& manager, bool connected, int connectionKind) {
    KeyboardIdentity keyboard;
    // A disconnected keyboard keeps connectionKind -1, which hides the level.
    if (!connected) {
        return keyboard;
    }
    // connectionKind is set only when a record exists, so a connected call without one also yields
    // -1.
    if (const std::optional<DeviceRecord> record = manager.Current()) {
        keyboard.connectionKind = connectionKind;
        keyboard.vid = record->vid;
        keyboard.pid = record->pid;
        keyboard.productName = ToUtf8(record->productString);
    }
    return keyboard;
}

int BatteryMonitor::MatchScore(const PowerDevice& device, const KeyboardIdentity& keyboard) {
    if (device.type != PowerDevice::kTypeKeyboard) {
        return 0;
    }
    if (keyboard.vid != 0 || keyboard.pid != 0) {
        // The kernel's HID device name: bus, vendor and product ids, instance ("0003:1209:0002.0007").
        char ids[16];
        // vid 0x1209 and pid 0x0002 give ":1209:0002.", found in
        // "hid-0003:1209:0002.0007-battery"; the lower-case %x matches the folded path.
        std::snprintf(ids, sizeof ids, ":%04x:%04x.", keyboard.vid, keyboard.pid);
        if (Folded(device.nativePath).find(ids) != std::string::npos) {
            return 3;
        }
    }
    const std::string name = Folded(keyboard.productName);
    if (name.empty()) {
        return 0;
    }
    const std::string model = Folded(device.model);
    if (model == name) {
        return 2;
    }
    // The kernel often puts the maker before the product ("Maker Keyboard K1").
    if (model.size() > name.size() && model.compare(model.size() - name.size(), name.size(), name) == 0 &&
        model[model.size() - name.size() - 1] == ' ') {
        return 1;
    }
    return 0;
}

int BatteryMonitor::ClampLevel(double percentage) {
    // NaN fails every comparison below, so it is caught first.
    if (std::isnan(percentage)) {
        return 0;
    }
    if (percentage <= 0) {
        return 0;
    }
    if (percentage >= 100) {
        return 100;
    }
    // 57.5 rounds to 58 and 99.6 to 100.
    return static_cast<int>(std::lround(percentage));
}

void BatteryMonitor::SetKeyboard(const KeyboardIdentity& keyboard) {
    std::lock_guard lock(mutex_);
    keyboard_ = keyboard;
    Update();
}

BatteryReading BatteryMonitor::Reading() const {
    std::lock_guard lock(mutex_);
    return reading_;
}

void BatteryMonitor::OnPowerDevice(const PowerDevice& device) {
    std::lock_guard lock(mutex_);
    devices_[device.path] = device;
    Update();
}

void BatteryMonitor::OnPowerDeviceGone(const std::string& path) {
    std::lock_guard lock(mutex_);
    devices_.erase(path);
    Update();
}

void BatteryMonitor::Update() {
    BatteryReading reading;
    // Only kinds 1 and 2 look at devices; a cable or no keyboard leaves the default hidden
    // reading.
    if (keyboard_.connectionKind == 1 || keyboard_.connectionKind == 2) {
        // The best match; among equals the first path, so the choice does not depend on arrival order.
        const PowerDevice* best = nullptr;
        int bestScore = 0;
        for (const auto& [path, device] : devices_) {
            const int score = MatchScore(device, keyboard_);
            // Strict greater-than keeps the earlier entry on ties, and devices_ is ordered by
            // path. A score of 0 is never chosen.
            if (score > bestScore) {
                best = &device;
                bestScore = score;
            }
        }
        // A matched device whose percentage is NaN shows nothing.
        if (best && !std::isnan(best->percentage)) {
            reading.level = ClampLevel(best->percentage);
            reading.charging = best->state == PowerDevice::kStateCharging;
            reading.shown = true;
        }
    }
    if (!reading.shown) {
        reading = BatteryReading{}; // a hidden control keeps no stale level
    }
    // reported_ makes the first Update always report, even the default hidden reading.
    if (reported_ && reading == reading_) {
        return;
    }
    reading_ = reading;
    reported_ = true;
    if (report_) {
        // Runs on the calling thread while mutex_ is still held.
        report_(reading);
    }
}

} // namespace kw
