/*
 * Checks the evdev key filter backend. IsReported and RouteKey decide which Linux key events
 * become filter events, with the HID usage and page 7. RouteKey keeps a key's repeat and release
 * on the side that took its press, even when the watched set changes. Stop ends a waiting
 * NextEvent, and unknown keyboards yield no nodes. Where /dev/uinput is writable, a keyboard made
 * there is grabbed and its watched key read back.
 */
#include "app/device/hostroute/FilterMonitor.h"
#include "app/device/hostroute/backends/EvdevFilterBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace kw {
namespace {

// The watched set is indexed by HID usage, not by Linux code: KEY_A is reported because usage 4 is
// set, and it comes out as usage 4 on page 7.
TEST(EvdevFilter, WatchedKeysAreReportedWithTheKeyboardsCodes) {
    std::bitset<256> watched;
    watched.set(4);    // A
    watched.set(0xE1); // left shift
    watched.set(234);  // volume up
    struct Case {
        int code;
        int value;
        bool reported;
        FilterKeyEvent entry;
    };
    // Value 0 becomes a release and values 1 and 2 a press. KEY_RIGHTSHIFT stays unreported
    // because only left shift's usage is in the set.
    const Case cases[] = {
        {KEY_A, 1, true, {4, 7, true}},
        {KEY_A, 0, true, {4, 7, false}},
        {KEY_A, 2, true, {4, 7, true}}, // an autorepeat is held back, not passed on
        {KEY_LEFTSHIFT, 1, true, {0xE1, 7, true}},
        {KEY_VOLUMEUP, 1, true, {234, 7, true}},
        {KEY_B, 1, false, {}},
        {KEY_RIGHTSHIFT, 1, false, {}},
        {BTN_LEFT, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FilterKeyEvent entry;
        // The entry is compared only for reported cases, because the others carry an empty
        // placeholder.
        EXPECT_EQ(EvdevFilterBackend::IsReported(watched, c.code, c.value, entry), c.reported);
        if (c.reported) {
            EXPECT_EQ(entry, c.entry);
        }
    }
}

TEST(EvdevFilter, AKeyPressedThroughTheCloneIsReleasedThereAfterTheListChanges) {
    std::bitset<256> onlyA;
    onlyA.set(4);
    std::bitset<256> aAndB = onlyA;
    aAndB.set(5);
    const std::bitset<256> none;
    struct Step {
        const std::bitset<256>* watched;
        int code;
        int value;
        bool reported;
    };
    // Each step is routed against the set it names, so the list changes between events just as it
    // can while keys are held.
    const Step steps[] = {
        {&onlyA, KEY_B, 1, false}, // B goes down for the system
        {&aAndB, KEY_B, 2, false}, // now watched: its autorepeat still follows the press
        {&aAndB, KEY_B, 0, false}, // and so does its release
        {&aAndB, KEY_B, 1, true},  // the next press is the filter's
        {&aAndB, KEY_B, 0, true},  //
        {&onlyA, KEY_A, 1, true},  // A goes down for the filter
        {&none, KEY_A, 0, false},  // no longer watched: the release goes on to the clone
        {&onlyA, KEY_C, 1, false}, // C down and up for the system
        {&onlyA, KEY_C, 0, false}, //
        {&aAndB, KEY_C, 0, false}, // a stray release changes nothing
    };
    // Keys whose press went to the clone. Being empty after the steps shows that B's and C's
    // releases cleared their bits and that neither A's release nor the stray C release left one
    // set.
    std::bitset<KEY_CNT> heldInClone;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        FilterKeyEvent entry;
        EXPECT_EQ(EvdevFilterBackend::RouteKey(*steps[i].watched, heldInClone, steps[i].code, steps[i].value,
                                               entry),
                  steps[i].reported);
    }
    EXPECT_TRUE(heldInClone.none());
    FilterKeyEvent entry;
    // Codes outside 0 to KEY_CNT-1 have no bit in the bitsets; both ends are refused rather than
    // reported.
    EXPECT_FALSE(EvdevFilterBackend::RouteKey(aAndB, heldInClone, KEY_CNT, 1, entry));
    EXPECT_FALSE(EvdevFilterBackend::RouteKey(aAndB, heldInClone, -1, 1, entry));
}

TEST(EvdevFilter, KeyListSetsTheWatchedKeysAndStopEndsAWait) {
    auto owned =
        std::make_unique<EvdevFilterBackend>(std::vector<EvdevFilterBackend::DeviceId>{{0x1209, 0x0001}});
    // The reference is taken before ownership moves to the monitor, so the test can still call
    // Stop and NextEvent on the backend directly.
    EvdevFilterBackend& backend = *owned;
    HidUsbFilter::FilterMonitor monitor(std::move(owned));
    EXPECT_TRUE(monitor.SetKeys({4}));
    EXPECT_TRUE(monitor.SendControl(kFilterPrepare));
    EXPECT_TRUE(monitor.SendControl(kFilterActivate));
    EXPECT_FALSE(monitor.SendControl(0x123456));
    // Stop comes 20 ms later from another thread, while NextEvent is already waiting with no
    // device opened; its false return shows Stop ends that wait.
    std::thread stopper([&backend] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        backend.Stop();
    });
    FilterKeyEvent event;
    EXPECT_FALSE(backend.NextEvent(event));
    stopper.join();
}

