/*
 * Caches one ImgResInfo per skin file name and per built-in resource id, in two maps guarded by
 * one mutex. The maps own the entries. The returned raw pointers stay usable until Clear empties
 * the maps. Failed loads are not cached.
 */
#include "ui/framework/ImageCache.h"

#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"

namespace vellum {

namespace {

// Integer division drops any remainder: a 90-pixel image with count 4 gives slices 22 wide.
std::unique_ptr<ImgResInfo> MakeEntry(std::unique_ptr<Image> image, int count) {
    auto info = std::make_unique<ImgResInfo>();
    info->sliceWidth = image->Width() / count;
    info->height = image->Height();
    info->count = count;
    info->image = std::move(image);
    return info;
}

} // namespace

ImgResInfo* ImageCache::Add(const wchar_t* file, int count) {
    if (!file || !*file || count <= 0) {
        return nullptr;
    }
    std::lock_guard guard(lock_);
    // The key is the name as given, not the resolved path. A cached entry is returned as it is,
    // even when this call's count differs.
    if (auto it = files_.find(file); it != files_.end()) {
        return it->second.get();
    }
    const auto path = Manager::ResolveSkinFile(file);
    std::unique_ptr<AnimatedImage> frames;
    std::unique_ptr<Image> image;
    if (AnimatedImage::IsGifFile(path)) {
        frames = AnimatedImage::LoadGif(path);
        // The animation is kept in the entry, and its first frame serves as the still image.
        image = frames ? frames->ShareFrame(0) : nullptr;
    } else {
        image = MRender::LoadImageFromFile(path);
    }
    // Nothing is inserted, so a later call for the same file loads it again.
    if (!image) {
        return nullptr;
    }
    auto info = MakeEntry(std::move(image), count);
    info->frames = std::move(frames);
    info->file = file;
    ImgResInfo* raw = info.get();
    files_.emplace(file, std::move(info));
    return raw;
}

ImgResInfo* ImageCache::Add(unsigned resourceId, int count) {
    if (count <= 0) {
        return nullptr;
    }
    std::lock_guard guard(lock_);
    if (auto it = resources_.find(resourceId); it != resources_.end()) {
        return it->second.get();
    }
    auto image = MRender::LoadImageFromIDResource(resourceId);
    if (!image) {
        return nullptr;
    }
    // The emplace cannot collide, because the lookup above ran under the same lock.
    ImgResInfo* raw = resources_.emplace(resourceId, MakeEntry(std::move(image), count)).first->second.get();
    return raw;
}

void ImageCache::Clear() {
    std::lock_guard guard(lock_);
    files_.clear();
    resources_.clear();
}

} // namespace vellum
