/*
 * Passes colour calls to the keyboard control once SetView has set it, loading the atomic pointer
 * once per call so the worker and audio threads never see a half-set view. Without a view, the
 * setters do nothing and GetKeyItems returns an empty list.
 */
#include "app/lighting/page/ViewColours.h"

#include "ui/controls/KeyboardCtrl.h"

namespace kw {

void ViewColours::SetKeyColor(int code, uint32_t colour) {
    if (vellum::KeyboardCtrl* view = view_.load()) {
        view->SetKeyColor(static_cast<unsigned long>(code), vellum::COLORREF(colour));
    }
}

void ViewColours::ResetAllItemsColor(uint32_t colour) {
    if (vellum::KeyboardCtrl* view = view_.load()) {
        view->ResetAllItemsColor(vellum::COLORREF(colour));
    }
}

std::vector<KeyColour> ViewColours::GetKeyItems() const {
    std::vector<KeyColour> keys;
    if (vellum::KeyboardCtrl* view = view_.load()) {
        for (const vellum::KeyInfo& key : view->GetKeyItems()) {
            // The key code is narrowed back to int and the colour taken as its raw value, the
            // reverse of the casts in SetKeyColor.
            keys.push_back({static_cast<int>(key.keyCode), key.color.Value()});
        }
    }
    return keys;
}

void ViewColours::UpdateControl() {
    if (vellum::KeyboardCtrl* view = view_.load()) {
        view->UpdateControl();
    }
}

} // namespace kw
