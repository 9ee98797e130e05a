// Windows-style interface paths built for hidraw devices, the hidapi enumeration entry, and the
// udev HID id.

#include "app/device/link/HidPath.h"
#include "app/device/link/backends/HidapiBackend.h"
#include "app/device/link/backends/UdevDeviceMonitor.h"

#include <hidapi/hidapi.h>

#include <cerrno>
#include <poll.h>

#include <gtest/gtest.h>

namespace kw {
namespace {

// Each case round-trips a path. The synthesised path ends with the native node after the last
// backslash, and NativePathOf must give that node back. The interface number shows as MI_ with two
// upper-case hex digits, so 0x1a becomes "1A". The MI_ part is left out for -1 and for 300, which
// would need three hex digits (0x12C). Only the MI_03 case counts as secondary.
TEST(HidPath, SynthesisedPathsAndTheirNativePart) {
    struct Case {
        uint16_t vid;
        uint16_t pid;
        int interfaceNumber;
        const char* native;
        const char* path;
        bool secondary;
    };
    const Case cases[] = {
        {0x1209, 0x0001, 2, "/dev/hidraw3", "HID\\VID_1209&PID_0001&MI_02\\/dev/hidraw3", false},
        {0x1209, 0x0001, 3, "/dev/hidraw4", "HID\\VID_1209&PID_0001&MI_03\\/dev/hidraw4", true},
        {0xabcd, 0xef01, 0x1a, "/dev/hidraw0", "HID\\VID_ABCD&PID_EF01&MI_1A\\/dev/hidraw0", false},
        {0x1209, 0x0003, -1, "/dev/hidraw9", "HID\\VID_1209&PID_0003\\/dev/hidraw9", false},
        {0x1209, 0x0003, 300, "/dev/hidraw9", "HID\\VID_1209&PID_0003\\/dev/hidraw9", false},
    };
    for (const Case& c : cases) {
        const std::string path = SynthesiseInterfacePath(c.vid, c.pid, c.interfaceNumber, c.native);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(NativePathOf(path), c.native);
        // The path is streamed into the message so that a failure names the case it came from.
        EXPECT_EQ(IsSecondaryInterfacePath(path), c.secondary) << path;
    }
}

// A bare device node, an id with no native part after it, and empty text all give empty text. The
// prefix is matched in any letter case, since the lower-case form still yields its node.
TEST(HidPath, NativePathOfRejectsOtherForms) {
    EXPECT_EQ(NativePathOf("/dev/hidraw3"), "");
    EXPECT_EQ(NativePathOf("HID\\VID_1209&PID_0001"), "");
    EXPECT_EQ(NativePathOf(""), "");
    EXPECT_EQ(NativePathOf("hid\\vid_1209&pid_0001&mi_02\\/dev/hidraw1"), "/dev/hidraw1");
}

// The marker counts only as "&MI_03", in any letter case. A bare "mi_03" inside the native part
// does not count.
TEST(HidPath, SecondaryMarkerIsFoundInAnyLetterCase) {
    EXPECT_TRUE(IsSecondaryInterfacePath("hid\\vid_1209&pid_0001&mi_03\\x"));
    EXPECT_TRUE(IsSecondaryInterfacePath("HID\\VID_1209&PID_0001&Mi_03\\x"));
    EXPECT_FALSE(IsSecondaryInterfacePath("HID\\VID_1209&PID_0001&MI_02\\mi_03")); // no '&' before it
    // UpperCaseAscii changes only ASCII letters, so the two UTF-8 bytes of the accented letter
    // pass through unchanged.
    EXPECT_EQ(UpperCaseAscii("a&b\xc3\xa9z"), "A&B\xc3\xa9Z");
}

// ToInterfaceInfo copies the ids, release, usage fields and interface number as they are, and
// wraps the hidapi path in the synthesised form.
TEST(HidapiBackend, EnumerationEntryBecomesAnInterfaceWithSynthesisedPath) {
    char path[] = "/dev/hidraw5";
    wchar_t product[] = L"KW-104";
    hid_device_info device{};
    device.path = path;
    device.vendor_id = 0x1209;
    device.product_id = 0x0002;
    device.release_number = 0x0110;
    device.usage_page = 0xFF01;
    device.usage = 1;
    device.interface_number = 2;
    device.product_string = product;
    const HidInterfaceInfo info = HidapiBackend::ToInterfaceInfo(device);
    EXPECT_EQ(info.path, "HID\\VID_1209&PID_0002&MI_02\\/dev/hidraw5");
    EXPECT_EQ(info.vid, 0x1209);
    EXPECT_EQ(info.pid, 0x0002);
    EXPECT_EQ(info.release, 0x0110);
    EXPECT_EQ(info.usagePage, 0xFF01);
    EXPECT_EQ(info.usage, 1);
    EXPECT_EQ(info.interfaceNumber, 2);
    EXPECT_EQ(info.productString, L"KW-104");

    // Null path and product pointers give empty text. Interface -1 drops the MI_ part, so the path
    // ends at its final backslash with nothing after it.
    device.product_string = nullptr;
    device.path = nullptr;
    device.interface_number = -1;
    const HidInterfaceInfo bare = HidapiBackend::ToInterfaceInfo(device);
    EXPECT_EQ(bare.path, "HID\\VID_1209&PID_0002\\");
    EXPECT_EQ(bare.productString, L"");
}

// Open gives nullptr both for a node not in the synthesised form and for a synthesised path whose
// node does not exist.
TEST(HidapiBackend, OpeningAPathOfAnotherFormFails) {
    HidapiBackend backend;
    EXPECT_EQ(backend.Open("/dev/hidraw0"), nullptr);
    EXPECT_EQ(backend.Open("HID\\VID_1209&PID_0001&MI_02\\/nonexistent/hidraw"), nullptr);
}

// ParseHidId reads colon-separated hex fields and takes the second and third as vid and pid,
// accepting hex letters in either case. A value above 0xFFFF, a missing field, an empty field or a
// non-hex character each give no value.
TEST(UdevDeviceMonitor, HidIdParsing) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t vid;
        uint16_t pid;
    };
    const Case cases[] = {
        {"0003:00001209:00000001", true, 0x1209, 0x0001},
        {"0005:0000ABCD:0000ef01", true, 0xABCD, 0xEF01},
        {"0003:00011209:00000001", false, 0, 0}, // beyond 16 bits
        {"0003:1209", false, 0, 0},
        {"", false, 0, 0},
        {"0003::0001", false, 0, 0},
        {"0003:12x9:0001", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto id = UdevDeviceMonitor::ParseHidId(c.text);
        // ASSERT rather than EXPECT, so that a case parsed the wrong way stops before id-> is used
        // on an empty optional.
        ASSERT_EQ(id.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(id->vid, c.vid) << c.text;
            EXPECT_EQ(id->pid, c.pid) << c.text;
        }
    }
}

// The number is the digits after the last "/input", so "a/input1/input255" gives 255 and "input02"
// gives 2. A path must come before it, only digits may follow up to the end, and the value must be
// at most 255; anything else gives -1.
TEST(HidPath, InterfaceNumberFromThePhysicalPath) {
    struct Case {
        const char* phys;
        int number;
    };
    const Case cases[] = {
        {"usb-0000:00:14.0-1/input3", 3},
        {"keywright-vm/input0", 0},
        {"uhid/input02", 2},
        {"a/input1/input255", 255},
        {"usb-0000:00:14.0-1/input256", -1}, // beyond an interface number
        {"usb-0000:00:14.0-1/input", -1},
        {"usb-0000:00:14.0-1/input3x", -1},
        {"usb-0000:00:14.0-1/input-1", -1},
        {"input3", -1},            // no path before it
        {"aa:bb:cc:dd:ee:ff", -1}, // Bluetooth: an address
        {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterfaceNumberFromPhys(c.phys), c.number) << c.phys;
    }
}

// AfterPoll decides from poll's return value, errno, and the revents of the monitor and stop
// descriptors. Only EINTR asks for a retry, and any error flag on the monitor fails. A readable
// stop descriptor wins even when an event is waiting, as in the last case.
TEST(UdevDeviceMonitor, OnlyAnInterruptedPollIsRetried) {
    using Outcome = UdevDeviceMonitor::PollOutcome;
    struct Case {
        const char* name;
        int result;
        int error;
        short monitor;
        short stop;
        Outcome outcome;
    };
    const Case cases[] = {
        {"interrupted", -1, EINTR, 0, 0, Outcome::Retry},
        {"bad descriptor", -1, EBADF, 0, 0, Outcome::Failed},
        {"out of memory", -1, ENOMEM, 0, 0, Outcome::Failed},
        {"invalid", -1, EINVAL, 0, 0, Outcome::Failed},
        {"monitor closed under it", 1, 0, POLLNVAL, 0, Outcome::Failed},
        {"monitor error", 1, 0, POLLERR, 0, Outcome::Failed},
        {"monitor hung up", 1, 0, POLLHUP, 0, Outcome::Failed},
        {"an event", 1, 0, POLLIN, 0, Outcome::Receive},
        {"stop asked", 1, 0, 0, POLLIN, Outcome::Stopped},
        {"stop asked with an event waiting", 2, 0, POLLIN, POLLIN, Outcome::Stopped},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UdevDeviceMonitor::AfterPoll(c.result, c.error, c.monitor, c.stop), c.outcome) << c.name;
    }
}

// Starting a second time while running must fail. Failed stays false whether or not the first
// Start worked.
TEST(UdevDeviceMonitor, StartsAndStopsCleanly) {
    // Containers may have no udev netlink socket: then Start fails; either way Stop returns at once
    // and may be repeated.
    UdevDeviceMonitor monitor;
    const bool started = monitor.Start([](DeviceEvent, const std::string&) {});
    if (started) {
        EXPECT_FALSE(monitor.Start([](DeviceEvent, const std::string&) {})) << "already running";
    }
    EXPECT_FALSE(monitor.Failed());
    monitor.Stop();
    monitor.Stop();
    // After two Stops, a new Start must give the same result as the first one.
    EXPECT_EQ(monitor.Start([](DeviceEvent, const std::string&) {}), started) << "restartable";
}

} // namespace
} // namespace kw
