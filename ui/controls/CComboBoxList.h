#pragma once

// The list inside a combo box's popup: rows of 30 pixels, each an optional icon and a text, one of them
// highlighted. The pointer highlights the row under it and a release on a row chooses it; Up, Down,
// Page Up, Page Down, Home and End move the highlight, Enter chooses it, and typed letters highlight
// the next row whose text starts with them (letters typed within a second of each other add up).
// With more rows than fit, the wheel and the panel's vertical bar scroll it a row at a time.
//
// A chosen row is reported to the parent (the popup) as kNotifyClick with the row in wParam and
// kChooseTag in lParam.

#include "ui/controls/ComboItem.h"
#include "ui/framework/MPanel.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace vellum {

class CComboBoxList : public MPanel {
public:
    static constexpr int kRowHeight = 30;
    static constexpr long kChooseTag = 19;
    // Letters typed further apart than this start a new search.
    static constexpr std::uint64_t kTypeAheadMs = 1000;

    CComboBoxList(MObject* parent, unsigned id, CRect rect, int visible = 1);
    // The window factory's maker: visible = a, always enabled.
    static std::unique_ptr<MControl> Make(MObject* parent, unsigned id, CRect rect, const wchar_t* text,
                                          int a, int b);

    // The rows, and which of them is the combo box's current item (marked; -1 for none).
    void SetItems(std::vector<ComboItem> items, int current);
    int GetCount() const;
    int GetCurrent() const { return current_; }
    // The highlighted row, -1 for none. Setting it scrolls it into view; an index outside the rows
    // changes nothing and returns 0.
    int SetHotItem(int row);
    int GetHotItem() const { return hot_; }
    // Whether there are more rows than fit, so that the list scrolls.
    bool CanScroll() const;
    // Content pixels scrolled off the top, and the first row shown.
    int GetScrollTop() const;
    int GetFirstVisible() const;
    // The row's rectangle (window coordinates) as shown now; empty outside the rows.
    CRect GetRowRect(int row) const;
    // The row under `pt` (window coordinates), -1 for none.
    int RowAt(CPoint pt) const;
    // Reports `row` as chosen; 0 outside the rows.
    int Choose(int row);

    void DrawControl(HDC& hdc, CRect clip) override;
    int DrawSubControls(HDC& hdc, CRect clip) override;
    int OnMousePointChange(CPoint&) override { return 0; }
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int OnControlChar(wchar_t ch) override;
    void SetControlRect(CRect rect) override;

private:
    // The rows' area: the control less the bar while it shows.
    CRect RowsArea() const;
    int ViewHeight() const { return GetRect().Height(); }
    // Scrolls so that `top` content pixels are off the top (clamped).
    void ScrollTo(int top);
    void EnsureVisible(int row);
    void UpdateScrollRange();
    // The first row from `start` on (wrapping) whose text starts with `prefix`, ignoring case; -1 for none.
    int FindPrefix(const std::wstring& prefix, int start) const;

    mutable std::mutex itemsLock_;
    std::vector<ComboItem> items_;
    std::atomic<int> current_ = -1;
    std::atomic<int> hot_ = -1;
    bool pressed_ = false;
    std::wstring typed_;
    std::uint64_t lastTypedMs_ = 0;
};

} // namespace vellum
