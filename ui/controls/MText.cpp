/*
 * Draws static text and measures its wrapped height. DrawControl paints the fill and the image,
 * then the title in the area right of the image, first as a shadow and then normally. On one line,
 * a mark found in the title goes through DrawMarked as three pieces, with the mark in its own
 * colour. The setters update the mark under markLock_, and drawing copies it out under the same
 * lock.
 */
#include "ui/controls/MText.h"

#include "ui/framework/MRender.h"
#include "ui/framework/TextLayouts.h"

namespace vellum {

namespace {
constexpr int kImageGap = 5;
// Each of the three marked pieces is followed by this gap, even an empty one.
constexpr int kMarkGap = 2;
constexpr ARGB kShadowColor(0xFF505050);
} // namespace

MText::MText(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible)
    : MControlFont(parent, id, rect, title, visible, 1, 1) {}

void MText::EnableMultiLine(int on) {
    multiLine_ = on ? 1 : 0;
    UpdateControl(1, 0);
}

void MText::EnableVCenter(int on) {
    vCenter_ = on ? 1 : 0;
    UpdateControl(1, 0);
}

void MText::EnableTextBack(int on, ARGB color) {
    textBack_ = on ? 1 : 0;
    backColor_ = color;
    UpdateControl(1, 0);
}

void MText::EnableShadow(int on) {
    shadow_ = on ? 1 : 0;
    UpdateControl(1, 0);
}

void MText::SetMarkText(const std::wstring& mark) {
    {
        std::lock_guard guard(markLock_);
        mark_ = mark;
    }
    UpdateControl(1, 0);
}

void MText::SetMarkText(const std::wstring& mark, ARGB color, int start) {
    {
        std::lock_guard guard(markLock_);
        mark_ = mark;
        markColor_ = color;
        // A negative start is clamped, so the search then begins at the first character.
        markStart_ = start < 0 ? 0 : start;
    }
    UpdateControl(1, 0);
}

void MText::SetMarkText(const std::wstring& text, const std::wstring& mark, ARGB color, int start) {
    SetControlTitle(text.c_str());
    SetMarkText(mark, color, start);
}

CRect MText::TextRect() const {
    CRect r = GetRect();
    // The text starts past the image plus the gap, e.g. a 16-pixel image moves the left edge by
    // 21.
    if (GetImage()) {
        r.left += GetImageSize().cx + kImageGap;
    }
    return r;
}

int MText::GetVirtualHeight() const {
    const std::wstring title = GetTitle();
    if (title.empty()) {
        return 0;
    }
    // Single-line text is measured unwrapped (width -1); wrapped text is measured at the text
    // area's width, at least 1.
    const int width = multiLine_ ? std::max(1, TextRect().Width()) : -1;
    PangoLayout* layout = TextLayouts::Get(GetTextStyle(), title, width);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    return h;
}

void MText::DrawMarked(HDC hdc, const CRect& rect, const std::wstring& title, size_t at, ARGB color, int dx,
                       int dy) {
    std::wstring mark;
    ARGB markColor;
    {
        std::lock_guard guard(markLock_);
        mark = mark_;
        markColor = markColor_;
    }
    const TextStyle style = GetTextStyle();
    // With title "Speed 100%", mark "100" and at 6, the pieces are "Speed ", "100" and "%".
    const std::wstring pieces[3] = {title.substr(0, at), mark, title.substr(at + mark.size())};
    const CSize whole = MRender::GetTextBounds(style, title);
    unsigned hAlign = 0;
    unsigned vAlign = 0;
    GetAlignment(hAlign, vAlign);
    // Only two gaps fall inside the drawn extent; the third trails the last piece, and an empty
    // piece still adds its gap.
    int total = 2 * kMarkGap;
    for (const std::wstring& piece : pieces) {
        total += piece.empty() ? 0 : MRender::GetTextBounds(style, piece).cx;
    }
    // The whole title's height is used, so vertical placement matches unmarked text.
    const CPoint origin =
        MRender::GetOriginPoint(rect.Width(), rect.Height(), total, whole.cy, hAlign, vAlign);
    int x = rect.left + origin.x + dx;
    for (int i = 0; i < 3; ++i) {
        if (pieces[i].empty()) {
            x += kMarkGap;
            continue;
        }
        const int w = MRender::GetTextBounds(style, pieces[i]).cx;
        const CRect piece(x, rect.top + dy, x + w, rect.bottom + dy);
        // The mark colour replaces only the normal text colour, so in the shadow pass the mark is
        // drawn in the shadow colour too.
        const ARGB c = i == 1 && color == GetTextColor() ? markColor : color;
        MRender::DrawTextW(hdc, piece, pieces[i], c, style, kAlignLeft, vAlign);
        x += w + kMarkGap;
    }
}

void MText::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (textBack_) {
        MRender::DrawColor(hdc, r, backColor_);
    }
    if (GetImage()) {
        const CSize size = GetImageSize();
        // The image is centred vertically, e.g. a 16-pixel image in a 30-pixel control starts 7
        // pixels down.
        const int top = r.top + (r.Height() - size.cy) / 2;
        DrawImageSlice(hdc, 0, CRect(r.left, top, r.left + size.cx, top + size.cy));
    }
    const std::wstring title = GetTitle();
    if (title.empty()) {
        return;
    }
    const CRect text = TextRect();
    const TextStyle style = GetTextStyle();
    unsigned hAlign = 0;
    unsigned vAlign = 0;
    GetAlignment(hAlign, vAlign);
    size_t markAt = std::wstring::npos;
    // Wrapped text is never marked.
    if (!multiLine_) {
        std::lock_guard guard(markLock_);
        // When there is no mark, the start is past the title or no match is found, markAt stays
        // npos and the plain path draws.
        if (!mark_.empty() && markStart_ <= static_cast<int>(title.size())) {
            markAt = title.find(mark_, markStart_);
        }
    }
    auto draw = [&](ARGB color, int dx, int dy) {
        if (markAt != std::wstring::npos) {
            DrawMarked(hdc, text, title, markAt, color, dx, dy);
            return;
        }
        CRect at = text;
        at.OffsetRect(dx, dy);
        if (multiLine_) {
            const unsigned v = vCenter_ ? kVAlignCenter : kVAlignTop;
            // The vertical alignment here comes from EnableVCenter, not from the control's
            // alignment.
            MRender::DrawTextW(hdc, at, title, color, style, hAlign, v, true);
        } else {
            MRender::DrawTextW(hdc, at, title, color, style, hAlign, vAlign);
        }
    };
    // The shadow is drawn first, one pixel down and right, so the text covers it.
    if (shadow_) {
        draw(kShadowColor, 1, 1);
    }
    draw(GetTextColor(), 0, 0);
}

} // namespace vellum
