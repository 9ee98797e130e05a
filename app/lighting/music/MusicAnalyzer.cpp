/*
 * Turns captured sound into per-band levels. Drained samples pass through sink_ to Take, which
 * averages each frame's channels to mono; AddFrame averages pairs of those into the ring samples_,
 * and Unroll lays the ring out oldest first into history_, writing each sample twice.
 * AnalyseHistory windows that history, transforms it with kiss_fftr, tilts it and reduces it to
 * band peaks that Decay lowers over time, then smooths them and eases levels_ toward them. Analyse
 * is the usual entry: decay, drain, then analyse.
 */
#include "app/lighting/music/MusicAnalyzer.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kw {

struct MusicAnalyzer::Fft {
    // A forward real transform of kHistory points; the config is owned here and freed once, which
    // is why copying is deleted.
    Fft() : config(kiss_fftr_alloc(kHistory, 0, nullptr, nullptr)) {}
    ~Fft() { kiss_fftr_free(config); }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    kiss_fftr_cfg config;
    std::array<kiss_fft_cpx, kHistory / 2 + 1> bins{};
};

MusicAnalyzer::MusicAnalyzer() : fft_(std::make_unique<Fft>()) {
    windowTable_ = WindowTable(window_);
    sink_ = [this](std::span<const float> samples, int channels) { Take(samples, channels); };
}

MusicAnalyzer::~MusicAnalyzer() = default;

void MusicAnalyzer::SetWindow(Window window) {
    window_ = window;
    windowTable_ = WindowTable(window);
}

void MusicAnalyzer::SetSmoothing(Smoothing mode, int width) {
    smoothing_ = mode;
    // Wider than a quarter of the bands the two ends would overlap.
    smoothingWidth_ = std::clamp(width, 0, kBands / 4);
}

std::array<float, MusicAnalyzer::kWindowLength> MusicAnalyzer::WindowTable(Window window) {
    std::array<float, kWindowLength> table{};
    for (int k = 0; k < kWindowLength; ++k) {
        // Dividing by the length rather than the length minus 1 makes the windows periodic: Hann
        // is 0 at k = 0 and 1 at k = kWindowLength / 2.
        const double a = 2.0 * std::numbers::pi * k / kWindowLength;
        switch (window) {
        case Window::Hann:
            table[k] = static_cast<float>(0.5 * (1.0 - std::cos(a)));
            break;
        case Window::Hamming:
            table[k] = static_cast<float>(0.54 - 0.46 * std::cos(a));
            break;
        case Window::Blackman:
            table[k] = static_cast<float>(0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a));
            break;
        default:
            table[k] = 1.0f;
            break;
        }
    }
    return table;
}

std::array<float, MusicAnalyzer::kBands> MusicAnalyzer::TiltTable() {
    std::array<float, kBands> table{};
    for (int k = 0; k < kBands; ++k) {
        // Rises linearly from 0.04 at band 0; the middle band, k = kBands / 2, gets 0.29.
        table[k] = 0.04f + 0.5f * static_cast<float>(k) / kBands;
    }
    return table;
}

void MusicAnalyzer::Take(std::span<const float> samples, int channels) {
    if (channels <= 0) {
        return;
    }
    const size_t width = static_cast<size_t>(channels);
    // Whole frames only: a torn last frame is left out rather than read past.
    const size_t frames = samples.size() / width;
    for (size_t frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (size_t c = 0; c < width; ++c) {
            const float sample = samples[frame * width + c];
            // A non-finite sample counts as 0 but still counts in the divisor: stereo 0.5 and NaN
            // give 0.25.
            sum += std::isfinite(sample) ? sample : 0.0f;
        }
        AddFrame(sum / static_cast<float>(channels));
    }
}

void MusicAnalyzer::AddFrame(float mono) {
    // The pending frame survives between calls, so a pair may straddle two pieces of a drain.
    if (!framePending_) {
        pendingFrame_ = mono;
        framePending_ = true;
        return;
    }
    framePending_ = false;
    // The mean of the two frames, times 2 × gain.
    float sample = (pendingFrame_ + mono) * 0.5f * 2.0f * gain_;
    if (!std::isfinite(sample)) {
        sample = 0.0f;
    }
    samples_[next_] = sample;
    next_ = (next_ + 1) % static_cast<int>(samples_.size());
}

void MusicAnalyzer::Unroll() {
    const int count = static_cast<int>(samples_.size());
    for (int i = 0; i < count; ++i) {
        const float sample = samples_[(next_ + i) % count];
        history_[2 * i] = sample;
        history_[2 * i + 1] = sample;
    }
}

const std::array<float, MusicAnalyzer::kHistory>& MusicAnalyzer::History() {
    Unroll();
    return history_;
}

