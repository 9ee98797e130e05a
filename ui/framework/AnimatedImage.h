#pragma once

// A picture of several frames, each shown for its own time: animated GIF files, decoded with giflib.
// Every frame is the whole canvas as it looks while that frame shows (earlier frames, disposal and
// transparency already applied), so a frame can be drawn on its own.

#include "ui/framework/Image.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace vellum {

class AnimatedImage {
public:
    // A frame whose stored delay is 0 or 10 ms is shown this long, as other viewers of such files do.
    static constexpr unsigned kDefaultDelayMs = 100;
    // Larger canvases or more frames are refused rather than decoded.
    static constexpr int kMaxSide = 4096;
    static constexpr int kMaxFrames = 1024;

    struct Frame {
        std::unique_ptr<Image> image;
        unsigned delayMs = kDefaultDelayMs;
    };

    // Null when the file is missing, not a GIF, damaged or has no frame. On a double-density screen
    // the file's "@2x" twin is decoded instead when there is one; its frames, like those of a twin
    // loaded by name, measure half their pixels in logical units.
    static std::unique_ptr<AnimatedImage> LoadGif(const std::filesystem::path& path);
    // Whether the file starts with a GIF signature.
    static bool IsGifFile(const std::filesystem::path& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    // Null outside 0 .. FrameCount() - 1.
    const Image* FrameImage(int index) const;
    unsigned DelayMs(int index) const;
    std::vector<unsigned> Delays() const;
    // A new image sharing the pixels of a frame (null when there is no such frame).
    std::unique_ptr<Image> ShareFrame(int index) const;

private:
    static std::unique_ptr<AnimatedImage> Decode(const std::filesystem::path& path, int scale);

    int width_ = 0;
    int height_ = 0;
    std::vector<Frame> frames_;
};

} // namespace vellum
