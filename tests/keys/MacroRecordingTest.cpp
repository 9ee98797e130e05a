// Recording a macro from injected keys: order, delays, ignored keys and what a stop adds.

#include "app/keys/MacroRecording.h"
#include "app/keys/KeyLayoutNames.h"
#include "app/keys/MemoryKeyCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Names every key "key" plus its code, so the layout never leaves a key unnamed; the Shift test
// below still expects "Shift", so fixed names win over this mapping.
class LetterNames : public KeyLayoutNames {
public:
    std::wstring KeyName(int evdevCode) const override { return L"key" + std::to_wstring(evdevCode); }
};

// The shapes show 'A' and 'B' stored as 65 and 66, and generic Shift 16 stored as left Shift 160;
// 175 and 179 are the volume and media keys that are never recorded.
constexpr int kA = 'A', kB = 'B', kShift = 16, kLeftShift = 160, kVolumeUp = 175, kMediaPlay = 179;

// atMicros is the capture timestamp in microseconds; only differences between keys, and between
// the last key and the stop, become delays.
struct Key {
    int vk;
    bool press;
    long long atMicros;
};

// Records `keys` through a memory capture and returns the events with what a stop at `stopAt` adds.
std::vector<MacroItem> Record(const std::vector<Key>& keys, int delayType, int fixedDelay, long long stopAt) {
    // One naming object shared by every call; the recording is given its address.
    static const LetterNames names;
    MacroRecording recording(&names);
    MemoryKeyCapture capture;
    std::vector<MacroItem> events;
    // The recording starts before the capture, so the first injected key already meets an active
    // recording.
    recording.Start(delayType, fixedDelay);
    EXPECT_TRUE(capture.Start([&](const CapturedKey& key) {
        // OnKey returns no step for keys that are not recorded; Apply fills in the previous
        // event's delay and appends the new event.
        if (auto step = recording.OnKey(key)) {
            MacroRecording::Apply(*step, events);
        }
    }));
    for (const Key& key : keys) {
        EXPECT_TRUE(capture.Inject(key.vk, key.press, microseconds(key.atMicros)));
    }
    // The capture stops before the recording, so no key can arrive after the closing steps Stop
    // returns.
    capture.Stop();
    // With keys still down, Stop sets the last event's delay to the stop time and appends their
    // releases; with nothing down it adds nothing and the last delay stays 0.
    for (const RecordStep& step : recording.Stop(microseconds(stopAt))) {
        MacroRecording::Apply(step, events);
    }
    EXPECT_FALSE(recording.Active());
    return events;
}

// "type:vk:delay" per event.
std::vector<std::string> Shape(const std::vector<MacroItem>& events) {
    std::vector<std::string> shape;
    for (const MacroItem& item : events) {
        shape.push_back(std::to_string(item.type) + ":" + std::to_string(item.value) + ":" +
                        std::to_string(item.delay_time));
    }
    return shape;
}

