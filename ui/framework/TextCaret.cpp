/*
 * Keeps the caret's rectangle, owner and blink phase for its PaintManager host. Create sets the
 * size at the current origin, SetPos moves the caret keeping that size, and Show starts or stops
 * the blink timer. Blink flips the drawn phase, and Draw paints it while the window composes.
 * Show, SetPos and Blink ask the host to repaint.
 */
#include "ui/framework/TextCaret.h"

#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/WindowSystem.h"

namespace vellum {

void TextCaret::Create(int width, int height) {
    // Only the size changes here; the top-left stays where the last SetPos put it.
    rect_ = CRect(rect_.left, rect_.top, rect_.left + width, rect_.top + height);
}

void TextCaret::Show(int show) {
    visible_ = show ? 1 : 0;
    // Showing restarts the blink in its visible phase.
    shown_ = show ? 1 : 0;
    if (const HWND hwnd = host_.GetPaintWnd()) {
        if (show) {
            vellum::SetTimer(hwnd, kTimerBlink, 500);
        } else {
            vellum::KillTimer(hwnd, kTimerBlink);
        }
        host_.InvalidateRect(rect_, 0);
    }
}

void TextCaret::SetPos(MControl* owner, int x, int y) {
    const CRect old = rect_;
    owner_ = owner;
    rect_ = CRect(x, y, x + old.Width(), y + old.Height());
    if (const HWND hwnd = host_.GetPaintWnd()) {
        // The union repaints both the old and the new spot, so the caret left at the old position
        // is erased.
        host_.InvalidateRect(CRect::Union(old, rect_), 0);
        if (WindowSystem* system = WindowSystem::Current()) {
            // The input method's candidate spot follows the caret.
            system->SetTextInputSpot(hwnd, rect_);
        }
    }
}

void TextCaret::Blink() {
    shown_ = !shown_;
    if (host_.IsLayered()) {
        host_.Invalidate();
    } else {
        host_.InvalidateRect(rect_, 0);
    }
}

void TextCaret::Draw(HDC hdc, CRect clip) {
    // Nothing is drawn while hidden, during the off phase of a blink, or when the caret lies
    // outside the area being composed.
    if (!visible_ || !shown_ || !rect_.Intersects(clip)) {
        return;
    }
    // The caret is opaque black, or the near-black 0x101010 when an owner is set.
    MRender::DrawColor(hdc, rect_, ARGB(0xFF000000 | (owner_ ? 0x101010 : 0)));
}

} // namespace vellum
