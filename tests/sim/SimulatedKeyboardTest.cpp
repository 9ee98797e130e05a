// The simulated keyboard's transfer faults as the link meets them.

#include "app/device/link/VirtualClock.h"
#include "sim/SimulatedHid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kw {
namespace {

using namespace std::chrono_literals;

ModeEntry CableEntry() {
    ModeEntry entry;
    entry.device_type = 201;
    entry.mode = 0;
    entry.vid = 0x1209;
    entry.pid = 0x0001;
    entry.hid_interface = L"VID_1209&PID_0001&MI_02";
    return entry;
}

TEST(SimulatedKeyboard, ACancelBeforeAStalledWriteBeginsEndsThatWrite) {
    SimulatedHid hid(std::make_shared<VirtualClock>());
    const auto keyboard = hid.PlugIn(CableEntry());
    const auto handle = keyboard->OpenInterface(0);
    ASSERT_TRUE(handle);
    keyboard->StallWrites(true);
    handle->Cancel(); // the transfer is claimed and cancelled before it reaches the keyboard

    // Should the cancel be lost, the write waits for the stall: lift it after a while so that the
    // test ends either way, and the write then succeeds.
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread lifter([&] {
        std::unique_lock lock(mutex);
        if (!doneChanged.wait_for(lock, 2s, [&] { return done; }))
            keyboard->StallWrites(false);
    });
    const std::vector<uint8_t> report(65, 0);
    const int written = handle->WriteOutputReport(report);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    doneChanged.notify_all();
    lifter.join();
    EXPECT_EQ(written, -1) << "the cancel was lost";
    EXPECT_TRUE(keyboard->Reports().empty());

    // The cancel is used up: the next write goes through.
    keyboard->StallWrites(false);
    EXPECT_EQ(handle->WriteOutputReport(report), 65);
}

} // namespace
} // namespace kw
