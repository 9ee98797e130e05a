// Recording through the key filter: while it holds the keyboard every key goes to the recording
// alone with the filter's time stamps, the listeners and the system see none of them, and the
// choice between the filter, the X server and nothing.

#include "app/keys/FilterKeyCapture.h"
#include "app/device/hostroute/FilterMonitor.h"
#include "app/device/hostroute/backends/InMemoryFilterBackend.h"
#include "app/keys/KeyLayoutNames.h"
#include "app/keys/MacroRecording.h"
#include "app/keys/MemoryKeyCapture.h"
#include "app/keys/SessionKeyCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace kw {
namespace {

using HidUsbFilter::FilterMonitor;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Key codes (keyboard usages) and the virtual keys they record as.
constexpr int kCodeA = 4, kCodeB = 5, kCodeLeftShift = 225, kCodeVolumeUp = 234;
// Feeds key events through an InMemoryFilterBackend inside a FilterMonitor and records them with
// FilterKeyCapture and MacroRecording. It checks the recorded press and release items, what the
// listener and the system received, and whether the backend was watching all keys. The fixture
// starts the monitor with a listener on A. Start begins a recording and a capture whose callback
// turns each captured key into a recording step under a mutex; Type injects timed keys and waits
// for them; Stop ends the capture and then the recording. The SessionKeyCapture tests check which
// source is chosen and started: the filter, the X server or none.
constexpr int kVkA = 'A', kVkB = 'B', kVkLeftShift = 160;

// Names each key "key" plus its code, so recorded names need no keyboard layout.
class CodeNames : public KeyLayoutNames {
public:
    std::wstring KeyName(int evdevCode) const override { return L"key" + std::to_wstring(evdevCode); }
};

// A listener of the filter as the key handler is: it takes every key it sees.
struct Listener {
    // Returns 1 to take the key; the lock guards `codes` against the test thread reading it in
    // WaitFor.
    int OnKey(int, int code, bool) {
        std::lock_guard lock(mutex);
        codes.push_back(code);
        changed.notify_all();
        return 1;
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        // Gives up after five seconds and returns false, so a key that never arrives fails the
        // test instead of hanging it.
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return codes.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> codes;
};

class FilterRecording : public ::testing::Test {
protected:
    // Keeps a raw pointer to the backend after the monitor takes ownership; the backend starts out
    // holding the keyboard so a capture can start.
    static std::unique_ptr<KeyFilterBackend> MakeBackend(InMemoryFilterBackend** made) {
        auto owned = std::make_unique<InMemoryFilterBackend>();
        *made = owned.get();
        owned->SetHoldsKeyboard(true);
        return owned;
    }
    void SetUp() override {
        ASSERT_TRUE(monitor.Open());
        // The key handler watches A only.
        monitor.AddListener(&listener, &Listener::OnKey);
        // Only A is in the key list; every other key normally passes on to the system.
        ASSERT_TRUE(monitor.SetKeys({kCodeA}));
        monitor.Start();
    }
    void TearDown() override { monitor.Stop(); }

    // The recording is started before the capture, so the first captured key already has a
    // recording to go to.
    void Start(int delayType, int fixedDelay) {
        recording.Start(delayType, fixedDelay);
        ASSERT_TRUE(capture.Start([this](const CapturedKey& key) {
            std::lock_guard lock(mutex);
            // A key may give no step, as volume up does below; `seen` still counts it.
            if (auto step = recording.OnKey(key)) {
                MacroRecording::Apply(*step, events);
            }
            ++seen;
            changed.notify_all();
        }));
    }
    // Types `keys` (code, press, milliseconds) and waits until the capture has had `captured`.
    void Type(const std::vector<std::tuple<int, bool, int>>& keys, int captured) {
        for (const auto& [code, press, at] : keys) {
            // Each key carries the time stamp the backend reports, and recorded delays come from
            // these stamps.
            backend->Inject(code, press, milliseconds(at));
        }
        std::unique_lock lock(mutex);
        // Waits for the number of keys captured, which need not equal the number injected.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return seen >= captured; }));
    }
    std::vector<std::string> Stop(int atMs) {
        // The capture is stopped first so that no key can arrive while the recording adds releases
        // for held keys.
        capture.Stop();
        std::lock_guard lock(mutex);
        for (const RecordStep& step : recording.Stop(milliseconds(atMs))) {
            MacroRecording::Apply(step, events);
        }
        // Each item is written as "type:value:delay"; in the results, 2 is a press and 3 a release
        // of the recorded virtual key.
        std::vector<std::string> shape;
        for (const MacroItem& item : events) {
            shape.push_back(std::to_string(item.type) + ":" + std::to_string(item.value) + ":" +
                            std::to_string(item.delay_time));
        }
        return shape;
    }

