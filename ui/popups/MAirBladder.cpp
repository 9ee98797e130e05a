/*
 * Shows a balloon tip. SetAirBladderMsg measures the text line by line and places the window
 * around the anchor with Placement. It creates the layered popup on first use, then moves,
 * repaints and shows it and arms the hide timer. PaintPopup shrinks the body by the arrow's depth
 * on the side ArrowSide picks and fills it from the skin picture or as a flat rounded card. It
 * then draws the arrow toward the anchor and writes the text inside. The timer only hides the
 * window, and later calls reuse it.
 */
#include "ui/popups/MAirBladder.h"

#include "ui/framework/Image.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>
#include <cmath>

namespace vellum {

namespace {

constexpr ARGB kFlatFill{0xF01B2238};
constexpr ARGB kFlatEdge{0xFF10A8FD};
constexpr ARGB kTextColor{0xFFFFFFFF};
constexpr int kArrow = 8;

TextStyle BladderStyle() {
    return TextStyle{Manager::GetFontName(), MAirBladder::kFontSize, 0};
}

int LoadSkin(std::unique_ptr<Image>& slot, const std::wstring& file) {
    slot = Image::Load(Manager::ResolveSkinFile(file));
    return slot ? 1 : 0;
}

// The side of the balloon the arrow sits on: 0 left, 1 right, 2 top, 3 bottom.
int ArrowSide(int type) {
    // The arrow faces the anchor, on the side opposite to where the balloon sits: types 1 and 5,
    // and any unknown type, put it on the left.
    switch (type) {
    case kBladderLeft:
        return 1;
    case kBladderBelow:
        return 2;
    case kBladderAbove:
        return 3;
    default:
        return 0;
    }
}

} // namespace

MAirBladder::MAirBladder() = default;
MAirBladder::~MAirBladder() = default;

int MAirBladder::LoadBKImage(const std::wstring& file) {
    return LoadSkin(back_, file);
}
int MAirBladder::LoadArrowLImage(const std::wstring& file) {
    return LoadSkin(arrowL_, file);
}
int MAirBladder::LoadArrowRImage(const std::wstring& file) {
    return LoadSkin(arrowR_, file);
}
int MAirBladder::LoadArrowTImage(const std::wstring& file) {
    return LoadSkin(arrowT_, file);
}

void MAirBladder::SetBackMode(enumBackMode mode, int corner) {
    backMode_ = mode;
    corner_ = corner;
}

CRect MAirBladder::Placement(CPoint p, int type, CSize text) {
    const int w = text.cx;
    const int h = text.cy;
    CRect r;
    switch (type) {
    case kBladderRight:
        // 40 px wider than the text and 10 px beyond it above and below, centred on the anchor's
        // row: text 100 x 20 at (500, 300) gives (500, 280)-(640, 320).
        r = CRect(p.x, p.y - h / 2 - 10, p.x + w + 40, p.y + h / 2 + 10);
        break;
    case kBladderLeft:
        r = CRect(p.x - (w + 40), p.y - 27, p.x, p.y + h - 7);
        break;
    case kBladderBelow:
        r = CRect(p.x - 25, p.y, p.x + w + 15, p.y + h + 30);
        break;
    case kBladderAbove:
        r.left = p.x - (w + 30) / 2;
        r = CRect(r.left, p.y - h - 20, r.left + w + 30, p.y);
        break;
    default:
        // With one 20 px line the bottom lands at p.y - 25, above the top at p.y - 10, so the
        // clamp below makes the window 1 px tall.
        r = CRect(p.x, p.y - 10, p.x + w + 40, p.y + h - 45);
        break;
    }
    // A one-line text makes some rows negative; X refuses a window without pixels.
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return r;
}

int MAirBladder::SetAirBladderMsg(const std::wstring& text, CPoint anchor, AIRBLADDER_TYPE type,
                                  AIRBLADDER_MODE mode, HWND owner) {
    // An unchanged visible tip returns before the timer is set, so repeating the same call does
    // not extend its 5 seconds.
    if (hwnd_ && IsWindowVisible() && text == text_ && anchor == anchor_ && type == type_ && mode == mode_) {
        return 1;
    }
    text_ = text;
    anchor_ = anchor;
    type_ = type;
    mode_ = mode;
    lines_ = static_cast<int>(std::count(text.begin(), text.end(), L'\n')) + 1;
    int width = 0;
    int lineHeight = 0;
    std::size_t start = 0;
    // min() turns npos into the end of the text. start <= size also measures the empty piece after
    // a trailing newline. For "ab\ncd" the loop measures "ab" and then "cd", leaving start at 6.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        const CSize bounds = MRender::GetTextBounds(BladderStyle(), text.substr(start, end - start));
        width = std::max(width, bounds.cx);
        // Every line gets the tallest measured height less 4 px, and the block is that height
        // times the line count.
        lineHeight = std::max(lineHeight, bounds.cy - 4);
        start = end + 1;
    }
    const CRect rect = Placement(anchor, type, CSize(width, lines_ * lineHeight));
    // Layered: the rounded corners and the arrow's sides show what lies beneath.
    if (!hwnd_ && !CreatePopup(owner, L"AirBladder", rect, WS_EX_LAYERED)) {
        return 0;
    }
    // The window is made only once, so `owner` only counts on the first call; later calls move the
    // window and repaint it for the new text.
    MoveWindow(rect, true);
    InvalidateRect(nullptr);
    vellum::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    // Type 4 stays until Hide is called; every other type restarts the 5 second timer.
    if (type != kBladderAbove) {
        SetTimer(kHideTimer, kHideAfterMs);
    } else {
        KillTimer(kHideTimer);
    }
    return 1;
}

