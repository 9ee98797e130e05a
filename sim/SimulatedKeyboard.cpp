/*
 * Simulates one keyboard behind its HID interfaces. The constructor derives the interface list
 * from the mode entry, and OpenInterface hands out SimHandle objects. Each transfer through a
 * handle comes back here with its interface index and connection generation. It checks plug state
 * and generation, records a SimReport and passes the bytes to the SimFirmware, all under mutex_,
 * which guards every field except the transfer counters. Test switches inject failures: silent,
 * empty, short or overridden answers, stalled or failing writes, an unplug after some number of
 * reports, and a keyboard absent behind its receiver. Hub callbacks are copied under the lock and
 * called after it. stallLifted_ wakes stalled writes on a stall change, an unplug or a Cancel.
 */
#include "sim/SimulatedKeyboard.h"

#include "app/device/link/HidDeviceManager.h"
#include "app/device/link/HidPath.h"
#include "base/TextConvert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kw {

namespace {

class SimHandle : public HidHandle {
public:
    // A handle keeps its keyboard alive and remembers the interface index and the connection
    // generation it was opened on. Every transfer passes both, so after an unplug or replug the
    // keyboard refuses it with -1.
    SimHandle(std::shared_ptr<SimulatedKeyboard> keyboard, size_t index, uint64_t generation)
        : keyboard_(std::move(keyboard)), index_(index), generation_(generation) {}

    int SendFeatureReport(std::span<const uint8_t> report) override {
        return keyboard_->Feature(index_, generation_, report);
    }
    int GetFeatureReport(std::span<uint8_t> report) override {
        return keyboard_->GetFeature(index_, generation_, report);
    }
    int WriteOutputReport(std::span<const uint8_t> report) override {
        return keyboard_->Write(index_, generation_, report);
    }
    void Cancel() override { keyboard_->Cancel(); }

private:
    std::shared_ptr<SimulatedKeyboard> keyboard_;
    size_t index_;
    uint64_t generation_;
};

// The interface number in a pattern such as "VID_1209&PID_0001&MI_02"; -1 without one.
int InterfaceNumberOf(const std::wstring& pattern) {
    // Only the two characters after "&MI_" count, read as hex after upper-casing: "&mi_0a" gives
    // 10. A missing marker, fewer than two characters or a non-hex digit gives -1.
    const std::string upper = UpperCaseAscii(kw::ToUtf8(pattern));
    const size_t at = upper.find("&MI_");
    if (at == std::string::npos) {
        return -1;
    }
    const std::string digits = upper.substr(at + 4, 2);
    if (digits.size() != 2 || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
        !std::isxdigit(static_cast<unsigned char>(digits[1]))) {
        return -1;
    }
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 16));
}

