#pragma once

// A strip of tabs with a page each. Tabs stand side by side (horizontal strip: an icon per tab) or one
// below the other (vertical strip: an icon above a text, the program's main navigation). Each tab's
// picture strip holds its states: normal, hover, selected. Selecting a tab shows its page, hides the
// others and sends notification 2 (wParam = the tab) to the owner; releasing the mouse over a tab
// selects it, and with the animated change on the selection slides from the old tab to the new one.
//
// The strip is drawn from a cache rendered once per change: for a vertical strip four columns as
// wide as the strip (normal pictures with white text, then the hover and selected pictures with
// blue text), for a horizontal strip three rows (the hover and selected pictures in the second).
// Every index from outside is checked: one past the end changes nothing and returns the failure value.

#include "ui/controls/TabItemInfo.h"
#include "ui/framework/MControlFont.h"

#include <mutex>
#include <vector>

namespace vellum {

class MTabCtrl : public MControlFont {
public:
    static constexpr int kHorizontal = 0;
    static constexpr int kVertical = 1;
    static constexpr unsigned kTimerAnimate = 100;
    static constexpr unsigned kAnimateMs = 30;
    // Frames of the animated change.
    static constexpr int kAnimateFrames = 6;
    static constexpr ARGB kVerticalTextSelected = ARGB(0xFF11A9FD);

    MTabCtrl(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);
    ~MTabCtrl() override;

    const wchar_t* GetClassNameW() const override { return L"MTabCtrl"; }

    void SetTabType(int type);
    int GetTabType() const;

    // Appends a tab with `image` from the skin folder cut into `count` states (-1: 3). Its slice width
    // is `width` when positive, else the image's width / count, else the item width. Lays the tabs out
    // again and returns the new tab's index. A missing image leaves the tab without a picture.
    int InsertItem(unsigned id, const wchar_t* text, const wchar_t* image, MControl* page, int count = -1,
                   int width = 0);
    // Removes the tab (its page stays where it is, hidden); 0 for an index out of range.
    int DeleteItem(int index);
    int GetItemCount() const;
    // Lays the tabs out one pixel apart (vertical strips), hidden ones with an empty rect; a selection
    // past the last tab moves to the last visible tab; each page shows exactly while its tab is selected.
    void RefreshItems();

    // The item width (height) from the control's width (height) less the paddings shared by the tabs,
    // clamped to minimum..maximum (minimum <= 0: the maximum). With `refresh`, a change relays out.
    void SetItemWidth(int maximum, int minimum, int refresh);
    void SetItemHeight(int maximum, int minimum, int refresh);
    int GetItemWidth() const;
    // Stored without a new layout.
    void SetTabCtrlWidth(int width);
    void SetTabCtrlHeight(int height);
    int GetCtrlWidth() const;
    int GetCtrlHeight() const;
    void SetLeftRightPading(int left, int right);
    void SetTopBottomPading(int top, int bottom);

    // Selects `index`: the previous selection is returned. The current index returns itself without a
    // notification; an index out of range changes nothing and returns -1.
    int SetSelectItem(int index);
    int GetSelectItem() const;
    int GetHoverItem() const;

    // Per tab; 0 (or -1, null, empty) for an index out of range.
    int SetItemVisible(int index, int visible);
    int GetItemVisible(int index) const;
    int SetItemText(int index, const wchar_t* text);
    unsigned GetItemID(int index) const;
    // Valid until the tab is deleted; null for an index out of range.
    TabItemInfo* GetItemInfo(int index);
    CRect GetItemRect(int index) const;
    int SetTabTooltip(int index, const wchar_t* text);
    void ClearTabTooltip();

    // A page by class name, a hidden child of this control; null for an unknown class.
    MControl* CreatePanel(const wchar_t* className, unsigned id, CRect rect);
    void EnableAnimateChangeTab(int on);
    // Also repainted when the selection changes (the pages' area, say).
    void SetUpdataRect(CRect rect);
    bool PtInTabButton(CPoint pt, const TabItemInfo& item) const;

    // MControl
    // The pages' controls report to the window that holds the tab control, as if the pages were its own.
    long OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int OnControlTimer() override;
    void SetControlRect(CRect rect) override;

private:
    // Must hold lock_.
    bool InRange(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }
    void Layout(int verticalGap, bool hideHidden);
    int TabAt(CPoint pt) const;
    int LastVisible() const;
    // The tab rectangle the selection is drawn at (between two tabs while animating).
    CRect SelectionRect() const;
    void RenderCache(cairo_t* cache, HDC hdc, const CRect& r);
    // Shows each page exactly while its tab is selected.
    void ShowPages();
    void SetHover(int index);
    void ShareItemSize(bool width, int maximum, int minimum, int refresh);

    mutable std::recursive_mutex lock_;
    std::vector<TabItemInfo> items_;
    int type_ = kVertical;
    int hover_ = -1;
    int select_ = -1;
    int previous_ = -1;
    int itemWidth_ = 80;
    int tabHeight_ = 80;
    int stripWidth_ = 80;
    int padLeft_ = 0;
    int padRight_ = 0;
    int padTop_ = 0;
    int padBottom_ = 0;
    int animate_ = 0;
    int frame_ = kAnimateFrames; // frames of the animated change shown so far
    int gap_ = 0;                // the last layout's, repeated when the control moves
    bool hideHidden_ = false;
    int pressed_ = 0;
    CRect updateRect_;
};

} // namespace vellum