    // Declared before `monitor`, so its nullptr initializer runs first and MakeBackend's
    // assignment survives.
    InMemoryFilterBackend* backend = nullptr;
    FilterMonitor monitor{MakeBackend(&backend)};
    Listener listener;
    FilterKeyCapture capture{monitor};
    CodeNames names;
    MacroRecording recording{&names};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<MacroItem> events;
    int seen = 0;
};

TEST_F(FilterRecording, EveryKeyGoesToTheRecordingInOrderWithTheFiltersTimes) {
    Start(1, 10);
    EXPECT_TRUE(backend->WatchingAll());
    // The count of keys passed on is taken as a baseline once all keys are watched.
    const int passedBefore = backend->PassedOn();
    // B is not in the key list, A is the handler's: both are recorded, neither reaches anyone else.
    Type({{kCodeA, true, 1000},
          {kCodeA, false, 1080},
          {kCodeLeftShift, true, 1200},
          {kCodeB, true, 1250},
          {kCodeB, false, 1300},
          {kCodeVolumeUp, true, 1310},
          {kCodeVolumeUp, false, 1320}},
         5);
    // Each delay is the gap to the next recorded item. The A press at 1000 to its release at 1080
    // gives 80, and that release to Shift at 1200 gives 120. B's release at 1300 to the stop at
    // 2000 gives 700, and Shift, still held, is released at the stop with 0. Volume up records
    // nothing.
    EXPECT_EQ(Stop(2000), (std::vector<std::string>{"2:65:80", "3:65:120", "2:160:50", "2:66:50", "3:66:700",
                                                    "3:160:0"}));
    // None of the seven keys reached the system or the listener.
    EXPECT_EQ(backend->PassedOn(), passedBefore);
    {
        std::lock_guard lock(listener.mutex);
        EXPECT_TRUE(listener.codes.empty());
    }
    EXPECT_FALSE(backend->WatchingAll());

    // After the stop the key list applies again: A goes to its handler, B to the system.
    backend->Inject(kCodeB, true);
    backend->Inject(kCodeA, true);
    ASSERT_TRUE(listener.WaitFor(1));
    EXPECT_EQ(listener.codes, std::vector<int>{kCodeA});
    // Only B passed on, one more than the baseline.
    EXPECT_EQ(backend->PassedOn(), passedBefore + 1);
}

TEST_F(FilterRecording, DelayTypesApplyToFilterKeysAsToAnyOther) {
    const struct {
        int delayType;
        std::vector<std::string> expected;
    } cases[] = {
        {2, {"2:65:0", "3:65:0", "2:66:0", "3:66:0"}},
        {3, {"2:65:25", "3:65:25", "2:66:25", "3:66:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delayType);
        {
            // Reset under the lock, since the capture callback writes both.
            std::lock_guard lock(mutex);
            events.clear();
            seen = 0;
        }
        Start(c.delayType, 25);
        Type({{kCodeA, true, 10}, {kCodeA, false, 20}, {kCodeB, true, 5000}, {kCodeB, false, 5001}}, 4);
        EXPECT_EQ(Stop(6000), c.expected);
    }
}

TEST_F(FilterRecording, KeysHeldAtTheStopGetTheirReleasesInPressOrder) {
    Start(1, 10);
    Type({{kCodeLeftShift, true, 100}, {kCodeB, true, 150}, {kCodeA, true, 160}, {kCodeB, false, 170}}, 4);
    // Shift at 100 to B at 150 gives 50, then 10 and 10, and B's release at 170 to the stop at 400
    // gives 230. Shift and A, still held, are released at the stop in the order they were pressed,
    // Shift first.
    EXPECT_EQ(Stop(400),
              (std::vector<std::string>{"2:160:50", "2:66:10", "2:65:10", "3:66:230", "3:160:0", "3:65:0"}));
}

TEST_F(FilterRecording, AFilterThatHoldsNoKeyboardCannotRecord) {
    backend->SetHoldsKeyboard(false);
    // Without a held keyboard the capture is unavailable and Start reports NoSource; a failing
    // backend control is reported as Refused instead.
    EXPECT_FALSE(capture.Available());
    EXPECT_FALSE(capture.Start([](const CapturedKey&) {}));
    EXPECT_EQ(capture.FailureKind(), CaptureFailure::NoSource);
    EXPECT_FALSE(backend->WatchingAll());

    // Nor one that cannot report all keys.
    backend->SetHoldsKeyboard(true);
    backend->SetControlFails(true);
    EXPECT_FALSE(capture.Start([](const CapturedKey&) {}));
    EXPECT_EQ(capture.FailureKind(), CaptureFailure::Refused);
    EXPECT_FALSE(capture.Running());
    EXPECT_FALSE(monitor.WatchingAll());
}

TEST(SessionKeyCaptureChoice, FilterFirstThenXThenNothing) {
    const struct {
        bool filterHolds;
        SessionEnvironment environment;
        SessionKeyCapture::Source expected;
    } cases[] = {
        {true, {":0", "", "x11"}, SessionKeyCapture::Source::Filter},
        {true, {"", "wayland-0", "wayland"}, SessionKeyCapture::Source::Filter},
        {false, {":0", "", "x11"}, SessionKeyCapture::Source::X},
        {false, {":0", "wayland-0", "wayland"}, SessionKeyCapture::Source::X}, // Xwayland
        {false, {"", "wayland-0", "wayland"}, SessionKeyCapture::Source::None},
        {false, {"", "", "wayland"}, SessionKeyCapture::Source::None},
        {false, {"", "", "tty"}, SessionKeyCapture::Source::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SessionKeyCapture::Choose(c.filterHolds, c.environment), c.expected)
            << c.filterHolds << " '" << c.environment.display << "' '" << c.environment.waylandDisplay << "'";
    }
}

TEST(SessionKeyCaptureChoice, StartTakesTheFilterWhileItHoldsTheKeyboardElseTheXServer) {
    auto owned = std::make_unique<InMemoryFilterBackend>();
    InMemoryFilterBackend* backend = owned.get();
    FilterMonitor monitor(std::move(owned));
    ASSERT_TRUE(monitor.Open());
    FilterKeyCapture filter(monitor);
    MemoryKeyCapture x;
    SessionKeyCapture session(&filter, x, {":0", "", "x11"});

    backend->SetHoldsKeyboard(true);
    ASSERT_TRUE(session.Start([](const CapturedKey&) {}));
    EXPECT_EQ(session.Active(), SessionKeyCapture::Source::Filter);
    EXPECT_TRUE(filter.Running());
    EXPECT_FALSE(x.Running());
    // A second Start while one is running fails.
    EXPECT_FALSE(session.Start([](const CapturedKey&) {})); // one at a time
    session.Stop();
    EXPECT_FALSE(filter.Running());
    // Stopping the session ends the filter's watch of all keys.
    EXPECT_FALSE(backend->WatchingAll());

    backend->SetHoldsKeyboard(false);
    ASSERT_TRUE(session.Start([](const CapturedKey&) {}));
    EXPECT_EQ(session.Active(), SessionKeyCapture::Source::X);
    EXPECT_TRUE(x.Running());
    session.Stop();
    EXPECT_FALSE(x.Running());

    // An X server that refuses its keyboard is a refusal, not a missing source.
    x.SetAvailable(false);
    // The failure is Refused because an X source was chosen but would not start.
    EXPECT_FALSE(session.Start([](const CapturedKey&) {}));
    EXPECT_EQ(session.FailureKind(), CaptureFailure::Refused);
    monitor.Stop();
}

TEST(SessionKeyCaptureChoice, WaylandWithoutXAndWithoutAHeldKeyboardHasNoSource) {
    MemoryKeyCapture x;
    const struct { bool withFilter; } cases[] = {{false}, {true}};
    // The same MemoryKeyCapture serves both rounds and is never started in either.
    for (const auto& c : cases) {
        FilterMonitor monitor(std::make_unique<InMemoryFilterBackend>()); // holds no keyboard
        ASSERT_TRUE(monitor.Open());
        FilterKeyCapture filter(monitor);
        // Whether there is no filter or one that holds no keyboard, with no X display nothing is
        // chosen.
        SessionKeyCapture session(c.withFilter ? &filter : nullptr, x, {"", "wayland-0", "wayland"});
        EXPECT_EQ(session.Chosen(), SessionKeyCapture::Source::None);
        EXPECT_FALSE(session.Start([](const CapturedKey&) {}));
        EXPECT_EQ(session.FailureKind(), CaptureFailure::NoSource);
        EXPECT_FALSE(x.Running()); // the X capture was not even tried
        EXPECT_FALSE(session.Running());
    }
}

} // namespace
} // namespace kw
