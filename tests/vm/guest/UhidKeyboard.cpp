/*
 * Serves the simulator's firmware as one or more uhid devices. Plug creates a boot-keyboard device
 * and vendor devices whose physical paths carry their interface number, and Unplug drops them all.
 * Each vendor device sends SET_REPORT and OUTPUT traffic into the shared SimFirmware, logs it in
 * reports_ and wakes WaitReports; GET_REPORT is answered from the firmware. The callbacks and the
 * State, SetVersion, SetSlotTable and report accessors all take mutex_ before touching the
 * firmware or the log.
 */
#include "tests/vm/guest/UhidKeyboard.h"

#include "app/device/link/HidPath.h"
#include "base/TextConvert.h"

#include <cstdlib>

namespace kw::vmtest {

namespace {

// Reads the two hex digits after "&MI_" in the upper-cased pattern, so "...&mi_02" gives 2.
// "&MI_0G" gives -1 because strtol stops after one digit and end is not two past the start. The at
// + 6 check keeps both digits inside the string.
int InterfaceNumberOf(const std::wstring& pattern) {
    const std::string upper = UpperCaseAscii(kw::ToUtf8(pattern));
    const size_t at = upper.find("&MI_");
    if (at == std::string::npos || at + 6 > upper.size()) {
        return -1;
    }
    char* end = nullptr;
    const std::string digits = upper.substr(at + 4, 2);
    const long number = std::strtol(digits.c_str(), &end, 16);
    return end == digits.c_str() + 2 ? static_cast<int>(number) : -1;
}

} // namespace

// vendor_ is the pattern's interface number, or -1 for a mode that has none, and it decides which
// devices Plug creates.
UhidKeyboard::UhidKeyboard(const ModeEntry& entry, std::string tag)
    : entry_(entry), tag_(std::move(tag)), vendor_(InterfaceNumberOf(entry.hid_interface)),
      firmware_(entry.device_type) {}

std::string UhidKeyboard::Phys(int number) const {
    // Numbered interfaces get a USB-style path ending in /inputN, so tag "a" and number 3 give
    // "usb-kwvm-a/input3"; -1 gives a path with no interface part.
    return number < 0 ? "bt-kwvm-" + tag_ : "usb-kwvm-" + tag_ + "/input" + std::to_string(number);
}

bool UhidKeyboard::Plug() {
    // A second Plug while devices exist is refused rather than creating duplicate devices.
    if (!devices_.empty()) {
        return false;
    }
    bool ok = true;
    // With vendor_ 2 this creates interface 0 (boot keyboard), 2 (vendor) and 3 (streaming,
    // secondary). With vendor_ 3 the vendor interface is itself the secondary one, so no second
    // interface 3 is added.
    if (vendor_ >= 0) {
        ok = Add(0, BootKeyboardDescriptor(), false);
        if (vendor_ != 0) {
            // The && chain skips every later Add once one has failed.
            ok = ok && Add(vendor_, VendorDescriptor(), vendor_ == 3);
        }
        if (vendor_ != 3) {
            ok = ok && Add(3, VendorDescriptor(), true);
        }
    } else {
        ok = Add(-1, VendorDescriptor(), false);
    }
    if (!ok) {
        // Removes the devices already created, so a failed Plug leaves nothing plugged and a later
        // Plug can try again.
        Unplug();
    }
    return ok;
}

void UhidKeyboard::Unplug() {
    devices_.clear();
}

bool UhidKeyboard::Add(int number, std::vector<uint8_t> descriptor, bool secondary) {
    auto device = std::make_unique<UhidDevice>();
    // The boot keyboard on interface 0 registers no report handlers; only vendor interfaces and
    // the unnumbered device feed the firmware and reports_.
    const bool vendor = number != 0;
    if (vendor) {
        device->OnSetReport([this, secondary](std::span<const uint8_t> report) {
            std::lock_guard lock(mutex_);
            reports_.push_back({true, secondary, {report.begin(), report.end()}});
            firmware_.OnFeatureReport(report);
            // The report is logged before notifying, so a woken WaitReports already sees the new
            // count.
            received_.notify_all();
            return true;
        });
        device->OnGetReport([this](uint8_t id, std::vector<uint8_t>& answer) {
            std::lock_guard lock(mutex_);
            // The answer starts as 8 zero bytes with the requested id first; the firmware fills it
            // in, and its return value decides success.
            answer.assign(8, 0);
            answer[0] = id;
            return firmware_.Answer(answer);
        });
        device->OnOutput([this, secondary](std::span<const uint8_t> report) {
            std::lock_guard lock(mutex_);
            reports_.push_back({false, secondary, {report.begin(), report.end()}});
            firmware_.OnOutputReport(report, secondary);
            received_.notify_all();
        });
    }
    UhidDescription description;
    description.name = kw::ToUtf8(entry_.product_name.empty() ? L"KW keyboard" : entry_.product_name);
    description.phys = Phys(number);
    description.bus = number < 0 ? 0x05 : 0x03; // Bluetooth, USB
    description.vid = static_cast<uint16_t>(entry_.vid);
    description.pid = static_cast<uint16_t>(entry_.pid);
    description.descriptor = std::move(descriptor);
    // A device that fails to Create is not kept in devices_.
    if (!device->Create(description)) {
        return false;
    }
    devices_.push_back(std::move(device));
    return true;
}

SimFirmwareState UhidKeyboard::State() const {
    std::lock_guard lock(mutex_);
    return firmware_.State();
}

void UhidKeyboard::SetVersion(uint16_t version) {
    std::lock_guard lock(mutex_);
    firmware_.State().version = version;
}

void UhidKeyboard::SetSlotTable(const std::array<uint8_t, 28>& table) {
    std::lock_guard lock(mutex_);
    firmware_.State().slotTable = table;
}

std::vector<UhidKeyboard::Received> UhidKeyboard::Reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

bool UhidKeyboard::WaitReports(size_t count, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting, so a count already reached returns true at once. It
    // counts from the start of the log, so call ClearReports first to wait only for new reports.
    return received_.wait_for(lock, bound, [&] { return reports_.size() >= count; });
}

void UhidKeyboard::ClearReports() {
    std::lock_guard lock(mutex_);
    reports_.clear();
}

} // namespace kw::vmtest
