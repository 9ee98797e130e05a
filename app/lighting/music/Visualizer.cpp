/*
 * Runs the frame loop on a thread of its own. Run holds mutex_ while it waits and while it takes
 * pending settings, releases it to render, and takes it again to schedule the next deadline.
 * RenderFrame analyses the source, draws both layers, composes into the back picture and flips
 * front_ under pictureMutex_, which FrontCell also takes. Settings travel through pending_ under
 * mutex_ and reach settings_ only in TakeSettings.
 */
#include "app/lighting/music/Visualizer.h"

namespace kw {

Visualizer::Visualizer(AudioSource& source, std::chrono::microseconds period)
    : source_(source), period_(period) {
    // Copying the default settings into pending_ makes TakeSettings run its body, so the
    // analyzer's gain matches settings_ from the start.
    pending_ = settings_;
    TakeSettings();
    // Both pictures start black, like the layers of a silent background of type 0.
    pictures_[0]->fill(0);
    pictures_[1]->fill(0);
}

Visualizer::~Visualizer() {
    Stop();
}

void Visualizer::Start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        return;
    }
    // Resetting the flag lets a Start that follows a Stop run a new loop.
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
}

void Visualizer::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            return;
        }
        stopping_ = true;
    }
    // The notify comes after the lock is released. Both waits in Run test stopping_, so a sleeping
    // loop leaves at once and a rendering loop leaves after its frame.
    wake_.notify_all();
    thread_.join();
    // Leaves thread_ empty, so Running reports false and Start can create a new thread.
    thread_ = std::thread();
}

void Visualizer::SetEnabled(bool enabled) {
    {
        std::lock_guard lock(mutex_);
        enabled_ = enabled;
    }
    wake_.notify_all();
}

bool Visualizer::Enabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void Visualizer::SetSettings(const MusicSettings& settings) {
    std::lock_guard lock(mutex_);
    pending_ = settings;
    // With no thread running, no frame can race settings_, so the settings are taken now.
    if (!thread_.joinable()) {
        TakeSettings();
    }
}

// With mutex_ held.
void Visualizer::TakeSettings() {
    if (!pending_) {
        return;
    }
    settings_ = *pending_;
    pending_.reset();
    analyzer_.SetGain(settings_.gain);
}

uint32_t Visualizer::FrontCell(int row, int column) const {
    if (row < 0 || row >= MusicPicture::kRows || column < 0 || column >= MusicPicture::kColumns) {
        return 0;
    }
    std::lock_guard lock(pictureMutex_);
    return MusicPicture::Cell(*pictures_[front_], row, column);
}

void Visualizer::RenderFrame() {
    analyzer_.Analyse(source_);
    // Keeps the hue between 0 and 360: after 72 steps of 5 it reaches 360 and starts again at 0.
    if (hue_ >= 360.0f) {
        hue_ = 0.0f;
    } else if (hue_ < 0.0f) {
        hue_ = 360.0f;
    }
    MusicPicture::DrawLayer(*background_, settings_.backgroundType, settings_.backgroundBrightness, hue_);
    MusicPicture::DrawLayer(*foreground_, settings_.foregroundType, settings_.foregroundBrightness, hue_);
    // Only this thread changes front_: the back picture is not read by anyone while it is drawn.
    MusicPicture::Picture& back = *pictures_[front_ ^ 1];
    MusicPicture::Compose(back, *foreground_, *background_, analyzer_.Levels());
    {
        std::lock_guard lock(pictureMutex_);
        // Only the index flip is locked, so a reader in FrontCell sees either the old front or the
        // new one, never a picture still being drawn.
        front_ ^= 1;
    }
    hue_ += kHueStep;
    frames_.fetch_add(1);
}

void Visualizer::Run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    Clock::time_point deadline = Clock::now();
    while (!stopping_) {
        if (!enabled_) {
            // Sleeps until enabled or stopped. The deadline then restarts from the wake-up, so no
            // frames are owed for the idle time.
            wake_.wait(lock, [this] { return stopping_ || enabled_; });
            deadline = Clock::now();
            continue;
        }
        TakeSettings();
        // Rendering runs without mutex_, so SetEnabled, SetSettings and Stop never wait for a
        // whole frame to finish.
        lock.unlock();
        RenderFrame();
        lock.lock();
        // The next frame on its own deadline; after a stall the rate starts again from now
        // instead of catching up with a burst.
        deadline += period_;
        const Clock::time_point now = Clock::now();
        if (deadline < now) {
            deadline = now;
        }
        // Returns early when stopped or disabled; when the deadline passes, the loop goes on to
        // draw the next frame.
        wake_.wait_until(lock, deadline, [this] { return stopping_ || !enabled_; });
    }
}

} // namespace kw
