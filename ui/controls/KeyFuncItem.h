#pragma once

// One entry of the key function picker: a drawn key of the standard keyboard (its label and HID
// keyboard usage) or an icon button for a media or application function (its icon and description).

#include "ui/framework/Geometry.h"
#include "ui/framework/Image.h"

#include <memory>
#include <string>

namespace vellum {

struct KeyFuncItem {
    // The key label, or the description of an icon item (empty until the owner gives one).
    std::wstring text;
    // A USB HID keyboard usage for key items; a media or application function for icon items.
    int value = 0;
    int data2 = 0;
    int data3 = 0;
    // The icon of an icon item; null for key items.
    std::unique_ptr<Image> icon;
    // Relative to the picker's content top-left corner.
    CRect rect;
};

} // namespace vellum
