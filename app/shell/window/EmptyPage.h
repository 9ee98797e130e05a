#pragma once

// A page whose controls are not built yet: its tab and frame show, its notifications are accepted.

#include "app/shell/window/Page.h"

namespace kw {

class EmptyPage : public Page {
public:
    void Build(vellum::MDialog& /*dialog*/, vellum::MControl& /*area*/) override {}
    long OnNotify(unsigned /*id*/, unsigned /*code*/, unsigned /*wParam*/, long /*lParam*/) override {
        return 1;
    }
};

} // namespace kw
