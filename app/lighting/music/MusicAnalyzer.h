#pragma once

// The sound as 256 band levels (0 to 1), one analysis per picture frame:
//   the levels decay by 80 % of themselves; everything the source captured since the last frame is
//   mixed to mono, two frames to one sample (times 2 × gain), and shifted into a history of 256
//   samples, each kept twice (512 floats); the history, its first half windowed, goes through a
//   512-point real FFT; bins 0 to 127 are tilted towards the treble, and bins 0 to 63 give the
//   levels of four bands each (a band only rises here; it falls by the decay); then the levels are
//   smoothed across the bands and the output levels follow them.
// Fixed arrays only: a frame allocates nothing. Samples that are not finite count as silence.

#include "app/lighting/music/AudioSource.h"

#include <array>
#include <memory>
#include <span>

namespace kw {

class MusicAnalyzer {
public:
    static constexpr int kBands = 256;
    static constexpr int kHistory = 512; // floats: 256 samples, each twice
    static constexpr int kWindowLength = 256;

    enum class Window { None = 0, Hann = 1, Hamming = 2, Blackman = 3 };
    enum class Smoothing { Blocks = 0, Sliding = 1 };

    MusicAnalyzer();
    ~MusicAnalyzer();
    MusicAnalyzer(const MusicAnalyzer&) = delete;
    MusicAnalyzer& operator=(const MusicAnalyzer&) = delete;

    void SetGain(int gain) { gain_ = static_cast<float>(gain); }
    void SetWindow(Window window);
    void SetSmoothing(Smoothing mode, int width);
    void SetOutputSmoothing(float factor) { outputFactor_ = factor; }

    // One frame: decay, drain `source` (nothing read when it has no capture), analyse.
    void Analyse(AudioSource& source);
    // The same with the history as it is (the drain left out; `decay` false: the decay too).
    void AnalyseHistory(bool decay = true);
    // Mixes interleaved samples of `channels` channels into the history.
    void Take(std::span<const float> samples, int channels);

    const std::array<float, kBands>& Bands() const { return bands_; }
    const std::array<float, kBands>& Levels() const { return levels_; }
    // The 512-float history as the transform takes it, oldest first.
    const std::array<float, kHistory>& History();

    // The window of `window` over 256 samples (all ones for None).
    static std::array<float, kWindowLength> WindowTable(Window window);
    // The treble tilt of the 256 floats of bins 0 to 127.
    static std::array<float, kBands> TiltTable();
    // The unnormalised forward transform of 512 real values, packed as 256 (real, imaginary)
    // pairs: pair 0 holds the 0 Hz term and the half-rate term, pair k the bin k.
    void Transform(const std::array<float, kHistory>& input, std::array<float, kHistory>& packed);
    // Band smoothing in place.
    static void Smooth(std::array<float, kBands>& bands, Smoothing mode, int width);

private:
    // Levels below this count as 0.
    static constexpr float kSilent = 1e-6f;

    void Decay();
    void AddFrame(float mono);
    void Unroll();

    struct Fft;
    std::unique_ptr<Fft> fft_;
    AudioSource::Sink sink_;
    float gain_ = 270.0f;
    float decay_ = 0.8f;
    Window window_ = Window::Hann;
    Smoothing smoothing_ = Smoothing::Sliding;
    int smoothingWidth_ = 8;
    float outputFactor_ = 1.0f;
    // A frame waiting for its partner (the two make one sample).
    float pendingFrame_ = 0.0f;
    bool framePending_ = false;
    // The last 256 samples, a ring whose oldest sample is at `next_`.
    std::array<float, kHistory / 2> samples_{};
    int next_ = 0;
    std::array<float, kBands> bands_{};
    std::array<float, kBands> levels_{};
    std::array<float, kHistory> history_{};
    std::array<float, kHistory> work_{};
    std::array<float, kHistory> spectrum_{};
    std::array<float, kWindowLength> windowTable_{};
    std::array<float, kBands> tilt_ = TiltTable();
};

} // namespace kw
