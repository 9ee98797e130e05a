/*
 * Keeps a map of UPower's power devices on the SystemBus thread and forwards every addition,
 * change and removal to one listener. Watch subscribes once to DeviceAdded, DeviceRemoved, device
 * PropertiesChanged and UPower's NameOwnerChanged, then lists all devices through EnumerateDevices
 * and GetAll. The signal callbacks read single devices, patch known ones, forget removed ones, or
 * drop and relist everything when the service's owner changes. devices_, slots_ and listener_ are
 * touched only in bus tasks and callbacks, which all run on the bus thread.
 */
#include "app/device/power/UPowerBatterySource.h"

#include <cstring>
#include <systemd/sd-bus.h>

namespace kw {

namespace {

constexpr const char* kService = "org.freedesktop.UPower";
constexpr const char* kPath = "/org/freedesktop/UPower";
constexpr const char* kInterface = "org.freedesktop.UPower";
constexpr const char* kDeviceInterface = "org.freedesktop.UPower.Device";

// Reads one "sv" property into `device` when it is one the monitor uses and of the expected type;
// skips it otherwise. Negative on a malformed message.
int ReadProperty(sd_bus_message* message, PowerDevice& device) {
    const char* name = nullptr;
    int r = sd_bus_message_read(message, "s", &name);
    if (r < 0) {
        return r;
    }
    const char* contents = nullptr;
    // Peeks at the variant's inner signature so that a property of an unexpected type is skipped,
    // not misread.
    r = sd_bus_message_peek_type(message, nullptr, &contents);
    if (r < 0) {
        return r;
    }
    auto is = [&](const char* property, const char* signature) {
        return std::strcmp(name, property) == 0 && contents && std::strcmp(contents, signature) == 0;
    };
    auto readText = [&](std::string& out) {
        const char* text = nullptr;
        // A null text from the variant is stored as empty.
        const int got = sd_bus_message_read(message, "v", "s", &text);
        if (got >= 0) {
            out = text ? text : "";
        }
        return got;
    };
    if (is("Type", "u")) {
        // Each typed read writes straight into its field; fields not present keep their defaults,
        // 0 or empty.
        return sd_bus_message_read(message, "v", "u", &device.type);
    }
    if (is("State", "u")) {
        return sd_bus_message_read(message, "v", "u", &device.state);
    }
    if (is("Percentage", "d")) {
        return sd_bus_message_read(message, "v", "d", &device.percentage);
    }
    if (is("Model", "s")) {
        return readText(device.model);
    }
    if (is("Serial", "s")) {
        return readText(device.serial);
    }
    if (is("NativePath", "s")) {
        return readText(device.nativePath);
    }
    // Unused properties are skipped whole so the next dict entry can be entered.
    return sd_bus_message_skip(message, "v");
}

// Reads an "a{sv}" into `device`. Negative on a malformed message.
int ReadProperties(sd_bus_message* message, PowerDevice& device) {
    int r = sd_bus_message_enter_container(message, 'a', "{sv}");
    if (r < 0) {
        return r;
    }
    // Ends with 0 at the array's end, or negative on a malformed entry, which is returned below.
    while ((r = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
        r = ReadProperty(message, device);
        if (r < 0) {
            return r;
        }
        r = sd_bus_message_exit_container(message);
        if (r < 0) {
            return r;
        }
    }
    if (r < 0) {
        return r;
    }
    return sd_bus_message_exit_container(message);
}

} // namespace

struct UPowerBatterySource::Signals {
    static int OnDeviceAdded(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnDeviceRemoved(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnPropertiesChanged(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnOwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);
};

UPowerBatterySource::~UPowerBatterySource() {
    // With no running bus thread, Run carries this out inline, so the slots and listener are
    // cleared either way.
    Watch(nullptr);
}

bool UPowerBatterySource::Watch(BatteryListener* listener) {
    bool watching = false;
    bus_.Run([&](sd_bus* bus) {
        // A null listener unsubscribes and forgets the devices even with a null bus.
        if (!listener) {
            Unsubscribe();
            listener_ = nullptr;
            devices_.clear();
            return;
        }
        // Without a running bus nothing can be subscribed or listed, and Watch returns false.
        if (!bus) {
            return;
        }
        // A different listener must hear every device from scratch, so the map is emptied and
        // ListDevices refills it.
        if (listener_ != listener) {
            listener_ = listener;
            devices_.clear();
        }
        // Subscriptions are made once. A failure part way through undoes the slots already kept.
        if (slots_.empty() && !Subscribe(bus)) {
            Unsubscribe();
            listener_ = nullptr;
            return;
        }
        // Runs on every successful call, so a listener already watching hears every device again.
        ListDevices(bus);
        watching = true;
    });
    return watching;
}

bool UPowerBatterySource::Subscribe(sd_bus* bus) {
    sd_bus_slot* slot = nullptr;
    // Keeps the slot the call just made (read after the call, not with its arguments).
    const auto kept = [&](int r) {
        if (r >= 0) {
            slots_.push_back(slot);
        }
        return r >= 0;
    };
    // The && chain stops at the first failing match. PropertiesChanged is filtered on its first
    // argument, the interface name, so only Device changes arrive; NameOwnerChanged is filtered on
    // the service name.
    return kept(sd_bus_match_signal(bus, &slot, kService, kPath, kInterface, "DeviceAdded",
                                    Signals::OnDeviceAdded, this)) &&
           kept(sd_bus_match_signal(bus, &slot, kService, kPath, kInterface, "DeviceRemoved",
                                    Signals::OnDeviceRemoved, this)) &&
           kept(sd_bus_add_match(bus, &slot,
                                 "type='signal',sender='org.freedesktop.UPower',"
                                 "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                                 "arg0='org.freedesktop.UPower.Device'",
                                 Signals::OnPropertiesChanged, this)) &&
           kept(sd_bus_add_match(bus, &slot,
                                 "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                 "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                                 "arg0='org.freedesktop.UPower'",
                                 Signals::OnOwnerChanged, this));
}

void UPowerBatterySource::Unsubscribe() {
    for (sd_bus_slot* slot : slots_) {
        sd_bus_slot_unref(slot);
    }
    slots_.clear();
}

void UPowerBatterySource::ListDevices(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // Blocks the bus thread for at most the method-call timeout SystemBus set.
    if (sd_bus_call_method(bus, kService, kPath, kInterface, "EnumerateDevices", &error, &reply, "") < 0) {
        sd_bus_error_free(&error);
        return; // no UPower now; its arrival lists the devices
    }
    std::vector<std::string> paths;
    if (sd_bus_message_enter_container(reply, 'a', "o") >= 0) {
        const char* path = nullptr;
        // Reading stops at the array's end or at a bad element; the paths read so far are kept.
        while (sd_bus_message_read(reply, "o", &path) > 0) {
            paths.emplace_back(path);
        }
    }
    // The paths were copied out, so they outlive the reply that ReadDevice's own calls follow.
    sd_bus_message_unref(reply);
    for (const std::string& path : paths) {
        ReadDevice(bus, path);
    }
}

void UPowerBatterySource::ReadDevice(sd_bus* bus, const std::string& path) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus, kService, path.c_str(), "org.freedesktop.DBus.Properties", "GetAll", &error,
                           &reply, "s", kDeviceInterface) < 0) {
        sd_bus_error_free(&error);
        return;
    }
    PowerDevice device;
    device.path = path;
    // A device whose properties cannot be read is neither stored nor reported; an older entry
    // under its path stays.
    const bool read = ReadProperties(reply, device) >= 0;
    sd_bus_message_unref(reply);
    if (!read) {
        return;
    }
    // Replaces any earlier entry whole, so repeated reads of one path leave one entry.
    devices_[path] = device;
    if (listener_) {
        listener_->OnPowerDevice(device);
    }
}

void UPowerBatterySource::Forget(const std::string& path) {
    // Only a known path is reported, so the removal of a device never read is not reported.
    if (devices_.erase(path) != 0 && listener_) {
        listener_->OnPowerDeviceGone(path);
    }
}

void UPowerBatterySource::ForgetAll() {
    std::map<std::string, PowerDevice> gone;
    // Swapped out first, so devices_ is already empty while the listener hears each removal.
    gone.swap(devices_);
    for (const auto& [path, device] : gone) {
        if (listener_) {
            listener_->OnPowerDeviceGone(path);
        }
    }
}

int UPowerBatterySource::Signals::OnDeviceAdded(sd_bus_message* message, void* self,
                                                sd_bus_error* /*error*/) {
    const char* path = nullptr;
    if (sd_bus_message_read(message, "o", &path) > 0) {
        auto& source = *static_cast<UPowerBatterySource*>(self);
        // The bus comes from the message, since a callback gets no Task argument.
        source.ReadDevice(sd_bus_message_get_bus(message), path);
    }
    return 0;
}

int UPowerBatterySource::Signals::OnDeviceRemoved(sd_bus_message* message, void* self,
                                                  sd_bus_error* /*error*/) {
    const char* path = nullptr;
    if (sd_bus_message_read(message, "o", &path) > 0) {
        static_cast<UPowerBatterySource*>(self)->Forget(path);
    }
    return 0;
}

int UPowerBatterySource::Signals::OnPropertiesChanged(sd_bus_message* message, void* self,
                                                      sd_bus_error* /*error*/) {
    auto& source = *static_cast<UPowerBatterySource*>(self);
    const char* path = sd_bus_message_get_path(message);
    if (!path) {
        return 0;
    }
    const auto known = source.devices_.find(path);
    if (known == source.devices_.end()) {
        return 0; // not listed (yet): DeviceAdded reads it whole
    }
    const char* interface = nullptr;
    // The interface name is already fixed by the match's arg0, so it is only consumed.
    if (sd_bus_message_read(message, "s", &interface) < 0) {
        return 0;
    }
    // Changes go into a copy, so a malformed message leaves the stored device untouched.
    PowerDevice device = known->second;
    if (ReadProperties(message, device) < 0) {
        return 0;
    }
    // Properties only named as changed are read again.
    bool invalidated = false;
    if (sd_bus_message_enter_container(message, 'a', "s") >= 0) {
        const char* name = nullptr;
        // Only whether the invalidated list holds at least one name is checked.
        invalidated = sd_bus_message_read(message, "s", &name) > 0;
    }
    if (invalidated) {
        // ReadDevice replaces the entry and reports it, so the patched copy is dropped.
        source.ReadDevice(sd_bus_message_get_bus(message), path);
        return 0;
    }
    known->second = device;
    if (source.listener_) {
        source.listener_->OnPowerDevice(device);
    }
    return 0;
}

int UPowerBatterySource::Signals::OnOwnerChanged(sd_bus_message* message, void* self,
                                                 sd_bus_error* /*error*/) {
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) {
        return 0;
    }
    auto& source = *static_cast<UPowerBatterySource*>(self);
    // Every owner change, whether appearing, vanishing or moving, reports each known device as
    // gone before anything else.
    source.ForgetAll();
    // An empty new owner means the service left the bus, so nothing is listed.
    if (newOwner && *newOwner) {
        source.ListDevices(sd_bus_message_get_bus(message));
    }
    return 0;
}

} // namespace kw
