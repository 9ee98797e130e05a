/*
 * Drives FilterMonitor over an in-memory backend. The backend records each control call, holds
 * injected key events and counts those passed on unwatched. The tests cover the 1024-byte key
 * list, listener deduplication, and events offered to listeners in order until one answers
 * nonzero. They also cover listeners changing the list from inside a call, Stop cancelling a
 * waiting thread, Start replacing the running one, events waiting until a listener exists, and
 * failing controls. The last test checks which backend MakeKeyFilter chooses for demonstration and
 * real use.
 */
#include "app/device/hostroute/FilterMonitor.h"
#include "app/device/hostroute/KeyFilterFactory.h"
#include "app/device/hostroute/backends/EvdevFilterBackend.h"
#include "app/device/hostroute/backends/InMemoryFilterBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kw {
namespace {

using HidUsbFilter::FilterMonitor;

// A listener that records the events it sees and answers with a fixed value.
struct Recorder {
    // Stores the page as type, the code and pressed as 1 or 0, then wakes WaitFor. The answer it
    // returns decides whether later listeners still see the event: nonzero takes it.
    int OnKey(int type, int code, bool pressed) {
        std::lock_guard lock(mutex);
        events.push_back({type, code, pressed ? 1 : 0});
        changed.notify_all();
        return answer;
    }
    // A second member with the same signature, so the same object can be added as a distinct
    // listener.
    int Other(int, int, bool) { return 0; }

    // Waits at most five seconds, so a missing event fails the assertion instead of hanging the
    // run.
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return events.size() >= count; });
    }
    std::vector<std::array<int, 3>> Events() {
        std::lock_guard lock(mutex);
        return events;
    }

    int answer = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::array<int, 3>> events;
};

class FilterMonitorTest : public ::testing::Test {
protected:
    FilterMonitorTest() {
        auto backend = std::make_unique<InMemoryFilterBackend>();
        // The raw pointer stays usable after the monitor owns the backend; the tests inject events
        // and read calls through it.
        filter = backend.get();
        monitor = std::make_unique<FilterMonitor>(std::move(backend));
        monitor->Open();
    }

    InMemoryFilterBackend* filter = nullptr;
    std::unique_ptr<FilterMonitor> monitor;
};

// 300 codes go in but only 256 four-byte entries fit, 1024 bytes. Each entry is the code's low
// byte, its high byte, page 7 and flags 2. Entry 255 holds code 256 = 0x0100, so its bytes are 0,
// 1, 7, 2.
TEST_F(FilterMonitorTest, KeyListHoldsAtMost256EntriesOfFourBytes) {
    std::vector<int> codes;
    for (int i = 1; i <= 300; ++i)
        codes.push_back(i);
    const std::vector<uint8_t> list = FilterMonitor::BuildKeyList(codes);
    ASSERT_EQ(list.size(), 1024u);
    // Entry 0: code 1, page 7, flags 2; entry 255: code 256, low byte first.
    EXPECT_EQ((std::vector<uint8_t>(list.begin(), list.begin() + 4)), (std::vector<uint8_t>{1, 0, 7, 2}));
    EXPECT_EQ((std::vector<uint8_t>(list.end() - 4, list.end())), (std::vector<uint8_t>{0, 1, 7, 2}));

    // Reading the list back gives codes 1 to 256, and the backend's single Watch call receives
    // exactly those.
    EXPECT_EQ(FilterMonitor::KeysOfList(list), std::vector<int>(codes.begin(), codes.begin() + 256));

    ASSERT_TRUE(monitor->SetKeys(codes));
    const auto calls = filter->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, InMemoryFilterBackend::Verb::Watch);
    EXPECT_EQ(calls[0].keys, FilterMonitor::KeysOfList(list));
    EXPECT_EQ(filter->WatchedKeys().size(), 256u);
}

TEST_F(FilterMonitorTest, ShortListIsPaddedWithZeros) {
    const std::vector<uint8_t> list = FilterMonitor::BuildKeyList({4, 0xE1});
    ASSERT_EQ(list.size(), 1024u);
    // Code 0xE1 is the second entry and so starts at byte 4. Everything after the two entries,
    // from byte 8 on, is zero.
    EXPECT_EQ(list[4], 0xE1);
    EXPECT_TRUE(std::all_of(list.begin() + 8, list.end(), [](uint8_t b) { return b == 0; }));
}

// A cleared list reaches the backend as a Watch call with no keys, leaving nothing watched.
TEST_F(FilterMonitorTest, ClearKeysSends256Zeros) {
    ASSERT_TRUE(monitor->SetKeys({4}));
    ASSERT_TRUE(monitor->ClearKeys());
    const auto calls = filter->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].verb, InMemoryFilterBackend::Verb::Watch);
    EXPECT_TRUE(calls[1].keys.empty());
    EXPECT_TRUE(filter->WatchedKeys().empty());
}

// Same object and same member count once. a's OnKey twice, a's Other and b's OnKey make 3. With no
// member, cookies 1 and 1 count once and cookie 2 once more, making 5.
TEST_F(FilterMonitorTest, ListenersAreNotAddedTwice) {
    Recorder a, b;
    monitor->AddListener(&a, &Recorder::OnKey);
    monitor->AddListener(&a, &Recorder::OnKey);
    monitor->AddListener(&a, &Recorder::Other);
    monitor->AddListener(&b, &Recorder::OnKey);
    EXPECT_EQ(monitor->ListenerCount(), 3u);
    // Without a member function the cookie tells listeners apart.
    monitor->AddListener<Recorder>(&a, nullptr, 1);
    monitor->AddListener<Recorder>(&a, nullptr, 1);
    monitor->AddListener<Recorder>(&a, nullptr, 2);
    EXPECT_EQ(monitor->ListenerCount(), 5u);
}

