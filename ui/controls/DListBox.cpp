/*
 * A list box whose rows hold an optional state slice and an optional image-list icon, each in its
 * own icon column, then the text. The row being edited shows a frame drawn from a separate edit
 * image instead of its text. Text placement depends on whether an image list is set, which
 * TextLeft supplies to DrawRow.
 */
#include "ui/controls/DListBox.h"

#include "ui/framework/Image.h"
#include "ui/framework/MImageList.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"

namespace vellum {

namespace {

// The edit image must be at least this many pixels wide, so each of its slices is at least 1 pixel
// wide.
constexpr int kEditFrameSlices = 4;
constexpr int kEditFrameCorner = 6;
// The frame starts this far before the text and ends this far before the row's right edge.
constexpr int kEditFrameLead = 3;
constexpr int kEditFrameRightGap = 6;

} // namespace

DListBox::DListBox(MObject* parent, unsigned id, CRect rect, int visible)
    : ListBoxBase(parent, id, rect, visible, kRowHeight, kIconColumn) {}

DListBox::~DListBox() = default;

int DListBox::AddItem(const wchar_t* text, long data) {
    // Index -1 appends the item. Only a successful insert, a non-negative index, scrolls back to
    // pixel 0.
    const int index = InsertString(-1, text, 1, data);
    if (index >= 0) {
        ScrollToPixel(0);
    }
    return index;
}

// The count argument is ignored. The previous edit image stays in place when the name is empty or
// the load fails.
int DListBox::SetEditImage(const wchar_t* file, int) {
    if (!file || !*file) {
        return 0;
    }
    std::unique_ptr<Image> image = MRender::LoadImageFromFile(Manager::ResolveSkinFile(file));
    if (!image || image->Width() < kEditFrameSlices) {
        return 0;
    }
    editImage_ = std::move(image);
    UpdateControl(1, 0);
    return 1;
}

int DListBox::TextLeft() const {
    // The text starts after one icon column, or after two when an image list takes the second
    // column.
    return GetImageList() ? 2 * kIconColumn : kIconColumn;
}

void DListBox::DrawRow(cairo_t* cr, const RowPaint& row) {
    const CRect& r = row.rect;
    if (GetImage()) {
        const CSize slice = GetImageSize();
        const int x = r.left + (kIconColumn - slice.cx) / 2;
        const int y = r.top + (r.Height() - slice.cy) / 2;
        // Selected rows use slice 1 and others use slice 0. The slice is centred in the first
        // column.
        DrawImageSlice(cr, row.selected ? 1 : 0, CRect(x, y, x + slice.cx, y + slice.cy));
    }
    if (GetImageList()) {
        DrawListIcon(cr, row.item->image,
                     CRect(r.left + kIconColumn, r.top, r.left + 2 * kIconColumn, r.bottom), row.selected);
    }
    const int textLeft = r.left + TextLeft();
    if (row.edited) {
        if (editImage_) {
            const int sliceWidth = editImage_->Width() / kEditFrameSlices;
            const CRect edit = EditRect(row.index);
            // The frame reaches 4 pixels above and below the edit rectangle. For a row from 0 to
            // 200 it ends at x 194 and starts 3 pixels before the text.
            const CRect frame(textLeft - kEditFrameLead, edit.top - 4, r.right - kEditFrameRightGap,
                              edit.bottom + 4);
            MRender::DrawImageFrame(cr, editImage_.get(), frame, sliceWidth, 0, sliceWidth,
                                    editImage_->Height(), kEditFrameCorner);
        }
        // An edited row draws no text, whether or not an edit image is set.
        return;
    }
    if (!row.item->text.empty()) {
        MRender::DrawTextW(cr, CRect(textLeft, r.top, r.right, r.bottom), row.item->text, GetTextColor(),
                           GetTextStyle(), kAlignLeft, kVAlignCenter);
    }
}

} // namespace vellum
