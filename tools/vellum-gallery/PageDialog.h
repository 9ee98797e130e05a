#pragma once

// A gallery page's window: it says when it is ready to be looked at (onFirstFrame, by default right
// after its first frame was presented) and ends the gallery's message loop when it is destroyed.

#include "ui/framework/MDialog.h"

#include <functional>

namespace kw::gallery {

class PageDialog : public vellum::MDialog {
public:
    // Called once, when the page is ready to be looked at.
    std::function<void()> onFirstFrame;

    vellum::LRESULT OnWindowMessage(vellum::UINT msg, vellum::WPARAM wParam, vellum::LPARAM lParam) override;
    void PostNcDestroy() override;

protected:
    // The first frame was presented: calls onFirstFrame unless the page has more to show first.
    virtual void OnFirstPaint();
    void CallFirstFrame() const;

private:
    bool framed_ = false;
};

} // namespace kw::gallery