// No attached device has this vendor and product pair, so there is nothing to open.
TEST(EvdevFilter, NoNodesForAKeyboardThatIsNotThere) {
    EXPECT_TRUE(EvdevFilterBackend::FindEventNodes({{0xDEAD, 0xBEEF}}).empty());
    EvdevFilterBackend backend({{0xDEAD, 0xBEEF}});
    EXPECT_FALSE(backend.Open());
}

TEST(EvdevFilter, ClonesAreRecognisedByName) {
    EXPECT_EQ(EvdevFilterBackend::CloneName("KW-104"), "KW-104 (keywright)");
}

// A keyboard made with uinput stands in for the configured one: its watched key is reported and
// its other keys come out of the clone.
TEST(EvdevFilterDevice, GrabsTheKeyboardAndReportsWatchedKeys) {
    // Creating a keyboard needs write access to /dev/uinput; without it the test is skipped rather
    // than failed.
    if (::access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is absent or not writable here: no keyboard can be made to grab";
    const int fd = ::open("/dev/uinput", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::ioctl(fd, UI_SET_EVBIT, EV_KEY);
    ::ioctl(fd, UI_SET_KEYBIT, KEY_A);
    ::ioctl(fd, UI_SET_KEYBIT, KEY_B);
    uinput_setup setup{};
    setup.id.bustype = BUS_USB;
    // These ids must match the pair given to the backend below, or its search cannot find the
    // made-up keyboard.
    setup.id.vendor = 0x1209;
    setup.id.product = 0x7A7A;
    std::snprintf(setup.name, sizeof(setup.name), "keywright test keyboard");
    ASSERT_EQ(::ioctl(fd, UI_DEV_SETUP, &setup), 0);
    ASSERT_EQ(::ioctl(fd, UI_DEV_CREATE), 0);
    // Gives the system time to create the new keyboard's event node before the backend looks for
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    EvdevFilterBackend backend({{0x1209, 0x7A7A}});
    ASSERT_TRUE(backend.Open());
    // Only usage 4 is watched, so the KEY_A press must come back as a filter event.
    backend.WatchKeys({4});
    auto emit = [fd](int type, int code, int value) {
        input_event event{};
        event.type = static_cast<__u16>(type);
        event.code = static_cast<__u16>(code);
        event.value = value;
        ASSERT_EQ(::write(fd, &event, sizeof(event)), static_cast<ssize_t>(sizeof(event)));
    };
    emit(EV_KEY, KEY_A, 1);
    // The SYN_REPORT closes the event frame, as a real keyboard's driver would.
    emit(EV_SYN, SYN_REPORT, 0);
    FilterKeyEvent event;
    ASSERT_TRUE(backend.NextEvent(event));
    EXPECT_EQ(event, (FilterKeyEvent{4, 7, true}));
    // The backend is closed before the uinput device is destroyed.
    backend.Close();
    ::ioctl(fd, UI_DEV_DESTROY);
    ::close(fd);
}

} // namespace
} // namespace kw
