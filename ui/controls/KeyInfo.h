#pragma once

// One key of the keyboard view: where it lies on the keyboard picture, what it is called and the
// state the pages give it (checked, colour, tip). GetKeyItems hands out copies of these, so a
// reader on another thread never holds on to the view's own keys.

#include "ui/framework/Colors.h"
#include "ui/framework/Geometry.h"

#include <memory>
#include <string>

namespace vellum {

class Image;

struct KeyInfo {
    int index = 0;         // position in the view's key list at creation
    unsigned keyCode = 0;  // the key's code from the layout; per-key operations address keys by it
    std::wstring label;    // drawn on the key in the plain mode
    std::wstring name;     // the key's name in tips
    std::wstring tipTitle; // second tip line, empty until SetTipKey
    std::wstring tipText;  // third tip line
    CRect rect;            // in keyboard-picture coordinates
    int check = 0;
    COLORREF color{0x0000E1FF};
    std::shared_ptr<const Image> icon; // optional
    int iconWidth = 0;
    int iconHeight = 0;
};

} // namespace vellum
