#include "app/lighting/music/LevelReporter.h"

#include "app/device/link/CommandFrames.h"

#include <array>
#include <cmath>
#include <sys/prctl.h>

namespace kw {

namespace {

// The reporter's wake-ups may come this late at most (ns); the default slack of 50 µs is also the
// kernel's, but a thread may inherit a larger one.
constexpr unsigned long kTimerSlack = 50'000;

} // namespace

bool LevelReporter::Serves(int deviceType) {
    return IsFamilyB(deviceType);
}

int16_t LevelReporter::ToWord(float sample) {
    if (std::isnan(sample)) {
        return 0;
    }
    const float scaled = std::round(sample * 32768.0f);
    if (scaled >= 32767.0f) {
        return 32767;
    }
    if (scaled <= -32768.0f) {
        return -32768;
    }
    return static_cast<int16_t>(scaled);
}

std::optional<int16_t> LevelReporter::Poll() {
    // The last kSampleFromEnd words drained, as a ring; its oldest word is word N - 10.
    std::array<int16_t, kSampleFromEnd> tail{};
    size_t count = 0;
    const bool open = source_.Drain([&](std::span<const float> samples, int) {
        for (const float sample : samples) {
            tail[count % kSampleFromEnd] = ToWord(sample);
            ++count;
        }
    });
    if (!open || count < kSampleFromEnd) {
        return std::nullopt;
    }
    return tail[count % kSampleFromEnd];
}

void LevelReporter::SetInterval(int milliseconds) {
    if (milliseconds > 0) {
        interval_.store(milliseconds);
    }
}

void LevelReporter::Start() {
    std::lock_guard run(runMutex_);
    if (thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void LevelReporter::Stop() {
    std::lock_guard run(runMutex_);
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void LevelReporter::Follow(bool connected, int deviceType) {
    if (connected && Serves(deviceType)) {
        Start();
    } else {
        Stop();
    }
}

void LevelReporter::Run() {
    prctl(PR_SET_TIMERSLACK, kTimerSlack, 0, 0, 0);
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now();
    for (;;) {
        const std::optional<int16_t> sample = Poll();
        if (callback_) {
            callback_(sample);
        }
        // Absolute deadlines keep the polls on the interval however long a poll took; after a
        // stall (longer than one interval) the next poll is one interval from now instead of a
        // burst of catching up.
        const auto interval = std::chrono::milliseconds(interval_.load());
        deadline += interval;
        const Clock::time_point now = Clock::now();
        if (deadline + interval < now) {
            deadline = now + interval;
        }
        std::unique_lock lock(mutex_);
        if (wake_.wait_until(lock, deadline, [this] { return stop_; })) {
            return;
        }
    }
}

} // namespace kw
