/*
 * Holds a control's title, font, text colour, alignment and a state image strip, and repaints
 * through UpdateControl(1, 0) whenever a drawn property changes. The strings (title, font face,
 * image path) share textLock_, while the numeric settings are atomics that can be set from any
 * thread. The image comes from the window's PaintManager, so SetImage needs a manager and fails
 * with 0 until the control has one. Subclasses draw with DrawStatePictures, which renders each
 * state once into side-by-side cache slots, and DrawImageSlice, which cuts one slice out of the
 * image strip.
 */
#include "ui/framework/MControlFont.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"

namespace vellum {

// A null title becomes an empty string, and the face and size start from the Manager's defaults,
// so every control begins with a usable font.
MControlFont::MControlFont(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                           int enabled, int response)
    : MControl(parent, id, rect, visible, enabled, response), title_(title ? title : L""),
      fontName_(Manager::GetFontName()), fontSize_(Manager::GetFontWidth()) {}

void MControlFont::SetTextFont(const std::wstring& face) {
    {
        std::lock_guard guard(textLock_);
        fontName_ = face;
    }
    UpdateControl(1, 0);
}

void MControlFont::SetTextColor(ARGB color) {
    textColor_ = color;
    UpdateControl(1, 0);
}

// Callers check count > 0 before this runs, because the slice width is the image width divided by
// count. For example, a 120-pixel strip with count 4 gives 30-pixel slices.
void MControlFont::UseImage(Image* image, int count) {
    image_ = image;
    imageWidth_ = image->Width() / count;
    imageHeight_ = image->Height();
    imageCount_ = count;
    UpdateControl(1, 0);
}

int MControlFont::SetImage(unsigned resourceId, const std::wstring& type, int count) {
    PaintManager* manager = GetManager();
    if (!manager || count <= 0) {
        return 0;
    }
    // AddImgResInfo returns the window's cache entry, and the control keeps only the raw Image
    // pointer taken from it.
    ImgResInfo* info = manager->AddImgResInfo(resourceId, type, count);
    if (!info) {
        return 0;
    }
    UseImage(info->image.get(), count);
    return 1;
}

int MControlFont::SetImage(const wchar_t* file, int count) {
    PaintManager* manager = GetManager();
    if (!manager || !file || count <= 0) {
        return 0;
    }
    ImgResInfo* info = manager->AddImgResInfo(file, count);
    if (!info) {
        return 0;
    }
    {
        // The path is stored only after the image has loaded, so GetImagePath never reports a file
        // that failed to load.
        std::lock_guard guard(textLock_);
        imagePath_ = file;
    }
    UseImage(info->image.get(), count);
    return 1;
}

// Only stores the title, with no repaint; SetTitle is the variant that also repaints.
void MControlFont::SetControlTitle(const wchar_t* title) {
    std::lock_guard guard(textLock_);
    title_ = title ? title : L"";
}

std::wstring MControlFont::GetControlTitle() const {
    std::lock_guard guard(textLock_);
    return title_;
}

void MControlFont::SetTitle(const wchar_t* title) {
    SetControlTitle(title);
    UpdateControl(1, 0);
}

void MControlFont::SetAlignment(unsigned h) {
    // exchange stores the new value and returns the old one, so the control repaints only when the
    // value really changed.
    if (hAlign_.exchange(h) != h) {
        UpdateControl(1, 0);
    }
}

void MControlFont::SetVAlignment(unsigned v) {
    if (vAlign_.exchange(v) != v) {
        UpdateControl(1, 0);
    }
}

void MControlFont::SetAlignment(unsigned h, unsigned v) {
    // The h exchange runs first and on its own line so that it is never skipped by short-circuit
    // evaluation. If h changes and v does not, both are still stored and the control repaints
    // once.
    const bool changed = hAlign_.exchange(h) != h;
    if ((vAlign_.exchange(v) != v) || changed) {
        UpdateControl(1, 0);
    }
}

void MControlFont::SetFont(const std::wstring& face, int sizePx, int style) {
    {
        std::lock_guard guard(textLock_);
        fontName_ = face;
    }
    fontSize_ = sizePx;
    fontStyle_ = style;
    UpdateControl(1, 0);
}

std::wstring MControlFont::GetTextFont() const {
    std::lock_guard guard(textLock_);
    return fontName_;
}

void MControlFont::SetFontStyle(int style) {
    fontStyle_ = style;
    UpdateControl(1, 0);
}

void MControlFont::SetFontWidth(int sizePx) {
    fontSize_ = sizePx;
    UpdateControl(1, 0);
}

TextStyle MControlFont::GetTextStyle() const {
    std::wstring face = GetTextFont();
    if (PaintManager* manager = GetManager()) {
        // An empty family from FindTempFont means the window has no private font of that face, so
        // the stored face name is used as it stands.
        if (std::wstring family = manager->FindTempFont(face.c_str()); !family.empty()) {
            face = family;
        }
    }
    return TextStyle{face, fontSize_, fontStyle_};
}

// Non-positive counts are ignored. The slice width is recomputed only when an image exists (120
// wide with count 3 gives 40), and no repaint is requested.
void MControlFont::SetImageCount(int count) {
    if (count > 0) {
        imageCount_ = count;
        if (image_) {
            imageWidth_ = image_->Width() / count;
        }
    }
}

void MControlFont::DrawStatePictures(
    HDC& hdc, int count, int shown,
    const std::function<void(cairo_t* cache, const CRect& slot, int state)>& render) {
    const CRect r = GetRect();
    if (r.IsRectEmpty() || count <= 0) {
        return;
    }
    // The cache is rebuilt when it has been marked stale or does not exist yet; otherwise only the
    // cached slice is shown.
    if (!GetUpdate() || !CacheSurface()) {
        cairo_t* cache = UpdateMemDC(hdc, r.Width() * count, r.Height());
        if (!cache) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            // For example, with a 40-pixel-wide control and count 3, the cache is 120 wide and
            // slot 1 covers x 40 to 80.
            const CRect slot(i * r.Width(), 0, (i + 1) * r.Width(), r.Height());
            ControlPaint::CopyBeneath(cache, hdc, r, slot);
            render(cache, slot, i);
        }
    }
    ControlPaint::ShowCachedSlice(hdc, CacheSurface(), r, shown);
}

std::wstring MControlFont::GetImagePath() const {
    std::lock_guard guard(textLock_);
    return imagePath_;
}

void MControlFont::DrawImageSlice(cairo_t* cr, int index, const CRect& dst, int corner) const {
    if (!image_ || imageWidth_ <= 0) {
        return;
    }
    // The index is clamped to the available slices: with imageCount_ 4, index 7 becomes 3 and is
    // read from source x 3 × imageWidth_.
    index = std::clamp(index, 0, std::max(0, imageCount_ - 1));
    if (corner > 0) {
        MRender::DrawImageFrame(cr, image_, dst, index * imageWidth_, 0, imageWidth_, imageHeight_, corner);
    } else {
        MRender::DrawImage(cr, image_, dst, index * imageWidth_, 0, imageWidth_, imageHeight_);
    }
}

} // namespace vellum
