#pragma once

// A page's keyboard view as the layout fills it: the keys are cleared, the picture is placed and the
// keys are added one by one, in layout order. Called on the window's thread.

#include "app/device/product/ProductTypes.h"

namespace kw {

class KeyboardViewTarget {
public:
    virtual ~KeyboardViewTarget() = default;

    virtual void ClearKeys() = 0;
    // The picture and where it goes (window coordinates).
    virtual void SetPicture(const KeyboardPicture& picture) = 0;
    virtual void AddKey(const KeyItem& key) = 0;
};

} // namespace kw
