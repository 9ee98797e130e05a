#pragma once

// A check box whose state the gallery can set, so that every state can be seen at once.

#include "ui/controls/CCheckButton.h"

namespace kw::gallery {

class ShownCheckButton : public vellum::CCheckButton {
public:
    using CCheckButton::CCheckButton;
    void ShowState(int state) { SetState(state); }
};

} // namespace kw::gallery
