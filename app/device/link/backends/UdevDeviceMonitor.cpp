/*
 * Watches hidraw devices through a libudev netlink monitor on its own thread and reports each
 * arrival and removal to a listener under the synthesised interface path. Start opens udev, builds
 * the filtered monitor and an eventfd for stopping. It then records the paths of hidraw devices
 * already present before the thread starts, so paths_ is complete when events arrive. Loop polls
 * the monitor fd and the eventfd together, and AfterPoll turns each poll result into the next
 * step. Stop signals the eventfd, joins the thread and releases everything, so Start can be called
 * again.
 */
#include "app/device/link/backends/UdevDeviceMonitor.h"

#include "app/device/link/HidPath.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace kw {

namespace {

// The synthesised path of a hidraw device, or empty when its HID parent cannot be read.
std::string PathOfHidraw(udev_device* hidraw) {
    // Both are needed: the node ends the path and the HID parent carries the ids.
    const char* node = udev_device_get_devnode(hidraw);
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (!node || !hid) {
        return {};
    }
    const char* hidId = udev_device_get_property_value(hid, "HID_ID");
    // A missing HID_ID is parsed as an empty string, which ParseHidId rejects.
    const auto ids = UdevDeviceMonitor::ParseHidId(hidId ? hidId : "");
    if (!ids) {
        return {};
    }
    int interfaceNumber = -1;
    if (udev_device* usbInterface =
            udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_interface")) {
        if (const char* number = udev_device_get_sysattr_value(usbInterface, "bInterfaceNumber")) {
            // bInterfaceNumber is read as hex, so "02" gives 2; text strtol cannot read gives 0.
            interfaceNumber = static_cast<int>(std::strtol(number, nullptr, 16));
        }
    }
    if (interfaceNumber < 0) { // no USB interface (uhid): the physical path names it
        const char* phys = udev_device_get_property_value(hid, "HID_PHYS");
        interfaceNumber = InterfaceNumberFromPhys(phys ? phys : "");
    }
    return SynthesiseInterfacePath(ids->vid, ids->pid, interfaceNumber, node);
}

} // namespace

UdevDeviceMonitor::~UdevDeviceMonitor() {
    Stop();
}

std::optional<UdevDeviceMonitor::HidId> UdevDeviceMonitor::ParseHidId(std::string_view text) {
    const size_t first = text.find(':');
    // Stays npos when the first colon is missing, so both cases fail at the same test.
    const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    auto parse = [](std::string_view part, uint32_t& value) {
        if (part.empty()) {
            return false;
        }
        // Parses base 16 and requires the whole part to be consumed, so "12g9" or a value beyond
        // uint32_t fails.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value, 16);
        return error == std::errc() && end == part.data() + part.size();
    };
    uint32_t bus = 0, vid = 0, pid = 0;
    // The bus is parsed only to validate it, and vid and pid must fit 16 bits.
    // "0003:00001209:00000001" gives vid 0x1209 and pid 0x0001; "0003:1:10000" fails on the
    // product.
    if (!parse(text.substr(0, first), bus) || !parse(text.substr(first + 1, second - first - 1), vid) ||
        !parse(text.substr(second + 1), pid) || vid > 0xFFFF || pid > 0xFFFF) {
        return std::nullopt;
    }
    return HidId{static_cast<uint16_t>(vid), static_cast<uint16_t>(pid)};
}

bool UdevDeviceMonitor::Start(Listener listener) {
    // A joinable thread means a previous Start succeeded; this call then changes nothing.
    if (thread_.joinable()) {
        return false;
    }
    listener_ = std::move(listener);
    // Cleared so that a restart after a failed run does not report the old failure.
    failed_ = false;
    udev_ = udev_new();
    if (!udev_) {
        return false;
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // Stop writes to this eventfd to wake the thread blocked in poll.
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (!monitor_ || stopFd_ < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        // Frees whichever of udev_, monitor_ and stopFd_ was made; no thread exists yet, so
        // nothing is joined.
        Stop();
        return false;
    }
    // Devices present already: remember their paths so that their removal can be named.
    if (udev_enumerate* enumerate = udev_enumerate_new(udev_)) {
        udev_enumerate_add_match_subsystem(enumerate, "hidraw");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
            if (udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry))) {
                const char* node = udev_device_get_devnode(device);
                const std::string path = PathOfHidraw(device);
                // Only devices whose path could be made are remembered, so a later removal of any
                // other is not reported.
                if (node && !path.empty()) {
                    paths_[node] = path;
                }
                udev_device_unref(device);
            }
        }
        udev_enumerate_unref(enumerate);
    }
    // The thread starts only after paths_ is filled, so from here until Stop joins, Loop alone
    // touches the map.
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void UdevDeviceMonitor::Stop() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Any nonzero counter makes the eventfd readable, so one write ends the poll. The result
        // is ignored and the join follows.
        [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (monitor_) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    if (udev_) {
        udev_unref(udev_);
        udev_ = nullptr;
    }
    if (stopFd_ >= 0) {
        close(stopFd_);
        stopFd_ = -1;
    }
    // Cleared so a later Start rebuilds the map from a fresh enumeration.
    paths_.clear();
}

UdevDeviceMonitor::PollOutcome UdevDeviceMonitor::AfterPoll(int result, int error, short monitorEvents,
                                                            short stopEvents) {
    if (result < 0) {
        // EINTR only means a signal interrupted the wait; any other error ends the thread with
        // failed_ set.
        return error == EINTR ? PollOutcome::Retry : PollOutcome::Failed;
    }
    // The stop descriptor takes precedence over pending monitor events, so Stop does not wait
    // behind a burst of events.
    if (stopEvents != 0) {
        return PollOutcome::Stopped;
    }
    if ((monitorEvents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        return PollOutcome::Failed; // polling again would return at once, for ever
    }
    return (monitorEvents & POLLIN) != 0 ? PollOutcome::Receive : PollOutcome::Retry;
}

void UdevDeviceMonitor::Loop() {
    pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        const int result = poll(fds, 2, -1);
        // errno is read only when poll failed, before another call can change it.
        switch (AfterPoll(result, result < 0 ? errno : 0, fds[0].revents, fds[1].revents)) {
        case PollOutcome::Retry:
            continue;
        case PollOutcome::Stopped:
            return;
        case PollOutcome::Failed:
            failed_ = true;
            return;
        case PollOutcome::Receive:
            break;
        }
        udev_device* device = udev_monitor_receive_device(monitor_);
        // A null receive is skipped rather than treated as a failure.
        if (!device) {
            continue;
        }
        const std::string action = udev_device_get_action(device) ? udev_device_get_action(device) : "";
        const char* nodeText = udev_device_get_devnode(device);
        const std::string node = nodeText ? nodeText : "";
        std::string path;
        DeviceEvent event = DeviceEvent::Arrival;
        // Actions other than add and remove, such as change, leave path empty and are not
        // reported.
        if (action == "add") {
            path = PathOfHidraw(device);
            if (!path.empty()) {
                paths_[node] = path;
            }
        } else if (action == "remove") {
            event = DeviceEvent::Removal;
            if (auto found = paths_.find(node); found != paths_.end()) {
                path = found->second;
                paths_.erase(found);
            }
        }
        // Released before the listener runs; everything needed was copied into strings.
        udev_device_unref(device);
        // Arrivals whose path could not be made and removals of unknown nodes are dropped here.
        if (!path.empty() && listener_) {
            listener_(event, path);
        }
    }
}

} // namespace kw
