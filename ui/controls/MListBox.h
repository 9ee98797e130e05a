#pragma once

// The general scrolling list of text rows with optional image-list icons: rows of 30 pixels
// (SetItemHeight), the icon at the left of a row when the list has an image list, the text after it.
//
// Notifications: 1 a press on a row (wParam = row; also a selection moved by the keys), 3 a double
// click (the framework's: wParam = mouse key flags, lParam = the point; GetCurSel is the row), 5 a
// right button release inside (wParam = the row, -1 for none), 29 a row renamed (lParam = row).

#include "ui/controls/ListBoxBase.h"

namespace vellum {

class MListBox : public ListBoxBase {
public:
    static constexpr int kRowHeight = 30;

    MListBox(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"MListBox"; }

protected:
    void DrawRow(cairo_t* cr, const RowPaint& row) override;
    int TextLeft() const override;
};

} // namespace vellum
