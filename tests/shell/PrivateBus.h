#pragma once

// A message bus of the test's own (a dbus-daemon with a configuration that lets everyone talk and
// own names) and a notification-area watcher on it that records the items registering.

#include "app/shell/tray/StatusNotifierTray.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kw::test {

// A dbus-daemon of the test's own, with a configuration that lets everyone talk and own names.
class PrivateBus {
public:
    // The daemon listens on a socket in `folder`. If dbus-daemon is not on PATH or the pipe fails,
    // pid_ stays -1 and the address stays empty, so the destructor has nothing to stop.
    explicit PrivateBus(const std::filesystem::path& folder) {
        const std::filesystem::path config = folder / "bus.conf";
        test::WriteFile(config,
                        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                        "<busconfig><type>session</type><listen>unix:dir=" +
                            folder.string() +
                            "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                            "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
        const std::string program = FindProgram("dbus-daemon");
        int out[2];
        if (program.empty() || pipe(out) != 0) {
            return;
        }
        // O_CLOEXEC keeps this descriptor out of the exec'd daemon except where dup2 copies it
        // onto stderr, since the copy does not carry the flag.
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC); // its warnings as root
        const std::string configArg = "--config-file=" + config.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(configArg.c_str()),
                        const_cast<char*>("--print-address"), const_cast<char*>("--nofork"), nullptr};
        // Taken before fork so the child can tell whether its parent died before the death signal
        // was armed.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A test that crashes takes its bus along.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent is already gone, PR_SET_PDEATHSIG would never fire, so the child gives
            // up instead of leaving an orphaned daemon.
            if (getppid() != parent) {
                _exit(127);
            }
            // --print-address writes the address to stdout, which now goes into the pipe.
            dup2(out[1], 1);
            dup2(quiet, 2);
            close(out[0]);
            execv(argv[0], argv);
            _exit(127);
        }
        close(quiet);
        // With the parent's write end closed, the read loop below sees end of file if the daemon
        // exits without printing an address.
        close(out[1]);
        if (pid_ < 0) {
            close(out[0]);
            return;
        }
        char c = 0;
        // Reads one byte at a time up to the first newline. End of file or a read error stops the
        // loop early and leaves whatever was read so far.
        while (read(out[0], &c, 1) == 1 && c != '\n') {
            address_ += c;
        }
        close(out[0]);
    }
    // Sends SIGTERM and then reaps the child so that no zombie daemon outlives the test.
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

private:
    // The program's path from $PATH; empty when there is none.
    static std::string FindProgram(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        size_t begin = 0;
        while (begin <= folders.size()) {
            const size_t end = std::min(folders.find(':', begin), folders.size());
            const std::filesystem::path candidate =
                std::filesystem::path(folders.substr(begin, end - begin)) / name;
            if (access(candidate.c_str(), X_OK) == 0) {
                return candidate.string();
            }
            begin = end + 1;
        }
        return {};
    }

    pid_t pid_ = -1;
    std::string address_;
};

// Returns a started client connection that the caller must release, or nullptr on any failure.
// sd_bus_set_bus_client makes the connection register with the bus as a client rather than talk
// peer to peer.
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
    // `host` is the value reported as IsStatusNotifierHostRegistered. If connecting, exporting the
    // object or taking the name fails, no thread starts and Running reports false.
    FakeWatcher(const std::string& address, bool host) : host_(host) {
        bus_ = Connect(address);
        if (!bus_ ||
            sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher",
                                     StatusNotifierTray::kWatcherName, kVtable, this) < 0 ||
            sd_bus_request_name(bus_, StatusNotifierTray::kWatcherName, 0) < 0) {
            return;
        }
        // Handles every pending message and then waits at most 20000 microseconds, so stop_ is
        // checked about every 20 ms even when the bus is idle.
        thread_ = std::thread([this] {
            while (!stop_) {
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                sd_bus_wait(bus_, 20000);
            }
        });
    }
    // The thread is joined before the bus is closed so that it never processes a released
    // connection.
    ~FakeWatcher() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        sd_bus_flush_close_unref(bus_);
    }
    bool Running() const { return thread_.joinable(); }
    // Returns a copy taken under the lock, because the bus thread appends to items_ while tests
    // read it.
    std::vector<std::string> Items() {
        std::lock_guard guard(lock_);
        return items_;
    }

private:
    // Runs on the bus thread and records the service string that the item passed. A read error is
    // returned to sd-bus as a negative value, and success is answered with an empty reply.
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
    // Property getter that appends the fixed host_ flag as a D-Bus boolean.
    static int GetHost(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                       sd_bus_error*) {
        return sd_bus_message_append(reply, "b", static_cast<FakeWatcher*>(userdata)->host_ ? 1 : 0);
    }

    // Both handlers receive the FakeWatcher as userdata, because `this` is passed when the vtable
    // is added.
    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", OnRegister, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", GetHost, 0, 0),
        SD_BUS_VTABLE_END,
    };

    bool host_;
    sd_bus* bus_ = nullptr;
    std::thread thread_;
    // Atomic because the destructor sets it while the bus thread reads it.
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> items_;
};

} // namespace kw::test