std::string LowerCaseAscii(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

SimulatedKeyboard::SimulatedKeyboard(const ModeEntry& entry, std::shared_ptr<LinkClock> clock, int serial,
                                     bool lowerCasePaths)
    : entry_(entry), deviceType_(entry.device_type), mode_(entry.mode), serial_(serial),
      clock_(std::move(clock)), firmware_(entry.device_type) {
    const auto vid = static_cast<uint16_t>(entry.vid);
    const auto pid = static_cast<uint16_t>(entry.pid);
    const std::string base = "sim" + std::to_string(serial);
    auto add = [&](int number, uint16_t usagePage, uint16_t usage, const std::string& native,
                   bool secondary) {
        HidInterfaceInfo info;
        info.vid = vid;
        info.pid = pid;
        info.release = 0x0100;
        info.usagePage = usagePage;
        info.usage = usage;
        info.interfaceNumber = number;
        info.productString = entry.product_name;
        // Paths are built from the ids, the interface number and a native part unique to this
        // keyboard's serial; lowerCasePaths turns them into lower-case ASCII.
        info.path = SynthesiseInterfacePath(vid, pid, number, native);
        if (lowerCasePaths) {
            info.path = LowerCaseAscii(info.path);
        }
        interfaces_.push_back(info);
        secondary_.push_back(secondary);
    };
    // A non-negative number means a USB device. Interface 0 is the boot keyboard, the vendor
    // interface follows unless it is 0, and interface 3 is added unless it is already the vendor
    // interface. Only interface 3 is secondary: MI_02 gives 0, 2 and 3; MI_03 gives 0 and 3; MI_00
    // gives 0 plus a secondary 3.
    const int vendor = InterfaceNumberOf(entry.hid_interface);
    if (vendor >= 0) {
        add(0, 0x01, 0x06, base + "-0", false); // the boot keyboard
        if (vendor != 0) {
            add(vendor, HidDeviceManager::kVendorUsagePage, HidDeviceManager::kVendorUsage,
                base + "-" + std::to_string(vendor), vendor == 3);
        }
        if (vendor != 3) {
            add(3, HidDeviceManager::kVendorUsagePage, HidDeviceManager::kVendorUsage, base + "-3", true);
        }
    } else {
        // Bluetooth LE: one HID device, two collections, no interface numbers.
        add(-1, 0x01, 0x06, base + "-c0", false);
        // Neither collection is secondary, so every report from this device reaches the firmware's
        // primary decoding.
        add(-1, HidDeviceManager::kVendorUsagePage, HidDeviceManager::kVendorUsage, base + "-c1", false);
        // The GATT HID service is announced under a path of its own.
        std::string gatt =
            SynthesiseInterfacePath(vid, pid, -1, "{00001812-0000-1000-8000-00805f9b34fb}_" + base);
        announcements_.push_back(lowerCasePaths ? LowerCaseAscii(gatt) : gatt);
    }
}

bool SimulatedKeyboard::Plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::vector<SimReport> SimulatedKeyboard::Reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

void SimulatedKeyboard::ClearReports() {
    std::lock_guard lock(mutex_);
    reports_.clear();
}

SimFirmwareState SimulatedKeyboard::State() const {
    std::lock_guard lock(mutex_);
    return firmware_.State();
}

void SimulatedKeyboard::SetVersion(uint16_t version) {
    std::lock_guard lock(mutex_);
    firmware_.State().version = version;
}

void SimulatedKeyboard::SetSlotTable(const std::array<uint8_t, 28>& table) {
    std::lock_guard lock(mutex_);
    firmware_.State().slotTable = table;
}

void SimulatedKeyboard::SetNoAnswer(bool on) {
    std::lock_guard lock(mutex_);
    noAnswer_ = on;
}

void SimulatedKeyboard::SetEmptyAnswer(bool on) {
    std::lock_guard lock(mutex_);
    emptyAnswer_ = on;
}

// Negative values become 0, and 0 means answers are not cut short.
void SimulatedKeyboard::SetShortAnswer(int bytes) {
    std::lock_guard lock(mutex_);
    shortAnswer_ = std::max(0, bytes);
}

void SimulatedKeyboard::SetAnswerOverride(std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    answerOverride_ = std::move(bytes);
}

void SimulatedKeyboard::StallWrites(bool on) {
    {
        std::lock_guard lock(mutex_);
        stallWrites_ = on;
    }
    stallLifted_.notify_all();
}

// Writes are counted afresh from 1 after this call, and writes numbered from to from + count - 1
// fail: FailWrites(3, 2) fails the third and fourth. A from of 0 or less turns failing off.
void SimulatedKeyboard::FailWrites(int from, int count) {
    std::lock_guard lock(mutex_);
    writesSeen_ = 0;
    failFrom_ = from;
    failCount_ = count;
}

void SimulatedKeyboard::UnplugAfterReports(int count) {
    std::lock_guard lock(mutex_);
    // A count of 0 or less turns the countdown off.
    unplugAfter_ = std::max(0, count);
}

void SimulatedKeyboard::SetKeyboardPresent(bool present) {
    std::lock_guard lock(mutex_);
    keyboardPresent_ = present;
}

void SimulatedKeyboard::SetVanishOnOpen(bool on) {
    std::lock_guard lock(mutex_);
    vanishOnOpen_ = on;
}

bool SimulatedKeyboard::VanishOnOpen() const {
    std::lock_guard lock(mutex_);
    return vanishOnOpen_;
}

std::unique_ptr<HidHandle> SimulatedKeyboard::OpenInterface(size_t index) {
    std::lock_guard lock(mutex_);
    // Opening fails while unplugged, for a vanishing keyboard, or for an index past the
    // interfaces. shared_from_this needs the keyboard to be owned by a shared_ptr, which Create
    // ensures.
    if (!plugged_ || vanishOnOpen_ || index >= interfaces_.size()) {
        return nullptr;
    }
    return std::make_unique<SimHandle>(shared_from_this(), index, generation_);
}

void SimulatedKeyboard::SetPlugged(bool plugged) {
    {
        std::lock_guard lock(mutex_);
        if (plugged_ == plugged) {
            return;
        }
        plugged_ = plugged;
        ++generation_; // handles of an earlier connection stay dead
    }
    // Waking stalled writes lets them see the new plug state and return -1.
    stallLifted_.notify_all();
}

void SimulatedKeyboard::SetBattery(int level, bool charging) {
    // The callback is copied under the lock and run after it, because the hub's callback calls
    // Plugged and Battery, which lock mutex_ again.
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        batteryLevel_ = level;
        charging_ = charging;
        changed = batteryChanged_;
    }
    if (changed) {
        changed();
    }
}

