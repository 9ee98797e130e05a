#pragma once

// A window's message box overlay: a text (and, for progress, a bar) drawn over the controls, shown at
// once, held for three seconds and faded out; progress rises in steps towards its target. It runs on
// the window's timers 66 (hold), 88 (fade) and 99 (progress steps).

#include "ui/framework/Gdi.h"
#include "ui/framework/WinTypes.h"

#include <atomic>
#include <mutex>
#include <string>

namespace vellum {

class PaintManager;

enum MsgLevel { kMsgInfo = 0, kMsgWarning = 1, kMsgError = 2 };

class MessageOverlay {
public:
    static constexpr UINT kTimerHold = 66;
    static constexpr UINT kTimerFade = 88;
    static constexpr UINT kTimerProgress = 99;

    explicit MessageOverlay(PaintManager& host) : host_(host) {}

    void SetMessage(const std::wstring& text, CRect rect, MsgLevel level);
    void SetProgress(int percent, const std::wstring& text, CRect rect);
    // One of the overlay's window timers; false for any other id.
    bool OnTimer(UINT id);
    void Draw(cairo_t* cr);

    int Opacity() const { return opacity_; }
    int ProgressShown() const { return progressShown_; }
    CRect Rect() const { return rect_; }

private:
    void StartFade();

    PaintManager& host_;
    std::mutex lock_;
    std::wstring text_;
    MsgLevel level_ = kMsgInfo;
    std::atomic<int> opacity_ = 0;
    std::atomic<int> progressShown_ = 0;
    int progressTarget_ = 0;
    CRect rect_;
};

} // namespace vellum
