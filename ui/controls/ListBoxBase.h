#pragma once

// What DListBox and MListBox share: a scrolling list of text rows (ListItem), one of them selected and
// one hovered, every item operation with its index checks, the keys, typing to find a row, the wheel,
// and renaming a row in place with an EditField opened over its text.
//
// Every index from outside is checked: one outside the items changes nothing and the call returns its
// failure value (-1 for an index, 0 for a flag or a value, an empty text or rectangle).
//
// Renaming: with editing enabled, ShowEdit opens the editor over the selected row's text. It ends by
// Enter, Esc (the text stays as it was), a press elsewhere, the focus moving on, scrolling, or
// HideEdit, and before rows are inserted, deleted or swapped. A text that changed is stored and reported with
// notification 29, lParam = the row; an unchanged text reports nothing.
//
// Keys while the list has the focus: Up, Down, Page Up, Page Down, Home and End move the selection
// (reported with notification 1 like a press), F2 and Enter open the editor when editing is enabled,
// and typed letters select the first row whose text starts with them.

#include "ui/controls/ListItem.h"
#include "ui/controls/RowEditor.h"
#include "ui/controls/RowScrollPanel.h"
#include "ui/controls/TypeAhead.h"

#include <mutex>
#include <string>
#include <vector>

namespace vellum {

class EditField;
class MImageList;

class ListBoxBase : public RowScrollPanel, private RowEditor::Owner {
public:
    // The editor's child id.
    static constexpr unsigned kEditorId = 3;

    ListBoxBase(MObject* parent, unsigned id, CRect rect, int visible, int rowHeight, int textLeft);
    ~ListBoxBase() override;

    // Inserts before `index`, -1 appends; -1 for an index outside -1..count-1. Scrolls to the end.
    // Returns count - 1 (the new item's index when appending).
    int InsertString(int index, const wchar_t* text, int image, long data = 0);
    int AddString(const wchar_t* text, int image) { return InsertString(-1, text, image, 0); }
    int AddString(const wchar_t* text, long data, int image) { return InsertString(-1, text, image, data); }
    int ModifyItemString(int index, const wchar_t* text);
    int SetItemData(int index, long data);
    long GetItemData(int index) const;
    std::wstring GetItemText(int index) const;
    int GetItemImage(int index) const;
    // The first item whose whole text is `text`, -1 for none.
    int FindString(const wchar_t* text) const;
    int FindItemData(long data) const;
    // -1..count-1 (-1 clears); 0 outside, else 1. Scrolls the row into view.
    int SetCurSel(int index);
    // Selects the first item with `data`: its index, or -1 (the selection stays) when none has it.
    int SetCurData(long data);
    long GetCurData() const;
    int DeleteItem(int index);
    int DeleteAllItems();
    int GetItemCount() const;
    // The row in window coordinates as placed now; empty outside the items.
    CRect GetItemRect(int index) const;
    // Exchanges two items (the selection stays on its index); 0 unless both are valid and different.
    int SwapItem(int a, int b);
    // Pixels > 0; 0 otherwise.
    int SetItemHeight(int height);
    // Icons from `list` (not owned) by each item's image index; null for none.
    int SetImageList(MImageList* list);
    MImageList* GetImageList() const { return imageList_; }

    // Renaming in place.
    void EnableShowEdit(int on) { editEnabled_ = on; }
    int IsShowEditEnabled() const { return editEnabled_; }
    // Opens the editor over the selected row (editing enabled, list enabled, a row selected); 1 when open.
    int ShowEdit();
    // Ends renaming unless the edited row is still the selected one and `force` is 0.
    void HideEdit(int force);
    // The row being renamed, -1 for none.
    int GetEditItem() const { return editor_.GetRow(); }
    // The editor (null until first opened).
    EditField* GetEditField() const { return editor_.GetField(); }
    // The box the editor takes over `row` (window coordinates).
    CRect EditRect(int row) const;

    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    void SetControlVisible(int visible) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlRButtonUp(unsigned keys, CPoint pt) override;
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int OnControlChar(wchar_t ch) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

protected:
    struct RowPaint {
        const ListItem* item;
        int index;
        CRect rect; // the row, window coordinates
        bool selected;
        bool hovered;
        bool edited;
    };
    // Draws one row over its background.
    virtual void DrawRow(cairo_t* cr, const RowPaint& row) = 0;
    // Whether a release over a row reports notification 2.
    virtual bool NotifiesRelease() const { return false; }
    // Where the text starts, from the row's left edge.
    virtual int TextLeft() const;
    // Draws the item's image-list icon centred in `box`; false without an image list or image.
    bool DrawListIcon(cairo_t* cr, int image, const CRect& box, bool selected) const;

private:
    // Moves the selection to `row` from the keyboard: scrolls it into view and reports it as a press.
    void SelectFromKeys(int row);
    CRect RowEditRect(int row) const override { return EditRect(row); }
    bool OnRowEditCommit(int row, const std::wstring& text) override;

    mutable std::mutex itemsLock_;
    std::vector<ListItem> items_;
    std::atomic<int> editEnabled_ = 0;
    const int textLeft_;
    std::atomic<MImageList*> imageList_ = nullptr;
    RowEditor editor_{*this, *this, kEditorId};
    bool pressed_ = false;
    TypeAhead typeAhead_;
};

} // namespace vellum
