#pragma once

// A private dbus-daemon configured like the system bus (anyone may own any name and talk to anyone),
// listening on a socket in a temporary folder, and fake UPower and logind services on it written
// with sd-bus. Each fake serves its connection on a SystemBus thread of its own.

#include "app/device/power/BatterySource.h"
#include "app/device/power/SystemBus.h"
#include "tests/support/TestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <sys/types.h>

struct sd_bus_slot;

namespace kw::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    static bool Installed();
    // Empty when the daemon did not start.
    const std::string& Address() const { return address_; }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
};

// org.freedesktop.UPower with its device objects.
class FakeUPower {
public:
    // False from Started() when the name could not be taken.
    explicit FakeUPower(const std::string& address);
    ~FakeUPower();
    bool Started() const { return started_; }

    // Adds the object at device.path, announced with DeviceAdded.
    void Add(const PowerDevice& device);
    // Percentage and State change, announced with PropertiesChanged.
    void SetLevel(const std::string& path, double percentage, uint32_t state);
    void Remove(const std::string& path);

    struct Entry {
        PowerDevice device;
        sd_bus_slot* slot = nullptr;
    };

private:
    SystemBus bus_;
    bool started_ = false;
    sd_bus_slot* managerSlot_ = nullptr;
    std::map<std::string, std::unique_ptr<Entry>> devices_; // bus thread
};

// org.freedesktop.login1 sending PrepareForSleep.
class FakeLogind {
public:
    explicit FakeLogind(const std::string& address);
    bool Started() const { return started_; }
    void PrepareForSleep(bool sleeping);

private:
    SystemBus bus_;
    bool started_ = false;
};

} // namespace kw::test
