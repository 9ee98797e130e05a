#include "app/lighting/screen/ScreenSync.h"

namespace kw {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPeriod =
    std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / ScreenSync::kMaxCapturesPerSecond;
constexpr auto kSourceRetry = std::chrono::seconds(1);

} // namespace

ScreenSync::ScreenSync(ScreenColours& colours, const std::atomic<bool>& enabled, SourceMaker makeSource)
    : colours_(colours), enabled_(enabled), makeSource_(std::move(makeSource)) {}

ScreenSync::~ScreenSync() {
    Stop();
}

void ScreenSync::SetGrid(int columns, int rows) {
    columns_.store(columns);
    rows_.store(rows);
}

bool ScreenSync::Start() {
    std::lock_guard joinLock(joinMutex_);
    std::lock_guard lock(mutex_);
    if (running_) {
        return false;
    }
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void ScreenSync::Stop() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    changed_.notify_all();
    std::lock_guard joinLock(joinMutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool ScreenSync::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void ScreenSync::EnabledChanged() {
    // Taken so that a change between the thread's look at the flag and its wait is not missed.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

void ScreenSync::Loop() {
    std::unique_ptr<ScreenGridSource> source;
    std::unique_lock lock(mutex_);
    Clock::time_point deadline = Clock::now();
    bool paused = true;
    while (running_) {
        if (!enabled_.load()) {
            ++pauses_;
            changed_.wait(lock, [&] { return !running_ || enabled_.load(); });
            paused = true;
            continue;
        }
        if (paused) {
            deadline = Clock::now(); // the cadence starts with the first capture
            paused = false;
        }
        lock.unlock();
        if (!source) {
            source = makeSource_ ? makeSource_() : nullptr;
        }
        bool captured = false;
        if (source) {
            ScreenGrid grid{};
            captured = source->Capture(grid);
            if (captured) {
                colours_.Fill(grid, columns_.load(), rows_.load());
            }
        }
        ++(captured ? captures_ : failures_);
        lock.lock();
        // Absolute deadlines: at most 30 captures a second however long each took; after one that
        // overran, the next comes at once and the cadence starts from there.
        const Clock::time_point now = Clock::now();
        deadline = source ? std::max(deadline + kPeriod, now) : now + kSourceRetry;
        changed_.wait_until(lock, deadline, [&] { return !running_ || !enabled_.load(); });
    }
    lock.unlock();
    source.reset(); // closed on the thread that opened it
}

} // namespace kw
