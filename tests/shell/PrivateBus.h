#pragma once

// A message bus of the test's own (a dbus-daemon with a configuration that lets everyone talk and
// own names) and a notification-area watcher on it that records the items registering.

#include "app/shell/tray/StatusNotifierTray.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kw::test {

// A dbus-daemon of the test's own, with a configuration that lets everyone talk and own names.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& folder) {
        const std::filesystem::path config = folder / "bus.conf";
        test::WriteFile(config,
                        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                        "<busconfig><type>session</type><listen>unix:dir=" +
                            folder.string() +
                            "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                            "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0); // its warnings as root
        const std::string configArg = "--config-file=" + config.string();
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                        const_cast<char*>("--print-address"), const_cast<char*>("--nofork"), nullptr};
        const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(out[0]);
            return;
        }
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') {
            address_ += c;
        }
        close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

inline sd_bus* Connect(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) {
        return nullptr;
    }
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

// The notification area's watcher: it records the items that register and says whether a host
// shows them.
class FakeWatcher {
public:
    FakeWatcher(const std::string& address, bool host) : host_(host) {
        bus_ = Connect(address);
        if (!bus_ ||
            sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher",
                                     StatusNotifierTray::kWatcherName, kVtable, this) < 0 ||
            sd_bus_request_name(bus_, StatusNotifierTray::kWatcherName, 0) < 0) {
            return;
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                sd_bus_wait(bus_, 20000);
            }
        });
    }
    ~FakeWatcher() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        sd_bus_flush_close_unref(bus_);
    }
    bool Running() const { return thread_.joinable(); }
    std::vector<std::string> Items() {
        std::lock_guard guard(lock_);
        return items_;
    }

private:
    static int OnRegister(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<FakeWatcher*>(userdata);
        const char* service = nullptr;
        int r = sd_bus_message_read(m, "s", &service);
        if (r < 0) {
            return r;
        }
        {
            std::lock_guard guard(self->lock_);
            self->items_.push_back(service);
        }
        return sd_bus_reply_method_return(m, "");
    }
    static int GetHost(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                       sd_bus_error*) {
        return sd_bus_message_append(reply, "b", static_cast<FakeWatcher*>(userdata)->host_ ? 1 : 0);
    }

    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", OnRegister, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", GetHost, 0, 0),
        SD_BUS_VTABLE_END,
    };

    bool host_;
    sd_bus* bus_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> items_;
};

} // namespace kw::test