void MAirBladder::Hide() {
    if (hwnd_) {
        KillTimer(kHideTimer);
        vellum::ShowWindow(hwnd_, SW_HIDE);
    }
}

void MAirBladder::OnPopupTimer(UINT id) {
    if (id == kHideTimer) {
        Hide();
    }
}

void MAirBladder::PaintPopup(cairo_t* cr, CSize size) {
    const int side = ArrowSide(type_);
    // The body leaves room for the arrow on its side.
    CRect body(0, 0, size.cx, size.cy);
    switch (side) {
    case 0:
        body.left += kArrow;
        break;
    case 1:
        body.right -= kArrow;
        break;
    case 2:
        body.top += kArrow;
        break;
    default:
        body.bottom -= kArrow;
        break;
    }
    if (back_) {
        MRender::DrawImageFrame(cr, back_.get(), body, 0, 0, back_->Width(), back_->Height(),
                                backMode_ == kBackModeFrame ? corner_ : 0);
    } else {
        MRender::DrawRoundRectange(cr, body.left + 0.5f, body.top + 0.5f, body.Width() - 1.0f,
                                   body.Height() - 1.0f, 6.0f, kFlatEdge, 1.0f, true, kFlatFill);
    }
    // The arrow, pointing at the anchor.
    const Image* arrow = side == 0   ? arrowL_.get()
                         : side == 1 ? arrowR_.get()
                         : side == 2 ? arrowT_.get()
                                     : nullptr;
    // mid is the arrow's place along its side, in window pixels. For left and right arrows it is
    // the anchor's y less the window top, kept at least 8 px from either end. For top and bottom
    // arrows it is the anchor's x less the window left, kept at least 12 px from either end. A
    // window left at 475 and an anchor at x 500 give 25.
    const double mid = side <= 1
                           ? std::clamp(anchor_.y - (GetWindowRect().top), kArrow, size.cy - kArrow)
                           : std::clamp(anchor_.x - GetWindowRect().left, kArrow + 4, size.cx - kArrow - 4);
    // No picture exists for the bottom side, so type 4 always gets the drawn triangle; a picture
    // is centred on mid.
    if (arrow) {
        const int aw = arrow->Width();
        const int ah = arrow->Height();
        const CRect at = side == 0   ? CRect(0, int(mid) - ah / 2, aw, int(mid) + ah / 2)
                         : side == 1 ? CRect(size.cx - aw, int(mid) - ah / 2, size.cx, int(mid) + ah / 2)
                                     : CRect(int(mid) - aw / 2, 0, int(mid) + aw / 2, ah);
        MRender::DrawImage(cr, arrow, at, 0, 0, aw, ah);
    } else {
        cairo_new_path(cr);
        switch (side) {
        case 0:
            // The triangle's 16 px base lies 1 px inside the body's edge and its tip touches the
            // window edge at mid. This fills the strip the body left free.
            cairo_move_to(cr, body.left + 1, mid - kArrow);
            cairo_line_to(cr, 0, mid);
            cairo_line_to(cr, body.left + 1, mid + kArrow);
            break;
        case 1:
            cairo_move_to(cr, body.right - 1, mid - kArrow);
            cairo_line_to(cr, size.cx, mid);
            cairo_line_to(cr, body.right - 1, mid + kArrow);
            break;
        case 2:
            cairo_move_to(cr, mid - kArrow, body.top + 1);
            cairo_line_to(cr, mid, 0);
            cairo_line_to(cr, mid + kArrow, body.top + 1);
            break;
        default:
            cairo_move_to(cr, mid - kArrow, body.bottom - 1);
            cairo_line_to(cr, mid, size.cy);
            cairo_line_to(cr, mid + kArrow, body.bottom - 1);
            break;
        }
        cairo_close_path(cr);
        SetSourceARGB(cr, kFlatFill);
        cairo_fill_preserve(cr);
        SetSourceARGB(cr, kFlatEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    CRect textRect = body;
    textRect.DeflateRect(8, 2);
    // Several lines start at the left, as a block midway down the body (the body is taller than the
    // lines by the margins its placement adds).
    const bool centred = lines_ == 1 || type_ == kBladderAbove;
    MRender::DrawTextW(cr, textRect, text_, kTextColor, BladderStyle(), centred ? kAlignCenter : kAlignLeft,
                       kVAlignCenter, true);
}

} // namespace vellum
