#pragma once

// The music level of the keyboards that animate by themselves (device types 201 to 299): a thread
// polls the sound every poll interval and hands one sample per poll to a callback, which turns it
// into the keyboard's level report. The sample is word N - 10 of the N signed 16-bit words drained
// in the poll; a poll with no sound, a closed source, or fewer than 10 words gives no sample
// (level 0).

#include "app/lighting/music/AudioSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace kw {

class LevelReporter {
public:
    using Callback = std::function<void(std::optional<int16_t> sample)>;

    static constexpr int kDefaultInterval = 33; // ms
    // Which word before the end of a poll's sound is the sample.
    static constexpr size_t kSampleFromEnd = 10;

    // The source and the callback outlive the reporter; the callback runs on the reporter's thread.
    LevelReporter(AudioSource& source, Callback callback) : source_(source), callback_(std::move(callback)) {}
    ~LevelReporter() { Stop(); }
    LevelReporter(const LevelReporter&) = delete;
    LevelReporter& operator=(const LevelReporter&) = delete;

    // Whether keyboards of `deviceType` take level reports at all.
    static bool Serves(int deviceType);

    // Starts or stops the thread. Both may be called again; Stop joins.
    void Start();
    void Stop();
    bool Running() const { return thread_.joinable(); }
    // Runs exactly while a keyboard that takes level reports is connected.
    void Follow(bool connected, int deviceType);

    // The poll interval in ms, any time from any thread; 0 or less is ignored. Takes effect from the
    // next poll.
    void SetInterval(int milliseconds);
    int Interval() const { return interval_.load(); }

    // One poll of the thread without the callback: drains the source and picks the sample.
    std::optional<int16_t> Poll();
    // A sample in -1..1 as a signed 16-bit word, limited at both ends.
    static int16_t ToWord(float sample);

private:
    void Run();

    AudioSource& source_;
    Callback callback_;
    std::atomic<int> interval_{kDefaultInterval};
    std::mutex mutex_; // guards stop_ for the wait, and Start/Stop
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
    std::mutex runMutex_; // Start/Stop/Follow from different threads
};

} // namespace kw
