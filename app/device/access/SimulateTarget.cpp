/*
 * Turns a --simulate value into one configured mode entry. The text after the last colon is the
 * connection mode, and the text before it names the model by name or device type. Both are then
 * matched against the given keyboard and mode lists, and a one-line problem is returned when they
 * cannot be matched.
 */
#include "app/device/access/SimulateTarget.h"

#include "base/TextConvert.h"

#include <charconv>

namespace kw {

namespace {

// Connection modes: 0 cable, 1 and 2 the two wireless ways.
constexpr int kFirstMode = 0;
constexpr int kLastMode = 2;

// Accepts only a whole decimal number from 0 to 2. Text such as "1x", " 1", "+1" or "" gives
// nullopt because from_chars must consume every character.
std::optional<int> ParseMode(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < kFirstMode || value > kLastMode) {
        return std::nullopt;
    }
    return value;
}

} // namespace

SimulateChoice ChooseSimulatedMode(const std::string& target, int defaultDeviceType,
                                   const std::vector<KeyboardEntry>& keyboards,
                                   const std::vector<ModeEntry>& modes) {
    SimulateChoice choice;
    std::string model = target;
    int mode = kFirstMode;
    // rfind splits at the last colon: "K:2" gives model "K" and mode 2, and ":1" keeps the default
    // device type with mode 1.
    if (const size_t colon = target.rfind(':'); colon != std::string::npos) {
        model = target.substr(0, colon);
        const std::optional<int> value = ParseMode(target.substr(colon + 1));
        if (!value) {
            choice.problem = "connection mode must be " + std::to_string(kFirstMode) + "\u2013" +
                             std::to_string(kLastMode);
            return choice;
        }
        mode = *value;
    }
    int deviceType = defaultDeviceType;
    if (!model.empty()) {
        // -1 marks a model that matches no keyboard, either by UTF-8 name or by the decimal text
        // of its device type, so the mode search below finds no entry for it.
        deviceType = -1;
        for (const KeyboardEntry& keyboard : keyboards) {
            if (ToUtf8(keyboard.name) == model || std::to_string(keyboard.device_type) == model) {
                deviceType = keyboard.device_type;
                break;
            }
        }
    }
    for (const ModeEntry& candidate : modes) {
        if (candidate.device_type == deviceType && candidate.mode == mode) {
            choice.mode = candidate;
            return choice;
        }
    }
    // With an empty model, the message names the default device type by number.
    choice.problem = "no model '" + (model.empty() ? std::to_string(deviceType) : model) + "' with mode " +
                     std::to_string(mode) + " in config.xml";
    return choice;
}

} // namespace kw
