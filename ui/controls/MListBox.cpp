/*
 * Draws each row of the list: an icon from the image list when there is one, inset 4 pixels top
 * and bottom, then the row's text left-aligned and vertically centred. TextLeft gives the left
 * offset the text starts at.
 */
#include "ui/controls/MListBox.h"

#include "ui/framework/MRender.h"

namespace vellum {

namespace {

constexpr int kTextIndent = 10;
constexpr int kIconIndent = 8;

} // namespace

MListBox::MListBox(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : ListBoxBase(parent, id, rect, visible, kRowHeight, kTextIndent) {
    SetDblClk(1);
    if (!enabled) {
        SetControlEnabled(0);
    }
}

// With 30-pixel rows, an image list puts the text 8 + 22 + 10 = 40 pixels in; without one it
// starts at 10.
int MListBox::TextLeft() const {
    // The icon is a square as high as the row less 8 pixels, after an 8-pixel indent.
    return GetImageList() ? kIconIndent + (GetRowHeight() - 8) + kTextIndent : kTextIndent;
}

void MListBox::DrawRow(cairo_t* cr, const RowPaint& row) {
    const CRect& r = row.rect;
    if (GetImageList()) {
        const int side = r.Height() - 8;
        DrawListIcon(cr, row.item->image,
                     CRect(r.left + kIconIndent, r.top + 4, r.left + kIconIndent + side, r.bottom - 4),
                     row.selected);
    }
    // A row being edited gets no text drawn here, and an empty text is skipped.
    if (!row.edited && !row.item->text.empty()) {
        MRender::DrawTextW(cr, CRect(r.left + TextLeft(), r.top, r.right - kTextIndent, r.bottom),
                           row.item->text, GetTextColor(), GetTextStyle(), kAlignLeft, kVAlignCenter);
    }
}

} // namespace vellum
