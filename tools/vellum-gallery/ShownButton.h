#pragma once

// A push button whose state the gallery can set, so that every state can be seen at once.

#include "ui/controls/MButton.h"

namespace kw::gallery {

class ShownButton : public vellum::MButton {
public:
    using MButton::MButton;
    void ShowState(int state) { SetState(state); }
};

} // namespace kw::gallery