PowerDevice SimulatedKeyboard::Battery() const {
    PowerDevice device;
    // Only members that never change are read before the lock. For mode 2, vid 0x1209, pid 0x0001
    // and serial 1, the native path is "hid-0005:1209:0001.0001-battery".
    device.path = "/sim/keyboard" + std::to_string(serial_);
    device.type = PowerDevice::kTypeKeyboard;
    device.model = kw::ToUtf8(entry_.product_name);
    // Bluetooth (bus 0005) for mode 2, USB (bus 0003) otherwise.
    char native[48];
    std::snprintf(native, sizeof native, "hid-%04X:%04X:%04X.%04X-battery", mode_ == 2 ? 5 : 3,
                  entry_.vid & 0xFFFF, entry_.pid & 0xFFFF, serial_ & 0xFFFF);
    device.nativePath = native;
    std::lock_guard lock(mutex_);
    device.percentage = batteryLevel_;
    device.state = charging_ ? PowerDevice::kStateCharging : 2;
    return device;
}

void SimulatedKeyboard::SetBatteryChanged(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    batteryChanged_ = std::move(changed);
}

void SimulatedKeyboard::SetUnplugRequest(std::function<void()> request) {
    std::lock_guard lock(mutex_);
    unplugRequest_ = std::move(request);
}

// Callers hold mutex_. The result is true only when the UnplugAfterReports countdown reaches zero
// on this report: after UnplugAfterReports(2), the second recorded report asks for the unplug and
// later reports do not.
bool SimulatedKeyboard::Record(SimReport::Kind kind, size_t index, std::span<const uint8_t> bytes) {
    SimReport report;
    report.kind = kind;
    report.time = clock_->Now();
    report.path = interfaces_[index].path;
    report.secondary = secondary_[index];
    report.bytes.assign(bytes.begin(), bytes.end());
    reports_.push_back(std::move(report));
    return unplugAfter_ > 0 && --unplugAfter_ == 0;
}

SimulatedKeyboard::TransferWatch::TransferWatch(SimulatedKeyboard& keyboard) : keyboard_(keyboard) {
    // fetch_add returns the count before this transfer, so any value above 0 means another
    // transfer was running. The counters are atomics outside mutex_, so a write stalled in its
    // wait still counts as running.
    if (keyboard_.transfersRunning_.fetch_add(1) > 0) {
        keyboard_.overlappingTransfers_.fetch_add(1);
    }
}

SimulatedKeyboard::TransferWatch::~TransferWatch() {
    keyboard_.transfersRunning_.fetch_sub(1);
}

int SimulatedKeyboard::OverlappingTransfers() const {
    return overlappingTransfers_.load();
}

// With a hub callback, the unplug goes through the hub, which announces the removal; without one,
// the keyboard only unplugs itself. Callers run this after releasing mutex_, because both paths
// lock it again.
void SimulatedKeyboard::RequestUnplug() {
    std::function<void()> request;
    {
        std::lock_guard lock(mutex_);
        request = unplugRequest_;
    }
    if (request) {
        request();
    } else {
        SetPlugged(false);
    }
}

