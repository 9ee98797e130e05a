/*
 * Keeps one Cairo image surface per window handle in a map guarded by lock_, sized as the logical
 * window size times Scale(). CreateNative adds an entry and Move resizes it. Present copies a
 * presented surface into the entry, clipped to the given area, applies the color key if one is set
 * and keeps a reference to what was presented. The query methods read those entries back for
 * tests. Pointer input given in device pixels is converted to logical points before delivery.
 * Calls for handles that were never created either do nothing or answer with an empty default.
 */
#include "ui/framework/OffscreenWindowSystem.h"

#include "ui/framework/CairoPtr.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/WindowShape.h"
#include "ui/framework/WindowTable.h"

namespace vellum {

OffscreenWindowSystem::~OffscreenWindowSystem() = default;

// The surface is kept when it already has the size times the scale; otherwise it is replaced and
// its pixels are lost. A 400 by 300 window at scale 2 needs an 800 by 600 surface.
void OffscreenWindowSystem::Resize(Surface& s, const CSize& size) {
    const int scale = Scale();
    if (s.surface && cairo_image_surface_get_width(s.surface.get()) == size.cx * scale &&
        cairo_image_surface_get_height(s.surface.get()) == size.cy * scale) {
        return;
    }
    s.surface = MakeScaledSurface(size, scale);
}

std::unique_ptr<OffscreenWindowSystem> OffscreenWindowSystem::Unavailable() {
    auto system = std::make_unique<OffscreenWindowSystem>();
    // With refuse_ set, CreateNative fails for every window.
    system->refuse_ = true;
    return system;
}

bool OffscreenWindowSystem::CreateNative(const NativeWindowSpec& native) {
    std::lock_guard guard(lock_);
    if (refuse_) {
        return false;
    }
    // operator[] creates the entry, so creating the same handle again reuses and resizes it. An
    // entry whose surface could not be made stays in the map, but the call returns false.
    Surface& s = windows_[native.hwnd];
    Resize(s, native.rect.Size());
    return s.surface != nullptr;
}

void OffscreenWindowSystem::DestroyNative(HWND hwnd) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) {
        windows_.erase(it);
    }
}

void OffscreenWindowSystem::Show(HWND, int) {}

void OffscreenWindowSystem::Move(HWND hwnd, const CRect& screenRect) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) {
        Resize(it->second, screenRect.Size());
    }
}

void OffscreenWindowSystem::Present(HWND hwnd, cairo_surface_t* surface, const CRect& area) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    // Nothing is copied for an unknown handle, a null source, or a window with no surface.
    if (it == windows_.end() || !surface || !it->second.surface) {
        return;
    }
    const CairoSurface source = SurfaceAtScale(surface, Scale());
    if (!source) {
        return;
    }
    const CairoContext cr = MakeCairoContext(it->second.surface.get());
    // The SOURCE operator replaces the pixels in the area, alpha included, instead of blending
    // them over the previous frame.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr.get(), area.left, area.top, area.Width(), area.Height());
    cairo_clip(cr.get());
    cairo_set_source_surface(cr.get(), source.get(), 0, 0);
    cairo_paint(cr.get());
    if (it->second.colorKey) {
        ClearKeyedPixels(it->second.surface.get(), ToDevice(area, Scale()), *it->second.colorKey);
    }
    // Taking a reference keeps the presented surface alive for PresentedSurface; reset drops the
    // reference to the one presented before.
    it->second.presented.reset(cairo_surface_reference(surface));
    ++it->second.presents;
}

void OffscreenWindowSystem::SetColorKey(HWND hwnd, std::optional<COLORREF> key) {
    std::lock_guard guard(lock_);
    if (auto it = windows_.find(hwnd); it != windows_.end()) {
        it->second.colorKey = key;
    }
}

void OffscreenWindowSystem::SetIcon(HWND hwnd, const std::vector<const Image*>& sizes) {
    std::lock_guard guard(lock_);
    if (auto it = windows_.find(hwnd); it != windows_.end()) {
        it->second.icon = NetWmIconData(sizes);
    }
}

std::vector<unsigned long> OffscreenWindowSystem::Icon(HWND hwnd) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? std::vector<unsigned long>{} : it->second.icon;
}

void OffscreenWindowSystem::SetCursor(HWND hwnd, CursorShape shape) {
    std::lock_guard guard(lock_);
    if (auto it = windows_.find(hwnd); it != windows_.end()) {
        it->second.cursor = shape;
    }
}

void OffscreenWindowSystem::BeginMoveDrag(HWND, CPoint) {
    // Only counted here; no window moves.
    ++moveDrags_;
}

bool OffscreenWindowSystem::HasWindow(HWND hwnd) {
    std::lock_guard guard(lock_);
    return windows_.count(hwnd) != 0;
}

CRect OffscreenWindowSystem::GetWorkArea(const CRect&) {
    // The stored work area is in device pixels and is handed out converted to logical units at the
    // current scale.
    return ToLogical(workArea_, Scale());
}

void OffscreenWindowSystem::InjectPointerMove(HWND hwnd, CPoint device) {
    DeliverPointerMove(hwnd, ToLogical(device, Scale()));
}

void OffscreenWindowSystem::InjectButton(HWND hwnd, int button, bool down, CPoint device) {
    DeliverButton(hwnd, button, down, ToLogical(device, Scale()));
}

CSize OffscreenWindowSystem::DeviceSize(HWND hwnd) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || !it->second.surface) {
        return {};
    }
    return {cairo_image_surface_get_width(it->second.surface.get()),
            cairo_image_surface_get_height(it->second.surface.get())};
}

std::uint32_t OffscreenWindowSystem::Pixel(HWND hwnd, int x, int y) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || !it->second.surface) {
        return 0;
    }
    cairo_surface_t* s = it->second.surface.get();
    // Cairo needs a flush before its pixel data is read directly; the bounds are checked in device
    // pixels.
    cairo_surface_flush(s);
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) {
        return 0;
    }
    const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    // Cairo's ARGB32 pixels are premultiplied. Fully transparent pixels return 0 because their
    // color cannot be recovered.
    const std::uint32_t a = p >> 24;
    if (a == 0) {
        return 0;
    }
    // Each channel is divided back by alpha, rounded and capped at 255: alpha 128 with a stored
    // red of 64 gives (16320 + 64) / 128 = 128.
    auto un = [&](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

cairo_surface_t* OffscreenWindowSystem::PresentedSurface(HWND hwnd) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    // The held pointer is returned without adding a reference, so it stays valid only until the
    // next Present or DestroyNative for that window.
    return it == windows_.end() ? nullptr : it->second.presented.get();
}

int OffscreenWindowSystem::PresentCount(HWND hwnd) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? 0 : it->second.presents;
}

CursorShape OffscreenWindowSystem::Cursor(HWND hwnd) {
    std::lock_guard guard(lock_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? CursorShape::Arrow : it->second.cursor;
}

} // namespace vellum
