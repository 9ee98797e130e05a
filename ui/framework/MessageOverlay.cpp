/*
 * Runs the overlay's show, hold and fade cycle and its stepped progress bar on three window
 * timers, then paints it. SetMessage shows the text at full opacity and arms the hold timer; when
 * that fires, OnTimer starts the fade timer, which lowers opacity each tick until the overlay is
 * gone and its progress is reset. SetProgress records a target and either shows it at once or arms
 * the progress timer, whose ticks climb towards the target; reaching 100 starts the fade. Text,
 * rectangle and target are shared with Draw under lock_, while opacity and shown progress are
 * atomics read without it.
 */
#include "ui/framework/MessageOverlay.h"

#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>

namespace vellum {

void MessageOverlay::SetMessage(const std::wstring& text, CRect rect, MsgLevel level) {
    const HWND hwnd = host_.GetPaintWnd();
    if (!hwnd) {
        return;
    }
    // Both timers stop first, so an old hold or a running fade cannot dim the new message before
    // its own three seconds are up.
    vellum::KillTimer(hwnd, kTimerHold);
    vellum::KillTimer(hwnd, kTimerFade);
    {
        std::lock_guard guard(lock_);
        text_ = text;
        level_ = level;
        rect_ = rect;
        // A zero target, with progressShown_ cleared below, makes Draw use the plain text layout
        // instead of the bar.
        progressTarget_ = 0;
    }
    opacity_ = 255;
    progressShown_ = 0;
    host_.Invalidate();
    vellum::SetTimer(hwnd, kTimerHold, 3000);
}

void MessageOverlay::StartFade() {
    vellum::SetTimer(host_.GetPaintWnd(), kTimerFade, 50);
}

void MessageOverlay::SetProgress(int percent, const std::wstring& text, CRect rect) {
    const HWND hwnd = host_.GetPaintWnd();
    if (!hwnd) {
        return;
    }
    {
        std::lock_guard guard(lock_);
        // A repeated percentage changes nothing while the overlay is visible; once it has faded to
        // 0 the same value shows it again.
        if (percent == progressTarget_ && opacity_ > 0) {
            return;
        }
        progressTarget_ = percent;
        text_ = text;
        // An empty rectangle docks the bar along the bottom of the client area: a client of
        // 0,0,800,600 gives 0,540,800,598.
        if (rect.IsRectEmpty()) {
            const CRect client = host_.GetClientRect();
            rect_ = CRect(client.left, client.bottom - 60, client.right, client.bottom - 2);
        } else {
            rect_ = rect;
        }
    }
    // A value under 5 counts as the start of a new run and stops a fade left over from a previous
    // run that reached 100.
    if (percent < 5) {
        vellum::KillTimer(hwnd, kTimerFade);
    }
    opacity_ = 255;
    // A rise of less than 6, or any fall, is shown at once; a larger rise is animated. From 0 to
    // 50 the timer adds 2 every 10 ms and reaches 50 after 25 ticks.
    if (percent - progressShown_ < 6) {
        vellum::KillTimer(hwnd, kTimerProgress);
        progressShown_ = percent;
        if (percent >= 100) {
            StartFade();
        }
    } else {
        vellum::SetTimer(hwnd, kTimerProgress, 10);
    }
    host_.Invalidate();
}

bool MessageOverlay::OnTimer(UINT id) {
    const HWND hwnd = host_.GetPaintWnd();
    switch (id) {
    case kTimerHold:
        vellum::KillTimer(hwnd, kTimerHold);
        StartFade();
        return true;
    case kTimerFade: {
        // Each 50 ms tick takes 10 off. From 255 the values run 245 down to 25, and on the 24th
        // tick 15 falls under 20 and ends the fade.
        const int opacity = opacity_ - 10;
        if (opacity < 20) {
            opacity_ = 0;
            progressShown_ = 0;
            {
                std::lock_guard guard(lock_);
                progressTarget_ = 0;
            }
            vellum::KillTimer(hwnd, kTimerFade);
        } else {
            opacity_ = opacity;
        }
        host_.Invalidate();
        return true;
    }
    case kTimerProgress: {
        int target = 0;
        {
            std::lock_guard guard(lock_);
            target = progressTarget_;
        }
        // The last step is clamped to the target, so a target of 7 seen from 6 stops at 7, not 8.
        int shown = progressShown_ + 2;
        if (shown >= target) {
            shown = target;
            vellum::KillTimer(hwnd, kTimerProgress);
            if (shown >= 100) {
                StartFade();
            }
        }
        progressShown_ = shown;
        host_.Invalidate();
        return true;
    }
    default:
        return false;
    }
}

void MessageOverlay::Draw(cairo_t* cr) {
    std::wstring text;
    CRect box;
    {
        std::lock_guard guard(lock_);
        text = text_;
        box = rect_;
    }
    // The opacity is the alpha of every color drawn, and at 10 or less nothing is painted.
    const unsigned alpha = static_cast<unsigned>(opacity_);
    if (alpha <= 10 || text.empty()) {
        return;
    }
    MRender::DrawColor(cr, box, MakeARGB(alpha, 0xE6, 0xE6, 0xE6));
    // A 2-pixel light grey frame goes around a near-white fill.
    CRect inner = box;
    inner.DeflateRect(2, 2);
    MRender::DrawColor(cr, inner, MakeARGB(alpha, 0xFE, 0xFE, 0xFE));
    const TextStyle style{Manager::GetFontName(), 12, 0};
    const ARGB textColor = MakeARGB(alpha, 0x05, 0x05, 0x05);
    const int shown = progressShown_;
    // Without progress, the text is left-aligned in a fixed 190 by 50 box near the top-left
    // corner.
    if (shown <= 0) {
        MRender::DrawTextW(cr, CRect(box.left + 5, box.top + 5, box.left + 5 + 190, box.top + 5 + 50), text,
                           textColor, style, kAlignLeft, kVAlignCenter);
        return;
    }
    MRender::DrawTextW(cr, CRect(box.left + 5, box.top + 5, box.right - 5, box.top + 5 + 30), text, textColor,
                       style, kAlignCenter, kVAlignCenter);
    cairo_save(cr);
    SetSourceARGB(cr, ARGB(0xC8C8C8C8));
    cairo_set_line_width(cr, 1);
    // The 0.5 offset centres the 1-pixel track line on a pixel row, so Cairo does not spread it
    // over two rows.
    cairo_move_to(cr, box.left + 10, box.bottom - 15 + 0.5);
    cairo_line_to(cr, box.right - 20, box.bottom - 15 + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The width scales with the shown percent, capped at 100: a box 420 wide at 50 gives 50 * 400
    // / 100 = 200 pixels.
    const int width = std::min(100, shown) * (box.Width() - 20) / 100;
    MRender::DrawColor(cr, CRect(box.left + 10, box.bottom - 16, box.left + 10 + width, box.bottom - 13),
                       ARGB(0xFEFFE100));
}

} // namespace vellum