// Type 1 keeps measured milliseconds, truncated: 120.4 gives 120, 300.6 minus 120.4 gives 180, 390
// minus 300.6 gives 89. Type 2 stores 0 everywhere; type 3 stores the fixed 250 on every event but
// the last.
TEST(MacroRecording, OrderAndDelaysByDelayType) {
    // a down at 0, a up at 120.4 ms, b down at 300.6 ms, b up at 390 ms.
    const std::vector<Key> ab = {
        {kA, true, 1'000'000}, {kA, false, 1'120'400}, {kB, true, 1'300'600}, {kB, false, 1'390'000}};
    const struct {
        int delayType;
        int fixed;
        std::vector<std::string> shape;
    } cases[] = {
        {1, 10, {"2:65:120", "3:65:180", "2:66:89", "3:66:0"}},
        {2, 10, {"2:65:0", "3:65:0", "2:66:0", "3:66:0"}},
        {3, 250, {"2:65:250", "3:65:250", "2:66:250", "3:66:0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shape(Record(ab, c.delayType, c.fixed, 2'000'000)), c.shape)
            << "delay type " << c.delayType;
    }
}

// Each case stops at 30 ms with nothing held, so the last event always keeps delay 0. Repeated
// presses of A do not reset its press time (1000 ms to the release); skipped keys leave A's delay
// at 10 ms.
TEST(MacroRecording, KeysThatAreNotRecorded) {
    const struct {
        const char* what;
        std::vector<Key> keys;
        std::vector<std::string> shape;
    } cases[] = {
        {"auto-repeats of a held key",
         {{kA, true, 0}, {kA, true, 500'000}, {kA, true, 530'000}, {kA, false, 1'000'000}},
         {"2:65:1000", "3:65:0"}},
        {"volume and media keys",
         {{kVolumeUp, true, 0}, {kMediaPlay, true, 5'000}, {kA, true, 10'000}, {kA, false, 20'000}},
         {"2:65:10", "3:65:0"}},
        {"a release of a key pressed before the start",
         {{kB, false, 0}, {kA, true, 10'000}, {kA, false, 20'000}},
         {"2:65:10", "3:65:0"}},
        {"no key at all", {{0, true, 0}, {300, true, 10}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shape(Record(c.keys, 1, 10, 30'000)), c.shape) << c.what;
    }
}

// The press of generic Shift and the release of left Shift are both stored as 160, so they pair
// up, 1 ms apart.
TEST(MacroRecording, GenericModifiersAreStoredAsTheLeftOnes) {
    const auto events = Record({{kShift, true, 0}, {kLeftShift, false, 1'000}}, 1, 10, 2'000);
    EXPECT_EQ(Shape(events), (std::vector<std::string>{"2:160:1", "3:160:0"}));
    EXPECT_EQ(events[0].desc, L"Shift");
}

// 45 s is cut to 31000 ms, while 30999 ms passes unchanged.
TEST(MacroRecording, LongPausesAreCappedAnd31SecondsIsKept) {
    EXPECT_EQ(Shape(Record({{kA, true, 0}, {kA, false, 45'000'000}}, 1, 10, 45'000'001)),
              (std::vector<std::string>{"2:65:31000", "3:65:0"}));
    EXPECT_EQ(Shape(Record({{kA, true, 0}, {kA, false, 30'999'000}}, 1, 10, 31'000'000)),
              (std::vector<std::string>{"2:65:30999", "3:65:0"}));
}

TEST(MacroRecording, StopReleasesHeldKeysInPressOrder) {
    // Shift and a still down when the recording stops 200 ms after the last event.
    const auto events = Record({{kShift, true, 0}, {kA, true, 50'000}}, 1, 10, 250'000);
    // The stop at 250 ms gives A's press a delay of 250 minus 50, that is 200.
    EXPECT_EQ(Shape(events), (std::vector<std::string>{"2:160:50", "2:65:200", "3:160:0", "3:65:0"}));
    // Nothing held: a stop adds nothing.
    EXPECT_TRUE(Shape(Record({{kA, true, 0}, {kA, false, 10'000}}, 1, 10, 90'000)).size() == 2);
}

TEST(MacroRecording, RecordingAppendsToTheEventsAlreadyThere) {
    static const LetterNames names;
    MacroRecording recording(&names);
    // One event already present, standing for a macro being extended.
    std::vector<MacroItem> events(1);
    events[0].type = 2;
    events[0].value = kB;
    events[0].delay_time = 7;
    recording.Start(1, 10);
    // The first recorded key has no event of this recording before it: the old delay stays.
    MacroRecording::Apply(*recording.OnKey({kA, true, microseconds(0)}), events);
    MacroRecording::Apply(*recording.OnKey({kA, false, microseconds(40'000)}), events);
    EXPECT_EQ(Shape(events), (std::vector<std::string>{"2:66:7", "2:65:40", "3:65:0"}));
    recording.Stop(microseconds(50'000));
    EXPECT_FALSE(recording.OnKey({kA, true, microseconds(60'000)}).has_value())
        << "not recording after a stop";
}

// Inject reports false before Start and after Stop, so only the key in between is delivered.
TEST(MemoryKeyCapture, KeysReachOnlyARunningCaptureAndUnavailableCaptureSaysWhy) {
    MemoryKeyCapture capture;
    int delivered = 0;
    EXPECT_FALSE(capture.Inject(kA, true, microseconds(0)));
    ASSERT_TRUE(capture.Start([&](const CapturedKey&) { ++delivered; }));
    EXPECT_TRUE(capture.Inject(kA, true, microseconds(0)));
    capture.Stop();
    EXPECT_FALSE(capture.Inject(kA, false, microseconds(1)));
    EXPECT_EQ(delivered, 1);

    // A capture built with false cannot start and gives a reason.
    MemoryKeyCapture none(false);
    EXPECT_FALSE(none.Start([](const CapturedKey&) {}));
    EXPECT_FALSE(none.Failure().empty());
    EXPECT_FALSE(none.Running());
}

// Without a keyboard mapping (a Wayland session without an X server) keys are named by their
// printed text; fixed names stay.
TEST(MacroRecording, KeysTheMappingCannotNameGetTheirPrintedText) {
    struct NoNames : KeyLayoutNames {
        std::wstring KeyName(int) const override { return L""; }
    } none;
    MacroRecording recording(&none);
    // Delay type 2 with every key at time 0: only the names matter here.
    recording.Start(2, 0);
    std::vector<std::wstring> names;
    for (const int vk : {kA, int('1'), kShift, 112 /* F1 */}) {
        const auto step = recording.OnKey({vk, true, microseconds(0)});
        ASSERT_TRUE(step.has_value()) << vk;
        names.push_back(step->event.desc);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"1", L"Shift", L"F1"}));
}

} // namespace
} // namespace kw