void MusicAnalyzer::Transform(const std::array<float, kHistory>& input, std::array<float, kHistory>& packed) {
    kiss_fftr(fft_->config, input.data(), fft_->bins.data());
    // The transform gives bins 0 to 256, of which 0 and 256 are real; the packed form keeps the
    // half-rate term in the place of bin 0's imaginary part.
    packed[0] = fft_->bins[0].r;
    packed[1] = fft_->bins[kHistory / 2].r;
    for (int k = 1; k < kHistory / 2; ++k) {
        packed[2 * k] = fft_->bins[k].r;
        packed[2 * k + 1] = fft_->bins[k].i;
    }
}

void MusicAnalyzer::Smooth(std::array<float, kBands>& bands, Smoothing mode, int width) {
    if (width <= 0 || width > kBands / 4) {
        return;
    }
    auto mean = [&bands](int first, int last) {
        float sum = 0.0f;
        for (int i = first; i <= last; ++i) {
            sum += bands[i];
        }
        return sum / static_cast<float>(last - first + 1);
    };
    if (mode == Smoothing::Blocks) {
        auto fill = [&bands](int first, int count, float value) {
            std::fill_n(bands.begin() + first, count, value);
        };
        fill(0, width, mean(0, width - 1));
        fill(kBands - width, width, mean(kBands - width, kBands - 1));
        for (int start = 0; start < kBands - width; start += width) {
            fill(start, width, mean(start, start + width - 1));
        }
        return;
    }
    // The ends over a growing reach, then a sliding mean of 2w + 1 bands, in place.
    for (int i = 0; i < width; ++i) {
        // In place, so each end band's mean takes in the end bands already replaced: with width 2,
        // band 0 is the mean of bands 0 to 2, and band 1 the mean of bands 0 to 3 including the
        // new band 0.
        bands[i] = mean(0, i + width);
        bands[kBands - 1 - i] = mean(kBands - 1 - (i + width), kBands - 1);
    }
    for (int i = width; i < kBands - width; ++i) {
        // Left neighbours are already smoothed and right ones are not: with width 1, band i
        // becomes the mean of the new band i - 1 and the old bands i and i + 1.
        float sum = bands[i];
        for (int j = 1; j <= width; ++j) {
            sum += bands[i - j] + bands[i + j];
        }
        bands[i] = sum / static_cast<float>(2 * width + 1);
    }
}

void MusicAnalyzer::Decay() {
    for (float& band : bands_) {
        band *= decay_;
        // Below this the product would creep through the subnormal numbers and stop at the
        // smallest of them instead of reaching 0.
        if (band < kSilent) {
            band = 0.0f;
        }
    }
}

void MusicAnalyzer::Analyse(AudioSource& source) {
    Decay();
    // The result of Drain is ignored: with no capture open, the unchanged history is analysed
    // again.
    source.Drain(sink_);
    AnalyseHistory(false);
}

void MusicAnalyzer::AnalyseHistory(bool decay) {
    if (decay) {
        Decay();
    }
    Unroll();
    work_ = history_;
    for (int k = 0; k < kWindowLength; ++k) {
        work_[k] *= windowTable_[k];
    }
    Transform(work_, spectrum_);
    // Band group 0 then reads bin 1's real part together with the half-rate term kept in place 1,
    // not the constant term.
    spectrum_[0] = spectrum_[2];
    for (int k = 0; k < kBands; ++k) {
        spectrum_[k] *= tilt_[k];
    }
    // Each packed pair k is bin k; its value goes to band 4k and is copied into the next three.
    for (int k = 0; k < kBands / 4; ++k) {
        const float re = spectrum_[2 * k];
        const float im = spectrum_[2 * k + 1];
        const float m = std::sqrt(re * re + im * im);
        if (std::isfinite(m)) {
            // Peaks only rise here and fall through Decay: m = 1 gives about 0.92, while m = 0.1
            // gives about -0.39, which never raises a peak.
            const float v = std::min(1.0f, 0.5f * std::log10(1.1f * m) + 0.9f * m);
            if (v > bands_[4 * k]) {
                bands_[4 * k] = v;
            }
        }
        if (!(bands_[4 * k] >= 0.0f)) {
            bands_[4 * k] = 0.0f;
        }
        bands_[4 * k + 1] = bands_[4 * k + 2] = bands_[4 * k + 3] = bands_[4 * k];
    }
    Smooth(bands_, smoothing_, smoothingWidth_);
    for (int k = 0; k < kBands; ++k) {
        // Levels ease toward the bands: with outputFactor_ 0.5, a level of 0 under a band of 0.8
        // becomes 0.4, then 0.6.
        levels_[k] += (bands_[k] - levels_[k]) * outputFactor_;
        if (levels_[k] < kSilent) {
            levels_[k] = 0.0f;
        }
    }
}

} // namespace kw
