#pragma once

// A push button whose state slices are pictures drawn at their own size, centred on the button (not
// stretched as a frame), with the icon centred over them 2 pixels right of centre and 4 above. Without
// a state strip it draws MButton's flat faces. Notifications as MButton's. With a tip text
// (SetBladderTip), hovering shows a balloon tip pointing at the button, drawn in the balloon mode that
// SetAlrBladderMode chooses; any other state hides it.

#include "ui/controls/MButton.h"
#include "ui/popups/MAirBladder.h"

#include <memory>
#include <mutex>
#include <string>

namespace vellum {

class CImageButton : public MButton {
public:
    CImageButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1,
                 int enabled = 1);
    ~CImageButton() override;

    void SetAlrBladderMode(int mode) { bladderMode_ = mode; }
    // The balloon's text (empty: no balloon) and where it sits by the button.
    void SetBladderTip(const std::wstring& text, AIRBLADDER_TYPE type = kBladderBelow);
    // The balloon while it has been made (null before the first hover with a tip).
    MAirBladder* GetBladder() const { return bladder_.get(); }

    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;

protected:
    void RenderState(cairo_t* cache, const CRect& slot, int state) override;

private:
    // Shows the balloon in the hover state, hides it otherwise, when the state changed from `before`.
    int UpdateBladder(int before, int result);

    std::atomic<int> bladderMode_ = kBladderModeShow;
    std::mutex tipLock_;
    std::wstring tipText_;
    AIRBLADDER_TYPE tipType_ = kBladderBelow;
    std::unique_ptr<MAirBladder> bladder_;
};

} // namespace vellum
