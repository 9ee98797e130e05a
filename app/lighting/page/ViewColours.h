#pragma once

// The light page's keyboard view as the lighting work sees it: the worker's light frames and the
// audio thread's music colours go to the view the user looks at. Until the view exists, nothing is
// shown and the view has no keys.

#include "app/device/protocol/KeyColourView.h"

#include <atomic>

namespace vellum {
class KeyboardCtrl;
}

namespace kw {

class ViewColours : public KeyColourView {
public:
    // Set once, on the window's thread, before the worker starts.
    void SetView(vellum::KeyboardCtrl* view) { view_ = view; }

    void SetKeyColor(int code, uint32_t colour) override;
    void ResetAllItemsColor(uint32_t colour) override;
    std::vector<KeyColour> GetKeyItems() const override;
    void UpdateControl() override;

private:
    std::atomic<vellum::KeyboardCtrl*> view_ = nullptr;
};

} // namespace kw
