#pragma once

// The music picture's thread: while enabled it draws a frame about every 15 ms (on fixed
// deadlines, so a slow frame does not stretch the rate) — analyse the sound, draw the two layers,
// compose the back picture and make it the front one; while disabled it waits without waking.
// Settings handed over from another thread are taken between two frames.
//
// Readers take colours of the front picture from any thread; a frame never draws into the
// picture they read.

#include "app/lighting/music/AudioSource.h"
#include "app/lighting/music/MusicAnalyzer.h"
#include "app/lighting/music/MusicPicture.h"
#include "app/lighting/music/MusicSettings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kw {

class Visualizer {
public:
    static constexpr std::chrono::microseconds kFramePeriod{15000};
    static constexpr float kHueStep = 5.0f;

    // `source` outlives the visualizer.
    explicit Visualizer(AudioSource& source, std::chrono::microseconds period = kFramePeriod);
    ~Visualizer();
    Visualizer(const Visualizer&) = delete;
    Visualizer& operator=(const Visualizer&) = delete;

    // Starts the thread (disabled until SetEnabled); a second Start does nothing.
    void Start();
    // Ends the thread after its current frame and waits for it.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    void SetEnabled(bool enabled);
    bool Enabled() const;
    // Taken before the next frame (at once while the thread is not running).
    void SetSettings(const MusicSettings& settings);

    // A cell of the front picture, any thread.
    uint32_t FrontCell(int row, int column) const;
    // Frames drawn since construction.
    uint64_t Frames() const { return frames_.load(); }

    // One frame on the caller's thread, for tests and measurements; only while the thread is not
    // running.
    void RenderFrame();
    MusicAnalyzer& Analyzer() { return analyzer_; }

private:
    void Run();
    void TakeSettings();

    AudioSource& source_;
    const std::chrono::microseconds period_;
    MusicAnalyzer analyzer_;
    // The thread's own: the settings in use, the hue angle and the two layers.
    MusicSettings settings_;
    float hue_ = 0.0f;
    std::unique_ptr<MusicPicture::Picture> foreground_ = std::make_unique<MusicPicture::Picture>();
    std::unique_ptr<MusicPicture::Picture> background_ = std::make_unique<MusicPicture::Picture>();

    // Front picture: pictures_[front_]; the other is drawn.
    mutable std::mutex pictureMutex_;
    std::unique_ptr<MusicPicture::Picture> pictures_[2] = {std::make_unique<MusicPicture::Picture>(),
                                                           std::make_unique<MusicPicture::Picture>()};
    int front_ = 0;
    std::atomic<uint64_t> frames_{0};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool enabled_ = false;
    bool stopping_ = false;
    std::optional<MusicSettings> pending_;
    std::thread thread_;
};

} // namespace kw