int SimulatedKeyboard::Feature(size_t index, uint64_t generation, std::span<const uint8_t> report) {
    const TransferWatch watch(*this);
    bool unplug = false;
    {
        std::lock_guard lock(mutex_);
        if (!plugged_ || generation != generation_) {
            return -1;
        }
        if (!keyboardPresent_) {
            return static_cast<int>(report.size()); // the receiver takes it; nobody hears it
        }
        // The report is recorded before the firmware sees it, so Reports also lists reports the
        // firmware could not decode.
        unplug = Record(SimReport::Kind::Feature, index, report);
        firmware_.OnFeatureReport(report);
    }
    if (unplug) {
        RequestUnplug();
    }
    return static_cast<int>(report.size());
}

int SimulatedKeyboard::GetFeature(size_t index, uint64_t generation, std::span<uint8_t> report) {
    const TransferWatch watch(*this);
    bool unplug = false;
    int result = -1;
    {
        std::lock_guard lock(mutex_);
        if (!plugged_ || generation != generation_ || report.empty()) {
            return -1;
        }
        if (!keyboardPresent_) {
            return -1;
        }
        // Only the first byte of the read buffer is recorded: the report number the caller put
        // there.
        unplug = Record(SimReport::Kind::FeatureRead, index, report.first(1));
        // The switches take precedence in this order: no answer (-1), empty answer (0), override
        // bytes, and only then the firmware's answer.
        if (noAnswer_) {
            result = -1;
        } else if (emptyAnswer_) {
            result = 0;
        } else if (!answerOverride_.empty()) {
            const size_t count = std::min(report.size(), answerOverride_.size());
            std::copy_n(answerOverride_.begin(), count, report.begin());
            result = static_cast<int>(count);
        } else {
            std::array<uint8_t, 8> answer{};
            // The firmware advances its slot pass on every read, even when the answer is cut
            // short. With SetShortAnswer(3) and a 64-byte buffer, an 8-byte answer returns 3
            // bytes.
            result = firmware_.Answer(answer);
            if (shortAnswer_ > 0) {
                result = std::min(result, shortAnswer_);
            }
            result = std::min<int>(result, static_cast<int>(report.size()));
            std::copy_n(answer.begin(), result, report.begin());
        }
    }
    // The buffer has already been filled, but the read still reports failure.
    if (unplug) {
        RequestUnplug();
        return -1; // gone in the middle of the read
    }
    return result;
}

int SimulatedKeyboard::Write(size_t index, uint64_t generation, std::span<const uint8_t> report) {
    const TransferWatch watch(*this);
    bool unplug = false;
    {
        std::unique_lock lock(mutex_);
        if (!plugged_ || generation != generation_) {
            return -1;
        }
        // Failed writes are counted but neither recorded nor passed to the firmware.
        ++writesSeen_;
        if (failFrom_ > 0 && writesSeen_ >= failFrom_ && writesSeen_ - failFrom_ < failCount_) {
            return -1;
        }
        // A cancel that came before this write began is meant for it: a stalled write ends at once.
        if (std::exchange(cancelPending_, false) && stallWrites_) {
            return -1;
        }
        // A pending cancel was cleared above whether or not writes stall, so a cancel ahead of an
        // unstalled write is dropped. A Cancel during the wait changes cancelCount_, which ends
        // the wait and fails this write.
        const uint64_t cancels = cancelCount_;
        stallLifted_.wait(lock, [&] {
            return !stallWrites_ || !plugged_ || generation != generation_ || cancelCount_ != cancels;
        });
        if (cancelCount_ != cancels) {
            cancelPending_ = false; // used up by this write
        }
        if (!plugged_ || generation != generation_ || cancelCount_ != cancels) {
            return -1;
        }
        // An absent keyboard accepts the write without recording it, as Feature does.
        if (!keyboardPresent_) {
            return static_cast<int>(report.size());
        }
        unplug = Record(SimReport::Kind::Output, index, report);
        firmware_.OnOutputReport(report, secondary_[index]);
    }
    if (unplug) {
        RequestUnplug();
    }
    return static_cast<int>(report.size());
}

// Each cancel bumps the count, which ends waits already in progress, and sets the pending flag,
// which makes the next write that would stall fail at once.
void SimulatedKeyboard::Cancel() {
    {
        std::lock_guard lock(mutex_);
        ++cancelCount_;
        cancelPending_ = true;
    }
    stallLifted_.notify_all();
}

} // namespace kw
