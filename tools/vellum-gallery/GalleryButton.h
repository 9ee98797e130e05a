#pragma once

// A push button for the gallery: the library's MButton with the skin strip "btn_gallery.png" when the
// window can load it, else its flat faces. Reports 1 on press and 2 on click.

#include "ui/controls/MButton.h"

namespace kw::gallery {

class GalleryButton : public vellum::MButton {
public:
    GalleryButton(vellum::MObject* parent, unsigned id, vellum::CRect rect, const wchar_t* title)
        : MButton(parent, id, rect, title) {}

    void InitControl(vellum::PaintManager*) override { SetImage(L"btn_gallery.png", 4); }
};

} // namespace kw::gallery
