#pragma once

// A drop-down list box. The closed control shows the current item's text (its title) over its state
// strip (normal, hover, pressed, disabled), each slice drawn as a frame with borders of 10, 10, 36 (room
// for the arrow) and 10 pixels; without a strip it draws flat faces with an arrow. The pressed picture
// shows while the list is open.
//
// Clicking the control, or Down, Alt+Down or Space while it has the focus, opens its list in a popup
// window (ComboWnd) under it, 10 pixels narrower than the control and 30 pixels a row for up to five
// rows (more rows scroll) plus 12; above it instead when the list would leave the work area. Choosing a
// row closes the popup, selects the row and sends kNotifyClick (2) with the row in wParam; a press
// outside the popup or Esc closes it without choosing anything.
//
// Every index argument is checked: an index outside the items changes nothing and returns the failure
// value. Items may be changed from any thread; a change closes an open list without choosing (a row
// chosen just before counts for nothing, its index may name another item now). Opening and closing the
// list otherwise belong to the window's thread.

#include "ui/controls/ComboItem.h"
#include "ui/framework/MControlFont.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vellum {

class ComboWnd;

class MComboBox : public MControlFont {
public:
    enum State : int { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
    static constexpr int kMaxVisibleRows = 5;
    static constexpr int kListNarrowing = 10;
    static constexpr int kListPadding = 12;

    MComboBox(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);
    ~MComboBox() override;

    // Items. `icon` is a picture from the skin folder shown before the text in the list (none when
    // empty or missing); `colour` the row's text colour there (0 = the control's text colour).
    // AddItem returns the new item's index.
    int AddItem(const wchar_t* text, long data = 0, const wchar_t* icon = nullptr, ARGB colour = ARGB(0));
    // Before `index`, or at the end for -1; the new item's index, or -1 for an index outside -1..count-1.
    int InsertItem(int index, const wchar_t* text, long data = 0, const wchar_t* icon = nullptr,
                   ARGB colour = ARGB(0));
    // 1, or 0 for an index outside the items.
    int SetItemData(int index, long data);
    int SetItemText(int index, const wchar_t* text);
    int DeleteItem(int index);
    void DelAllItems();
    // 0 and an empty text for an index outside the items.
    long GetItemData(int index) const;
    std::wstring GetItemText(int index) const;
    int GetCount() const;

    // Selection. SetCurSel takes -1..count-1 and makes the item's text the title (-1 empties it);
    // it returns 1, or 0 (changing nothing) for any other index. It sends nothing.
    int SetCurSel(int index);
    int GetCurSel() const { return current_; }
    // The current item's data; 0 while nothing is selected.
    long GetCurData() const;
    // The first item with `data`, or -1.
    int FindData(long data) const;
    // Selects the first item with `data` and returns its index; -1 (changing nothing) when there is none.
    int SelectData(long data);

    // The list popup's background picture from the skin folder, drawn as a frame: 1, or 0 (keeping
    // the flat background) when it cannot be loaded.
    int SetBackImage(const wchar_t* file);
    // The library pictures of the popup's scroll bars (when the skin has none); 0 keeps the window's.
    void SetScrollResID(unsigned vertical, unsigned horizontal);
    // Where the title goes (window coordinates); ResetTextRect goes back to x = 6 .. width - 30.
    void SetTextRect(CRect rect);
    void ResetTextRect();
    CRect GetTextRect() const;
    // The borders of the state slices drawn as a frame (10, 10, 36, 10 by default).
    void SetShowModeMID(int left, int top, int right, int bottom);

    // The list: ShowDropList opens it (1) unless the control is disabled, hidden, empty, already open
    // or without a window (0). CloseDropList closes it without choosing.
    int ShowDropList();
    void CloseDropList();
    bool IsDropped() const { return dropped_; }
    // The open popup; null while closed.
    ComboWnd* GetDropWnd() const;
    // Where the popup opens for a control at `control` (screen) with `rows` items, inside `workArea`.
    static CRect DropRect(CRect control, int rows, CRect workArea);
    int GetState() const { return state_; }

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int SetControlFocus(int focus) override;
    void SetControlEnabled(int enabled) override;
    void SetControlVisible(int visible) override;

private:
    void SetState(int state);
    // The control's rectangle in its window's client area: inside scrolled panels the rectangle is
    // in their content's coordinates.
    CRect ClientRect() const;
    // The items changed: an open popup shows the old ones, so it closes.
    void ItemsChanged();
    // The popup is gone, with `row` chosen (-1 for none).
    void OnDropClosed(int row);
    void RenderState(cairo_t* cache, const CRect& slot, int state);
    void DrawFlatFace(cairo_t* cr, const CRect& slot, int state) const;

    mutable std::mutex itemsLock_;
    std::vector<ComboItem> items_;
    std::atomic<int> current_ = -1;
    std::atomic<int> state_ = kNormal;
    std::atomic<bool> dropped_ = false;
    std::unique_ptr<ComboWnd> drop_;
    // The open popup's window, for closing it from any thread; 0 while closed.
    std::atomic<HWND> dropHwnd_ = 0;
    // Counts item changes; the list's choice stands only when none came while it was open.
    std::atomic<unsigned> itemsGeneration_ = 0;
    unsigned openedGeneration_ = 0;
    bool pressed_ = false;
    CRect textRect_;
    int frame_[4] = {10, 10, 36, 10};
    std::wstring backImage_;
    unsigned scrollV_ = 0;
    unsigned scrollH_ = 0;
};

} // namespace vellum
