#pragma once

// The screen thread: while the screen mode is applied (`enabled`, the lighting state's screen
// running flag) it captures the screen at most 30 times a second, on absolute deadlines, and fills
// the colours for the key grid. While the mode is not applied it waits, capturing nothing, until
// EnabledChanged() says the flag changed. A failed capture keeps the previous colours.
//
// The source is made on the thread by `makeSource` (an X connection belongs to the thread that uses
// it), when the first capture is due; when it cannot be made the thread tries again a second later.

#include "app/lighting/screen/ScreenColours.h"
#include "app/lighting/screen/ScreenGridSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kw {

class ScreenSync {
public:
    using SourceMaker = std::function<std::unique_ptr<ScreenGridSource>()>;
    static constexpr int kMaxCapturesPerSecond = 30;

    // `colours` and `enabled` outlive this.
    ScreenSync(ScreenColours& colours, const std::atomic<bool>& enabled, SourceMaker makeSource);
    ~ScreenSync();
    ScreenSync(const ScreenSync&) = delete;
    ScreenSync& operator=(const ScreenSync&) = delete;

    // The key grid the colours are filled for (any thread; the next capture uses it).
    void SetGrid(int columns, int rows);
    // Starts the thread; false when it runs already.
    bool Start();
    // Ends the thread after a capture in progress and waits for it; safe to call more than once.
    void Stop();
    bool Running() const;
    // Any thread, after `enabled` changed.
    void EnabledChanged();

    // Captures that filled the colours, and captures that failed.
    int Captures() const { return captures_.load(); }
    int Failures() const { return failures_.load(); }
    // Times the thread began to wait because the mode is not applied (after its last capture).
    int Pauses() const { return pauses_.load(); }

private:
    void Loop();

    ScreenColours& colours_;
    const std::atomic<bool>& enabled_;
    SourceMaker makeSource_;
    std::atomic<int> columns_{0};
    std::atomic<int> rows_{0};
    std::atomic<int> captures_{0};
    std::atomic<int> failures_{0};
    std::atomic<int> pauses_{0};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;
    std::mutex joinMutex_; // held while the thread is started or joined (taken before mutex_)
    std::thread thread_;
};

} // namespace kw