// With first answering 0, the press of 4 goes on to second. Once first answers 1, the release of
// 0xE1 stops at first. Unwatched 5 reaches no listener and counts once as passed on.
TEST_F(FilterMonitorTest, EventsGoToListenersInOrderUntilOneTakesIt) {
    Recorder first, second;
    monitor->AddListener(&first, &Recorder::OnKey);
    monitor->AddListener(&second, &Recorder::OnKey);
    monitor->SetKeys({4, 0xE1});
    monitor->Start();

    filter->Inject(4, true);
    // Setting first's answer only after second has the press keeps that press from being taken by
    // first.
    ASSERT_TRUE(second.WaitFor(1));
    first.answer = 1;
    filter->Inject(0xE1, false);
    filter->Inject(5, true); // not watched: passed on
    ASSERT_TRUE(first.WaitFor(2));
    monitor->Stop();

    EXPECT_EQ(first.Events(), (std::vector<std::array<int, 3>>{{7, 4, 1}, {7, 0xE1, 0}}));
    EXPECT_EQ(second.Events(), (std::vector<std::array<int, 3>>{{7, 4, 1}}));
    EXPECT_EQ(filter->PassedOn(), 1);
}

// HandsOver removes itself and adds next from inside its own call, while the monitor is
// dispatching.
TEST_F(FilterMonitorTest, AListenerMayRemoveItselfAndAddAnotherWhileHandlingAnEvent) {
    Recorder next;
    struct HandsOver {
        int OnKey(int, int, bool) {
            ++calls;
            monitor->RemoveListener(this, &HandsOver::OnKey);
            monitor->AddListener(next, &Recorder::OnKey);
            return 0;
        }
        FilterMonitor* monitor;
        Recorder* next;
        std::atomic<int> calls{0};
    } first{monitor.get(), &next};
    monitor->AddListener(&first, &HandsOver::OnKey);
    monitor->SetKeys({4});
    monitor->Start();
    filter->Inject(4, true);
    filter->Inject(4, false);
    // Reaching next shows the remove and add made inside the listener returned and the thread went
    // on to the release.
    ASSERT_TRUE(next.WaitFor(1)) << "the listener thread is stuck in the first listener";
    monitor->Stop();
    EXPECT_EQ(first.calls.load(), 1);
    // The press went to the list as it was; the release to the list as the first listener left it.
    EXPECT_EQ(next.Events(), (std::vector<std::array<int, 3>>{{7, 4, 0}}));
    EXPECT_EQ(monitor->ListenerCount(), 1u);
}

TEST_F(FilterMonitorTest, StopWhileWaitingReturnsAtOnce) {
    Recorder listener;
    monitor->AddListener(&listener, &Recorder::OnKey);
    monitor->Start();
    // The pause lets the listener thread reach its wait on the backend before Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the thread is now waiting
    const auto start = std::chrono::steady_clock::now();
    monitor->Stop();
    // Without cancellation the wait would never end: the backend has no event to give.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(monitor->IsListening());
}

TEST_F(FilterMonitorTest, StartReplacesTheRunningListener) {
    Recorder listener;
    monitor->AddListener(&listener, &Recorder::OnKey);
    monitor->SetKeys({4});
    // A second Start replaces the first thread; the single press recorded once shows no second
    // thread delivers it again.
    monitor->Start();
    monitor->Start();
    filter->Inject(4, true);
    ASSERT_TRUE(listener.WaitFor(1));
    monitor->Stop();
    EXPECT_EQ(listener.Events().size(), 1u);
}

// With no listener, the injected press is not taken from the backend, and it waits there until a
// listener is added later.
TEST_F(FilterMonitorTest, WithoutListenersNoEventIsTaken) {
    monitor->SetKeys({4});
    monitor->Start();
    filter->Inject(4, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Recorder late;
    monitor->AddListener(&late, &Recorder::OnKey);
    // The event waited in the filter and reaches the first listener.
    ASSERT_TRUE(late.WaitFor(1));
    monitor->Stop();
}

TEST_F(FilterMonitorTest, FailingControlCallsAreReported) {
    // Every control call to the backend now fails, and each monitor call reports that as false.
    filter->SetControlFails(true);
    EXPECT_FALSE(monitor->SetKeys({4}));
    EXPECT_FALSE(monitor->ClearKeys());
    EXPECT_FALSE(monitor->SendControl(kFilterActivate));
    EXPECT_FALSE(monitor->SendControl(0x123456)) << "no such control code";
}

} // namespace
} // namespace kw

namespace kw {
namespace {

TEST(KeyFilterChoice, DemonstrationModeWatchesTheSimulatedKeyboard) {
    // In demonstration mode the backend and simulated point to the same in-memory object, so keys
    // set through the monitor can be read back. The real choice is an EvdevFilterBackend with no
    // simulated pointer.
    KeyFilterChoice simulated = MakeKeyFilter(true, {{0x1209, 0x0001}});
    ASSERT_NE(simulated.simulated, nullptr);
    EXPECT_EQ(simulated.backend.get(), simulated.simulated);
    HidUsbFilter::FilterMonitor monitor(std::move(simulated.backend));
    ASSERT_TRUE(monitor.Open());
    ASSERT_TRUE(monitor.SetKeys({4}));
    EXPECT_EQ(simulated.simulated->WatchedKeys(), (std::vector<int>{4}));

    const KeyFilterChoice real = MakeKeyFilter(false, {{0x1209, 0x0001}});
    EXPECT_EQ(real.simulated, nullptr);
    EXPECT_NE(dynamic_cast<EvdevFilterBackend*>(real.backend.get()), nullptr);
}

} // namespace
} // namespace kw
