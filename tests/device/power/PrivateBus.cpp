/*
 * Starts a dbus-daemon child on a generated system-style config whose socket lives in the object's
 * temp folder, waits until a client can finish connecting, and on destruction sends it SIGTERM and
 * reaps it. FakeUPower and FakeLogind each open their own SystemBus on that address and do all
 * sd-bus work inside bus_.Run callbacks. FakeUPower registers a manager object whose
 * EnumerateDevices lists the keys of devices_, plus one device object per Entry whose getter reads
 * that Entry's PowerDevice. Add, SetLevel and Remove edit the map, then emit DeviceAdded,
 * PropertiesChanged or DeviceRemoved and flush; FakeLogind only takes its name and emits
 * PrepareForSleep.
 */
#include "tests/device/power/PrivateBus.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kw::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";

std::string Config(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>unix:path=" +
           socket +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_type=\"method_call\"/>\n"
           "    <allow send_type=\"signal\"/>\n"
           "    <allow send_type=\"method_return\"/>\n"
           "    <allow send_type=\"error\"/>\n"
           "    <allow receive_type=\"method_call\"/>\n"
           "    <allow receive_type=\"signal\"/>\n"
           "    <allow receive_type=\"method_return\"/>\n"
           "    <allow receive_type=\"error\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

constexpr const char* kDeviceInterface = "org.freedesktop.UPower.Device";

// One getter serves all six properties of kDeviceTable. userdata is the Entry pointer registered
// in Add, so each read sees the Entry's current values, including those stored by SetLevel. Any
// name not matched falls through to NativePath, the only property left, and each append signature
// must match the vtable: u, d or s.
int GetDeviceProperty(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/, const char* property,
                      sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
    const PowerDevice& device = static_cast<FakeUPower::Entry*>(userdata)->device;
    if (std::strcmp(property, "Type") == 0) {
        return sd_bus_message_append(reply, "u", device.type);
    }
    if (std::strcmp(property, "State") == 0) {
        return sd_bus_message_append(reply, "u", device.state);
    }
    if (std::strcmp(property, "Percentage") == 0) {
        return sd_bus_message_append(reply, "d", device.percentage);
    }
    if (std::strcmp(property, "Model") == 0) {
        return sd_bus_message_append(reply, "s", device.model.c_str());
    }
    if (std::strcmp(property, "Serial") == 0) {
        return sd_bus_message_append(reply, "s", device.serial.c_str());
    }
    return sd_bus_message_append(reply, "s", device.nativePath.c_str());
}

// Only Percentage and State carry EMITS_CHANGE, and they are the two names SetLevel passes to
// sd_bus_emit_properties_changed.
const sd_bus_vtable kDeviceTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NativePath", "s", GetDeviceProperty, 0, 0),
    SD_BUS_PROPERTY("Model", "s", GetDeviceProperty, 0, 0),
    SD_BUS_PROPERTY("Serial", "s", GetDeviceProperty, 0, 0),
    SD_BUS_PROPERTY("Type", "u", GetDeviceProperty, 0, 0),
    SD_BUS_PROPERTY("Percentage", "d", GetDeviceProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("State", "u", GetDeviceProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

using Devices = std::map<std::string, std::unique_ptr<FakeUPower::Entry>>;

// Builds the ao reply from the map registered as userdata in the FakeUPower constructor. std::map
// iterates in key order, so paths come sorted rather than in the order Add was called.
int EnumerateDevices(sd_bus_message* call, void* userdata, sd_bus_error* /*error*/) {
    const Devices& devices = *static_cast<Devices*>(userdata);
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r < 0) {
        return r;
    }
    sd_bus_message_open_container(reply, 'a', "o");
    for (const auto& [path, entry] : devices) {
        sd_bus_message_append(reply, "o", path.c_str());
    }
    sd_bus_message_close_container(reply);
    r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

const sd_bus_vtable kManagerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("EnumerateDevices", "", "ao", EnumerateDevices, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("DeviceAdded", "o", 0),
    SD_BUS_SIGNAL("DeviceRemoved", "o", 0),
    SD_BUS_VTABLE_END,
};

} // namespace

bool PrivateBus::Installed() {
    return ::access(kDaemon, X_OK) == 0;
}

// Any failure leaves address_ empty, which Address() reports: daemon absent, fork failure, or no
// answer within ten seconds. argv holds pointers into args, so both are built before fork and stay
// alive in this scope until execv.
PrivateBus::PrivateBus() {
    if (!Installed()) {
        return;
    }
    const std::string socket = (dir_ / "system_bus_socket").string();
    const std::string config = (dir_ / "system.conf").string();
    WriteFile(config, Config(socket));
    std::vector<std::string> args = {kDaemon, "--config-file=" + config, "--nofork", "--nopidfile"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // The daemon ends with the test even when the test is killed.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may already have died before the death signal was armed, and then no SIGTERM
        // would ever come. The pid taken before fork shows this, and the child exits instead of
        // starting an orphaned daemon.
        if (::getppid() != parent) {
            ::_exit(1);
        }
        ::execv(kDaemon, argv.data());
        ::_exit(127);
    }
    if (pid_ < 0) {
        return;
    }
    // Ready once its socket takes connections; sd-bus tries it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Each pass waits for the socket file, then opens a fresh client with bus_client set so
    // sd_bus_start performs the bus handshake. Only a completed start counts as ready. The probe
    // is closed every pass, and at 20 ms per pass the loop makes at most about 500 tries.
    while (std::chrono::steady_clock::now() < deadline) {
        sd_bus* probe = nullptr;
        bool ready = false;
        if (::access(socket.c_str(), F_OK) == 0 && sd_bus_new(&probe) >= 0) {
            const std::string address = "unix:path=" + socket;
            ready = sd_bus_set_address(probe, address.c_str()) >= 0 && sd_bus_set_bus_client(probe, 1) >= 0 &&
                    sd_bus_start(probe) >= 0;
        }
        sd_bus_flush_close_unref(probe);
        if (ready) {
            // address_ is set only here, so a non-empty Address() means the daemon has already
            // answered a client.
            address_ = "unix:path=" + socket;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// pid_ is positive whenever a daemon was forked, even one that never became ready, so it is still
// killed. waitpid reaps it so it does not outlive the test.
PrivateBus::~PrivateBus() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

// If the connection fails, started_ stays false. The manager object is registered before the name
// is requested, so a client reacting to the name appearing can call EnumerateDevices at once.
// started_ is true only when both steps succeed on a non-null connection.
FakeUPower::FakeUPower(const std::string& address) {
    if (!bus_.Start(address)) {
        return;
    }
    bus_.Run([this](sd_bus* bus) {
        started_ = bus &&
                   sd_bus_add_object_vtable(bus, &managerSlot_, "/org/freedesktop/UPower",
                                            "org.freedesktop.UPower", kManagerTable, &devices_) >= 0 &&
                   sd_bus_request_name(bus, "org.freedesktop.UPower", 0) >= 0;
    });
}

FakeUPower::~FakeUPower() {
    bus_.Run([this](sd_bus* /*bus*/) {
        for (auto& [path, entry] : devices_) {
            sd_bus_slot_unref(entry->slot);
        }
        devices_.clear();
        managerSlot_ = sd_bus_slot_unref(managerSlot_);
    });
    bus_.Stop();
}

// The Entry lives on the heap, so the pointer handed to sd-bus as userdata stays valid after the
// unique_ptr moves into devices_. If registration fails, the entry is freed and nothing is
// announced.
void FakeUPower::Add(const PowerDevice& device) {
    bus_.Run([&](sd_bus* bus) {
        auto entry = std::make_unique<Entry>();
        entry->device = device;
        if (sd_bus_add_object_vtable(bus, &entry->slot, device.path.c_str(), kDeviceInterface, kDeviceTable,
                                     entry.get()) < 0) {
            return;
        }
        devices_[device.path] = std::move(entry);
        sd_bus_emit_signal(bus, "/org/freedesktop/UPower", "org.freedesktop.UPower", "DeviceAdded", "o",
                           device.path.c_str());
        sd_bus_flush(bus);
    });
}

// An unknown path is ignored and no signal is sent. The values are stored in the Entry first
// because the getter reads them from there when PropertiesChanged is built; the name list ends
// with nullptr.
void FakeUPower::SetLevel(const std::string& path, double percentage, uint32_t state) {
    bus_.Run([&](sd_bus* bus) {
        const auto found = devices_.find(path);
        if (found == devices_.end()) {
            return;
        }
        found->second->device.percentage = percentage;
        found->second->device.state = state;
        sd_bus_emit_properties_changed(bus, path.c_str(), kDeviceInterface, "Percentage", "State", nullptr);
        sd_bus_flush(bus);
    });
}

// The slot is unreffed before the Entry is erased, so sd-bus stops serving the object before the
// Entry its getter points to is freed.
void FakeUPower::Remove(const std::string& path) {
    bus_.Run([&](sd_bus* bus) {
        const auto found = devices_.find(path);
        if (found == devices_.end()) {
            return;
        }
        sd_bus_slot_unref(found->second->slot);
        devices_.erase(found);
        sd_bus_emit_signal(bus, "/org/freedesktop/UPower", "org.freedesktop.UPower", "DeviceRemoved", "o",
                           path.c_str());
        sd_bus_flush(bus);
    });
}

FakeLogind::FakeLogind(const std::string& address) {
    if (!bus_.Start(address)) {
        return;
    }
    bus_.Run([this](sd_bus* bus) {
        started_ = bus && sd_bus_request_name(bus, "org.freedesktop.login1", 0) >= 0;
    });
}

void FakeLogind::PrepareForSleep(bool sleeping) {
    bus_.Run([sleeping](sd_bus* bus) {
        sd_bus_emit_signal(bus, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "PrepareForSleep", "b", sleeping ? 1 : 0);
        sd_bus_flush(bus);
    });
}

} // namespace kw::test
