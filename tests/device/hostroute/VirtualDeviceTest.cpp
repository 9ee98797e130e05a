/*
 * Creates real virtual input devices through the uhid and uinput backends behind Kbvirt. After
 * FindVirtualDevice, a device with vendor deed and product feed must appear in
 * /proc/bus/input/devices, and after CloseDevice it must disappear. A test skips when its device
 * node is not writable. A backend pointed at a missing node must fail both to open and to send.
 */
#include "app/device/hostroute/Kbvirt.h"
#include "app/device/hostroute/backends/UhidBackend.h"
#include "app/device/hostroute/backends/UinputBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace kw {
namespace {

// Whether the system lists an input device with our ids (vendor 0xDEED, product 0xFEED).
bool VirtualDeviceListed() {
    // The kernel lists each input device's ids as lower-case hex, so a plain substring match finds
    // ours.
    std::ifstream devices("/proc/bus/input/devices");
    std::string line;
    while (std::getline(devices, line)) {
        if (line.find("Vendor=deed Product=feed") != std::string::npos)
            return true;
    }
    return false;
}

// The kernel adds and removes the input device after the write or close returns, so this polls up
// to 100 times at 20 ms, about two seconds, and returns false if the wanted state never comes.
bool WaitListed(bool listed) {
    for (int i = 0; i < 100; ++i) {
        if (VirtualDeviceListed() == listed)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(UhidDevice, CreatedWithOurIdsAndGoneWhenClosed) {
    if (::access("/dev/uhid", W_OK) != 0)
        GTEST_SKIP() << "/dev/uhid is absent or not writable here: the uhid device cannot be created";
    auto backend = std::make_unique<UhidBackend>();
    // The raw pointer is taken before the move and stays valid as long as kbvirt owns the backend.
    UhidBackend* uhid = backend.get();
    Kbvirt kbvirt(std::move(backend));
    ASSERT_TRUE(kbvirt.FindVirtualDevice());
    ASSERT_TRUE(WaitListed(true));
    kbvirt.SetKey(0xE1, true);
    kbvirt.SetConsumer(234, true);
    // Releasing a held modifier and consumer value 234 must leave the device open.
    kbvirt.ReleaseAll();
    EXPECT_TRUE(uhid->IsOpen());
    // Closing the descriptor removes the device, and its keys with it.
    kbvirt.SetKey(4, true);
    // A is still held at this point; the device must vanish anyway.
    kbvirt.CloseDevice();
    EXPECT_TRUE(WaitListed(false));
}

TEST(UinputDevice, CreatedWithOurIdsAndGoneWhenClosed) {
    if (::access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is absent or not writable here: the uinput device cannot be created";
    Kbvirt kbvirt(std::make_unique<UinputBackend>());
    ASSERT_TRUE(kbvirt.FindVirtualDevice());
    ASSERT_TRUE(WaitListed(true));
    kbvirt.SetKey(4, true);
    kbvirt.SetMouseButton(1, true);
    kbvirt.ReleaseAll();
    kbvirt.CloseDevice();
    EXPECT_TRUE(WaitListed(false));
}

TEST(VirtualDevice, MissingNodesMeanNoDevice) {
    Kbvirt uhid(std::make_unique<UhidBackend>("/nonexistent/uhid"));
    Kbvirt uinput(std::make_unique<UinputBackend>("/nonexistent/uinput"));
    EXPECT_FALSE(uhid.FindVirtualDevice());
    EXPECT_FALSE(uinput.FindVirtualDevice());
    const uint8_t data[2] = {};
    // With no device open, sending two bytes must fail.
    EXPECT_FALSE(uhid.Send(data, 2, 4));
}

} // namespace
} // namespace kw
