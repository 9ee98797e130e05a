#pragma once

// What the VellumUI benchmarks share: the off-screen window system, and a dialog on it with a surface
// that its paints are composed into, as the window's own paint does.

#include "ui/framework/MDialog.h"
#include "ui/framework/MRender.h"
#include "ui/framework/OffscreenWindowSystem.h"
#include "ui/framework/WindowApi.h"

#include <memory>

namespace vellum::bench {

// Installs the off-screen window system, once per process.
inline void UseOffscreen() {
    static bool installed = [] {
        WindowSystem::Install(std::make_unique<OffscreenWindowSystem>());
        return true;
    }();
    (void)installed;
}

// A `width` × `height` popup dialog at the origin, with a surface of its size.
struct BenchDialog {
    MDialog dialog;
    CairoSurface buffer;

    BenchDialog(int width, int height) {
        UseOffscreen();
        dialog.Create(0, L"bench", WS_POPUP, 0, CRect(0, 0, width, height));
        buffer = MRender::CreateARGB32Bitmap(width, height, nullptr);
    }
    PaintManager& Paint() { return dialog.GetPaintManager(); }
    // Repaints `area` of the dialog into the surface.
    void Compose(const CRect& area) { Paint().Compose(buffer.get(), area); }
};

} // namespace vellum::bench
