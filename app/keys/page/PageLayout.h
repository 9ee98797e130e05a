#pragma once

// Where the custom-keys tab places its parts, in window coordinates: the keyboard picture where the
// model's layout puts it, the profile list with its buttons below it on the left, and the layer
// switch above the function picker beside the list.

#include "ui/framework/Geometry.h"

namespace kw::keypage {

// The keyboard view until a layout gives the picture's place; it reaches 6 pixels beyond the
// picture left, right and below.
inline constexpr int kPictureMargin = 6;
inline constexpr vellum::CRect kKeyboardRect(119, 150, 1161, 482);

// Below the keyboard.
inline constexpr int kLowerTop = 496;
inline constexpr int kRowHeight = 32;
inline constexpr int kLowerBottom = 772;

// The profile column: five 32-pixel buttons in a row, the list under them.
inline constexpr int kProfileLeft = 120;
inline constexpr int kProfileRight = 296;
inline constexpr int kButtonSide = 32;
inline constexpr int kButtonGap = 4;
inline constexpr int kListTop = kLowerTop + kRowHeight + 8;

// The picker column: the layer switch, then the picker at its full size (903 by 236).
inline constexpr int kPickerLeft = 313;
inline constexpr int kPickerWidth = 903;
inline constexpr int kLayerButtonWidth = 120;
inline constexpr vellum::CRect kPickerRect(kPickerLeft, kListTop, kPickerLeft + kPickerWidth, kLowerBottom);

} // namespace kw::keypage
