#pragma once

// The caret of a window's focused text control: its rectangle, its owner and the blinking, which runs
// on the window's timer 6553.

#include "ui/framework/Gdi.h"
#include "ui/framework/WinTypes.h"

#include <atomic>

namespace vellum {

class MControl;
class PaintManager;

class TextCaret {
public:
    static constexpr UINT kTimerBlink = 6553;

    explicit TextCaret(PaintManager& host) : host_(host) {}

    void Create(int width, int height);
    void Show(int show);
    void SetPos(MControl* owner, int x, int y);
    MControl* Owner() const { return owner_; }
    void ForgetOwner() { owner_ = nullptr; }
    int IsVisible() const { return visible_; }
    // The blink timer: the caret shows or hides and its rectangle repaints.
    void Blink();
    void Draw(HDC hdc, CRect clip);

private:
    PaintManager& host_;
    CRect rect_;
    std::atomic<int> visible_ = 0;
    int shown_ = 0;
    std::atomic<MControl*> owner_ = nullptr;
};

} // namespace vellum
