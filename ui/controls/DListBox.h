#pragma once

// The list with a per-row icon and in-place renaming (the profiles list): rows of 32 pixels, an icon
// column of 50 pixels drawn from the item strip (slice 1 for the selected row, slice 0 for the others)
// and the text after it. With an image list each row also shows its image in a second 50-pixel column.
// The row being renamed shows the edit-frame strip (slice 1, drawn as a frame) behind the editor.
//
// Notifications: 1 a press on a row (wParam = row; also a selection moved by the keys), 2 a release on
// it (wParam = row), 5 a right button release inside (wParam = the row, -1 for none), 29 a row renamed
// (lParam = row). Double clicks are presses.

#include "ui/controls/ListBoxBase.h"

#include <memory>

namespace vellum {

class Image;

class DListBox : public ListBoxBase {
public:
    static constexpr int kRowHeight = 32;
    static constexpr int kIconColumn = 50;

    DListBox(MObject* parent, unsigned id, CRect rect, int visible = 1);
    ~DListBox() override;

    const wchar_t* GetClassNameW() const override { return L"DListBox"; }

    // Appends with image 1 and scrolls to the top.
    int AddItem(const wchar_t* text, long data);
    // The edit-frame strip from the skin folder; its slices are a quarter of its width whatever `count`
    // says. 0 when it cannot be loaded (the frame is then not drawn).
    int SetEditImage(const wchar_t* file, int count);

protected:
    void DrawRow(cairo_t* cr, const RowPaint& row) override;
    bool NotifiesRelease() const override { return true; }
    int TextLeft() const override;

private:
    std::unique_ptr<Image> editImage_;
};

} // namespace vellum
