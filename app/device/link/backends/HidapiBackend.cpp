/*
 * Adapts hidapi to the link's backend. Enumerate turns each hid_device_info into a
 * HidInterfaceInfo with a synthesised path. Open strips that path back to the native node and
 * wraps the hid_device in a HidapiHandle, which closes it when destroyed. hid_init runs in the
 * constructor; if it failed, Enumerate yields nothing, Open yields null, and hid_exit is skipped.
 */
#include "app/device/link/backends/HidapiBackend.h"

#include "app/device/link/HidPath.h"

#include <hidapi/hidapi.h>

#include <fstream>
#include <string_view>

namespace kw {

namespace {

// The interface number in the HID_PHYS of the HID device behind a hidraw node; -1 without one.
int InterfaceNumberOfHidraw(std::string_view node) {
    // Keeps only the last path component: "/dev/hidraw2" gives "hidraw2". A node of any other name
    // gives -1.
    const size_t slash = node.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? node : node.substr(slash + 1);
    if (!name.starts_with("hidraw")) {
        return -1;
    }
    // If the sysfs file cannot be opened, the first getline fails and the result is -1.
    std::ifstream uevent("/sys/class/hidraw/" + std::string(name) + "/device/uevent");
    constexpr std::string_view kKey = "HID_PHYS=";
    for (std::string line; std::getline(uevent, line);) {
        // The first HID_PHYS line decides, even when its number does not parse.
        if (line.starts_with(kKey)) {
            return InterfaceNumberFromPhys(std::string_view(line).substr(kKey.size()));
        }
    }
    return -1;
}

class HidapiHandle : public HidHandle {
public:
    explicit HidapiHandle(hid_device* device) : device_(device) {}
    // The handle owns the device alone. Copying is deleted, so hid_close runs exactly once.
    ~HidapiHandle() override { hid_close(device_); }
    HidapiHandle(const HidapiHandle&) = delete;
    HidapiHandle& operator=(const HidapiHandle&) = delete;

    int SendFeatureReport(std::span<const uint8_t> report) override {
        // hidapi's byte count, or its -1 on error, is passed through as the HidHandle contract
        // expects.
        return hid_send_feature_report(device_, report.data(), report.size());
    }
    int GetFeatureReport(std::span<uint8_t> report) override {
        return hid_get_feature_report(device_, report.data(), report.size());
    }
    int WriteOutputReport(std::span<const uint8_t> report) override {
        // hidraw completes or fails an output report within the kernel's own transfer time-out
        // (5 s for USB); callers that must not wait that long hand the write to the link's
        // transfer thread, which gives up after its bound.
        return hid_write(device_, report.data(), report.size());
    }

private:
    hid_device* device_;
};

} // namespace

HidapiBackend::HidapiBackend() : initialised_(hid_init() == 0) {}

HidapiBackend::~HidapiBackend() {
    if (initialised_) {
        hid_exit();
    }
}

HidInterfaceInfo HidapiBackend::ToInterfaceInfo(const hid_device_info& device) {
    HidInterfaceInfo info;
    info.vid = device.vendor_id;
    info.pid = device.product_id;
    info.release = device.release_number;
    info.usagePage = device.usage_page;
    info.usage = device.usage;
    info.interfaceNumber = device.interface_number;
    // hidapi reports -1 when there is no USB interface number. A null path leaves it at -1, and
    // the path is then built without "&MI_xx".
    if (info.interfaceNumber < 0 && device.path) {
        info.interfaceNumber = InterfaceNumberOfHidraw(device.path); // no USB interface: uhid
    }
    // A null native path gives an empty tail; NativePathOf then yields an empty string, so Open
    // returns null for it.
    info.path = SynthesiseInterfacePath(device.vendor_id, device.product_id, info.interfaceNumber,
                                        device.path ? device.path : "");
    // A null product string leaves productString empty.
    if (device.product_string) {
        info.productString = device.product_string;
    }
    return info;
}

std::vector<HidInterfaceInfo> HidapiBackend::Enumerate() {
    std::vector<HidInterfaceInfo> found;
    if (!initialised_) {
        return found;
    }
    // Vendor and product 0 list every HID device, and filtering is left to the caller. Each
    // entry's strings are copied before hid_free_enumeration releases the list.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* device = list; device; device = device->next) {
        found.push_back(ToInterfaceInfo(*device));
    }
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidHandle> HidapiBackend::Open(const std::string& path) {
    const std::string native = NativePathOf(path);
    // A path not in synthesised form is refused without calling hidapi.
    if (!initialised_ || native.empty()) {
        return nullptr;
    }
    hid_device* device = hid_open_path(native.c_str());
    if (!device) {
        return nullptr;
    }
    return std::make_unique<HidapiHandle>(device);
}

} // namespace kw
