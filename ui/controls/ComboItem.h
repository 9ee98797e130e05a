#pragma once

// One entry of a drop-down list: what MComboBox keeps for each item and hands to its popup list.

#include "ui/framework/Colors.h"

#include <memory>
#include <string>

namespace vellum {

class Image;

struct ComboItem {
    std::wstring text;
    long data = 0;
    // Drawn before the text in the list; none when null.
    std::shared_ptr<const Image> icon;
    // The row's text colour in the list; 0 takes the control's.
    ARGB colour{0};
};

} // namespace vellum
