/*
 * Grabs the configured keyboards through evdev and routes each key. Watched keys go to a queue
 * that NextEvent drains; everything else is replayed on a uinput clone of the keyboard whose name
 * carries the suffix. Open grabs the nodes and starts one reader thread, which polls them together
 * with an eventfd that Close writes to before joining. The key list and watch-all flag are shared
 * with the reader under watchedMutex_, and the open state under openMutex_. Once every keyboard is
 * unplugged the reader ends, and only then does the next Open or Activate scan again.
 */
#include "app/device/hostroute/backends/EvdevFilterBackend.h"

#include "app/device/hostroute/HidUsageTable.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kw {

namespace {

// Both FindEventNodes and Open skip devices whose names end with this suffix, so the program never
// grabs its own clones.
constexpr const char* kCloneSuffix = " (keywright)";

// Parses a sysfs attribute as hex, e.g. "1a2b" gives 0x1A2B. Returns -1 when the attribute is
// absent or not a number, which no 16-bit id matches.
int HexAttribute(udev_device* device, const char* name) {
    const char* text = udev_device_get_sysattr_value(device, name);
    if (text == nullptr)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 16);
    return end != text ? static_cast<int>(value) : -1;
}

// Looks at libevdev's cached key state, which changes only as events are read from the device.
bool AnyKeyDown(libevdev* device) {
    for (int code = 0; code <= KEY_MAX; ++code) {
        if (libevdev_has_event_code(device, EV_KEY, static_cast<unsigned>(code)) &&
            libevdev_get_event_value(device, EV_KEY, static_cast<unsigned>(code)) != 0)
            return true;
    }
    return false;
}

} // namespace

struct EvdevFilterBackend::Node {
    int fd = -1;
    libevdev* device = nullptr;
    libevdev_uinput* clone = nullptr;
    // The node went away; it is dropped, and its descriptor closed, by the destructor, so that
    // the ungrab there never reaches a descriptor number reused in the meantime.
    bool gone = false;
    // Keys whose press went to the clone. Their repeats and releases follow to the clone even if
    // the key becomes watched meanwhile, so the system never sees a press without its release.
    std::bitset<KEY_CNT> heldInClone;

    // The ungrab needs the descriptor, so closing it comes last.
    ~Node() {
        if (clone)
            libevdev_uinput_destroy(clone);
        if (device) {
            libevdev_grab(device, LIBEVDEV_UNGRAB);
            libevdev_free(device);
        }
        if (fd >= 0)
            ::close(fd);
    }
};

EvdevFilterBackend::EvdevFilterBackend(std::vector<DeviceId> keyboards) : keyboards_(std::move(keyboards)) {}

EvdevFilterBackend::~EvdevFilterBackend() {
    Close();
}

std::string EvdevFilterBackend::CloneName(const std::string& name) {
    return name + kCloneSuffix;
}

// Returns every /dev/input/event* node whose parent input device matches one of the vendor/product
// pairs. Several nodes of one keyboard are all listed, and clones are excluded by name.
std::vector<std::string> EvdevFilterBackend::FindEventNodes(const std::vector<DeviceId>& keyboards) {
    std::vector<std::string> nodes;
    udev* context = udev_new();
    if (context == nullptr)
        return nodes;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_sysname(enumerate, "event*");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        const char* syspath = udev_list_entry_get_name(entry);
        udev_device* device = udev_device_new_from_syspath(context, syspath);
        if (device == nullptr)
            continue;
        udev_device* input = udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
        const char* node = udev_device_get_devnode(device);
        const char* name = input != nullptr ? udev_device_get_sysattr_value(input, "name") : nullptr;
        const bool clone = name != nullptr && std::string(name).ends_with(kCloneSuffix);
        if (input != nullptr && node != nullptr && !clone) {
            const int vendor = HexAttribute(input, "id/vendor");
            const int product = HexAttribute(input, "id/product");
            for (const DeviceId& id : keyboards) {
                if (vendor == id.first && product == id.second) {
                    nodes.emplace_back(node);
                    break;
                }
            }
        }
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return nodes;
}

