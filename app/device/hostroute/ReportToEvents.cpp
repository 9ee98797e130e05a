/*
 * Compares each input report with the last one of the same id and emits one key event per changed
 * key, button or consumer usage, closed by a single EV_SYN. The three private fields hold that
 * previous state. After Reset zeroes them, every set bit of the next report counts as a press.
 */
#include "app/device/hostroute/ReportToEvents.h"

#include "app/device/hostroute/HidUsageTable.h"

#include <algorithm>
#include <linux/input-event-codes.h>

namespace kw {

namespace {

// Report 2's button bits: left, right, middle, fourth, fifth.
constexpr std::array<int, 5> kButtons = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA};

} // namespace

std::vector<InputEventSpec> ReportToEvents::Translate(int reportId, std::span<const uint8_t> data) {
    std::vector<InputEventSpec> events;
    if (reportId == kKeyboardReportId && data.size() >= kKeyboardReportLength) {
        for (int usage = 0; usage < 256; ++usage) {
            // Byte 0 is the constant byte, so usage u lives in byte 1 + u/8, bit u%8; e.g. usage
            // 0x04 is byte 1, bit 4, mask 0x10.
            const size_t byte = 1 + static_cast<size_t>(usage) / 8;
            const auto bit = static_cast<uint8_t>(1u << (usage % 8));
            const bool was = (keyboard_[byte] & bit) != 0;
            const bool is = (data[byte] & bit) != 0;
            const int code = EvdevCodeFromUsage(usage);
            // Usages without an evdev code emit nothing, but their bits are still remembered
            // through the copy below.
            if (was != is && code != 0)
                events.push_back({EV_KEY, code, is ? 1 : 0});
        }
        // Only the first 33 bytes are kept as the new previous state; any extra bytes in data are
        // ignored.
        std::copy_n(data.begin(), kKeyboardReportLength, keyboard_.begin());
    } else if (reportId == kMouseReportId && !data.empty()) {
        for (size_t bit = 0; bit < kButtons.size(); ++bit) {
            const bool was = (buttons_ >> bit) & 1;
            const bool is = (data[0] >> bit) & 1;
            if (was != is)
                events.push_back({EV_KEY, kButtons[bit], is ? 1 : 0});
        }
        buttons_ = data[0];
    } else if (reportId == kConsumerReportId && data.size() >= kConsumerReportLength) {
        // The consumer report holds one usage at a time, low byte first: bytes 0xE9, 0x00 give
        // 0xE9. A change releases the old usage's key and then presses the new one. A side whose
        // usage has no code emits nothing.
        const int usage = data[0] | (data[1] << 8);
        if (usage != consumer_) {
            if (const int code = EvdevCodeFromConsumerUsage(consumer_))
                events.push_back({EV_KEY, code, 0});
            if (const int code = EvdevCodeFromConsumerUsage(usage))
                events.push_back({EV_KEY, code, 1});
            consumer_ = usage;
        }
    }
    // The sync event is added only when something changed, so an unchanged, short or unknown
    // report yields an empty vector.
    if (!events.empty())
        events.push_back({EV_SYN, SYN_REPORT, 0});
    return events;
}

void ReportToEvents::Reset() {
    keyboard_.fill(0);
    buttons_ = 0;
    consumer_ = 0;
}

std::vector<int> ReportToEvents::KeyCodes() {
    std::vector<int> codes;
    for (int usage = 0; usage < 256; ++usage) {
        if (const int code = EvdevCodeFromUsage(usage))
            codes.push_back(code);
    }
    // Values 232 to 249 are run through ConsumerUsageFromValue to collect the consumer keys as
    // well.
    for (int value = 232; value <= 249; ++value) {
        if (const int code = EvdevCodeFromConsumerUsage(ConsumerUsageFromValue(value)))
            codes.push_back(code);
    }
    codes.insert(codes.end(), kButtons.begin(), kButtons.end());
    // Sorting and unique drop codes reached through more than one usage or button.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

} // namespace kw
