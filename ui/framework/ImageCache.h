#pragma once

// A window's skin images: each file (or built-in picture) is loaded once (its @2x twin on a
// high-density display, see Image::Load) and kept, with how it splits into state slices, until the
// window lets go of its data. Any thread.

#include "ui/framework/ImgResInfo.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vellum {

class ImageCache {
public:
    // The cached entry for a skin file, loading it on first use; null when it cannot be loaded (then
    // nothing is cached and a later call tries again).
    ImgResInfo* Add(const wchar_t* file, int count);
    // The same for one of the library's built-in pictures.
    ImgResInfo* Add(unsigned resourceId, int count);
    void Clear();

private:
    std::mutex lock_;
    std::map<std::wstring, std::unique_ptr<ImgResInfo>> files_;
    std::map<unsigned, std::unique_ptr<ImgResInfo>> resources_;
};

} // namespace vellum