bool EvdevFilterBackend::Open() {
    std::lock_guard openLock(openMutex_);
    // A reader still running means Open has nothing to do. A joinable thread with readerDone_ set
    // has ended, and it is joined before the rescan.
    if (reader_.joinable()) {
        if (!readerDone_)
            return true;
        // Every node went away (unplugged): start afresh.
        reader_.join();
        ::close(stopFd_);
        stopFd_ = -1;
        nodes_.clear();
    }
    readerDone_ = false;
    for (const std::string& path : FindEventNodes(keyboards_)) {
        auto node = std::make_unique<Node>();
        node->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened or read is skipped; its unique_ptr closes the descriptor.
        if (node->fd < 0 || libevdev_new_from_fd(node->fd, &node->device) != 0)
            continue;
        const char* name = libevdev_get_name(node->device);
        if (name != nullptr && std::string(name).ends_with(kCloneSuffix))
            continue;
        // Grabbing while a key is held would leave it held for the system: wait briefly for the
        // keys to come up.
        for (int tries = 0; tries < 50 && AnyKeyDown(node->device); ++tries) {
            input_event event{};
            // Draining the events lets the cached key state catch up. After at most 50 tries of 10
            // ms, about half a second, the grab goes ahead anyway.
            while (libevdev_next_event(node->device, LIBEVDEV_READ_FLAG_NORMAL, &event) >= 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A node that cannot be grabbed, for example one another program holds, is dropped.
        if (libevdev_grab(node->device, LIBEVDEV_GRAB) != 0)
            continue;
        // Reports carry the time of the key on the clock the recording measures pauses with.
        libevdev_set_clock_id(node->device, CLOCK_MONOTONIC);
        // The renamed device is the template for the clone, so the clone carries the suffix and
        // the same event codes.
        libevdev_set_name(node->device, CloneName(name ? name : "keyboard").c_str());
        if (libevdev_uinput_create_from_device(node->device, LIBEVDEV_UINPUT_OPEN_MANAGED, &node->clone) != 0)
            continue; // the node's destructor ungrabs it
        nodes_.push_back(std::move(node));
    }
    // With no keyboard held, Open fails, no thread starts, and HoldsKeyboard stays false.
    if (nodes_.empty())
        return false;
    // The reader polls this non-blocking eventfd alongside the nodes; a write from Close ends the
    // poll.
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
        nodes_.clear();
        return false;
    }
    reader_ = std::thread([this] { Read(); });
    return true;
}

void EvdevFilterBackend::Close() {
    std::lock_guard openLock(openMutex_);
    if (reader_.joinable()) {
        const uint64_t one = 1;
        // The reader returns as soon as this descriptor becomes readable, even if key events are
        // pending.
        [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof(one));
        reader_.join();
    }
    if (stopFd_ >= 0)
        ::close(stopFd_);
    stopFd_ = -1;
    nodes_.clear();
    // Also cancels the queue, so a thread blocked in NextEvent returns false.
    Stop();
}

bool EvdevFilterBackend::Activate() {
    // A keyboard plugged in after the start is grabbed when the next key list is activated.
    Open();
    return true;
}

bool EvdevFilterBackend::WatchKeys(const std::vector<int>& codes) {
    // Only codes 1 to 255 are kept; the whole set replaces the previous one.
    std::bitset<256> watched;
    for (const int key : codes) {
        if (key > 0 && key < 256)
            watched.set(static_cast<size_t>(key));
    }
    std::lock_guard lock(watchedMutex_);
    watched_ = watched;
    return true;
}

bool EvdevFilterBackend::WatchAll(bool all) {
    std::lock_guard lock(watchedMutex_);
    // The reader reads this at each key event, so the switch applies from the next key.
    watchAll_ = all;
    return true;
}

bool EvdevFilterBackend::HoldsKeyboard() const {
    std::lock_guard openLock(openMutex_);
    // True only while the reader thread runs, which it does with at least one grabbed node.
    return reader_.joinable() && !readerDone_;
}

bool EvdevFilterBackend::NextEvent(FilterKeyEvent& event) {
    return queue_.Wait(event);
}

void EvdevFilterBackend::Stop() {
    queue_.Cancel();
}

bool EvdevFilterBackend::IsReported(const std::bitset<256>& watched, int evdevCode, int value,
                                    FilterKeyEvent& event) {
    // Evdev codes with no key code in 1..255 are never reported.
    const int key = KeyCodeFromEvdevCode(evdevCode);
    if (key <= 0 || key >= 256 || !watched.test(static_cast<size_t>(key)))
        return false;
    // Usage page 7. The caller fills in time and forRecording.
    event = {key, 7, value != 0};
    return true;
}

// value is evdev's 0 release, 1 press, 2 repeat. Example: A is pressed while unwatched, so its bit
// is set and the press goes to the clone. If A becomes watched before its release, the release
// still goes to the clone and clears the bit.
bool EvdevFilterBackend::RouteKey(const std::bitset<256>& watched, std::bitset<KEY_CNT>& heldInClone,
                                  int evdevCode, int value, FilterKeyEvent& event) {
    if (evdevCode < 0 || evdevCode >= KEY_CNT)
        return false;
    const auto bit = static_cast<size_t>(evdevCode);
    // A fresh press (value 1) is checked against the list again even when the bit is set.
    if (heldInClone.test(bit) && value != 1) {
        if (value == 0)
            heldInClone.reset(bit);
        return false;
    }
    if (IsReported(watched, evdevCode, value, event))
        return true;
    // An unwatched press or repeat sets the bit, and a release clears it.
    heldInClone.set(bit, value != 0);
    return false;
}

void EvdevFilterBackend::Read() {
    ReadNodes();
    // Set however ReadNodes ended, stop included, so Open knows to join and rescan.
    readerDone_ = true;
}

void EvdevFilterBackend::ReadNodes() {
    for (;;) {
        std::vector<pollfd> fds;
        // Rebuilt on each pass because nodes_ shrinks as keyboards go away. Index 0 is the stop
        // descriptor, and node i sits at i+1.
        fds.push_back({stopFd_, POLLIN, 0});
        for (const auto& node : nodes_)
            fds.push_back({node->fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A stop request wins over pending key events.
        if (fds[0].revents != 0)
            return;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (fds[i + 1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                nodes_[i]->gone = true; // unplugged: dropped
                continue;
            }
            if (fds[i + 1].revents & POLLIN)
                ReadNode(*nodes_[i]);
        }
        // Gone nodes are freed here, after the loop, which ungrabs and closes them. With none
        // left, the reader ends.
        std::erase_if(nodes_, [](const auto& node) { return node->gone; });
        if (nodes_.empty())
            return;
    }
}

void EvdevFilterBackend::ReadNode(Node& node) {
    input_event event{};
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        const int status = libevdev_next_event(node.device, flags, &event);
        // After dropped events libevdev reports a sync. The state-restoring events are then read
        // with the sync flag until -EAGAIN, and normal reading resumes.
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            flags = LIBEVDEV_READ_FLAG_SYNC;
        } else if (status == -EAGAIN && flags == LIBEVDEV_READ_FLAG_SYNC) {
            flags = LIBEVDEV_READ_FLAG_NORMAL;
            continue;
        } else if (status != LIBEVDEV_READ_STATUS_SUCCESS) {
            if (status == -ENODEV)
                node.gone = true;
            // -EAGAIN in normal mode means the node is drained for now; -ENODEV marks it as
            // unplugged.
            return;
        }
        if (event.type == EV_KEY) {
            std::bitset<256> watched;
            bool all = false;
            {
                std::lock_guard lock(watchedMutex_);
                // Watching all keys, every key with a key code is held back; buttons and keys
                // without one (a mouse on the same device) still reach the system.
                all = watchAll_;
                // Takes a snapshot under the lock, so a concurrent WatchKeys or WatchAll cannot
                // change the decision halfway.
                watched = all ? std::bitset<256>().set() : watched_;
            }
            FilterKeyEvent entry;
            if (RouteKey(watched, node.heldInClone, event.code, event.value, entry)) {
                // This time is on CLOCK_MONOTONIC, as set in Open.
                entry.time = std::chrono::seconds(event.input_event_sec) +
                             std::chrono::microseconds(event.input_event_usec);
                entry.forRecording = all;
                // Auto-repeats of a reported key are dropped: they are neither queued nor sent to
                // the clone.
                if (event.value != 2)
                    queue_.Push(entry);
                continue;
            }
        }
        // Every event not reported, sync and non-key events included, is replayed on the clone so
        // the system still receives it.
        libevdev_uinput_write_event(node.clone, event.type, event.code, event.value);
    }
}

} // namespace kw
