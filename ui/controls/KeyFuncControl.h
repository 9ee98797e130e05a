#pragma once

// The palette from which the user picks the function of a key: a row of eighteen icon buttons for
// media and application functions above a drawn keyboard of 104 standard keys. The items are drawn by
// the control itself in fixed places (InitItemInfo); each carries its function value (a USB HID
// keyboard usage for keys, 232..249 for the icon functions). Every item is drawn on the control's state
// image (slice 0 normal, 1 hovered, 2 checked or pressed), stretched over items up to 60 pixels wide
// and drawn as a frame with 8-pixel corners over wider ones, with its icon or its label centred on it.
//
// Pressing the left button over the control reports 1 with the index of the item under the pointer
// (-1 when none); the owner then reads that item with GetCurItemData. SetItemCheckByItemData marks the
// item of the function a key has now. Icon items show their description, given by the owner in the
// user's language with SetItemDesc, as a tooltip.
//
// When the control is smaller than the items' area it scrolls with its panel bars (the wheel moves it
// one key row a notch); only the items inside the shown part are drawn. A worker thread may rebuild or
// describe the items while the window thread paints: the item list has its own lock.

#include "ui/controls/KeyFuncItem.h"
#include "ui/framework/MPanel.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vellum {

class KeyFuncControl : public MPanel {
public:
    static constexpr int kIconItemCount = 18;
    static constexpr int kKeyItemCount = 104;
    static constexpr int kItemCount = kIconItemCount + kKeyItemCount;
    static constexpr int kIconSize = 20;
    // Items wider than this have their background drawn as a frame with kFrameCorner corners.
    static constexpr int kStretchMaxWidth = 60;
    static constexpr int kFrameCorner = 8;
    // A wheel notch scrolls this many pixels: one key row.
    static constexpr int kWheelPixels = 33;
    // Values above this are the icon functions, which show their description as a tooltip.
    static constexpr int kLastKeyValue = 231;

    KeyFuncControl(MObject* parent, unsigned id, CRect rect, int visible = 1);
    ~KeyFuncControl() override;

    // Rebuilds the list: the eighteen icon items (icons loaded from the skin folder, empty texts) and
    // the 104 keys, in painting and hit-test order.
    void InitItemInfo();
    void ClearItems();
    // Sets the text of the first item of `value`; nothing when no item has it. Does not repaint.
    void SetItemDesc(int value, const std::wstring& text);
    // Gives every icon item its English description (DefaultDescription); the owner replaces them with
    // the texts of the user's language.
    void UseDefaultDescriptions();
    // The English description of an icon function; empty for other values.
    static const wchar_t* DefaultDescription(int value);
    // The label of the first key item of `value`, which picking it stores as the description; empty
    // for values without a key item.
    static const wchar_t* KeyLabel(int value);
    // Unchecks and unpresses; then, when `value` is not 0, checks the first item whose value, data2 and
    // data3 all equal the arguments. Repaints. (0, 0, 0) clears the highlight.
    void SetItemCheckByItemData(int value, int data2, int data3);
    // The pressed item's value, data2, data3 and text; false (outputs untouched) when no item is
    // pressed. `first` is never written.
    bool GetCurItemData(int& first, int& value, int& data2, int& data3, std::wstring& text);

    int GetItemCount();
    // For an index outside the list: 0, an empty text, an empty rect, false.
    int GetItemValue(int index);
    std::wstring GetItemText(int index);
    CRect GetItemRect(int index);
    bool HasItemIcon(int index);
    int GetHoveredItem() const { return hovered_; }
    int GetPressedItem() const { return pressed_; }
    int GetCheckedItem() const { return checked_; }
    int GetTooltipItem() const { return tooltipItem_; }
    // The size of the area the items cover.
    CSize GetContentSize();
    // How many items the last paint drew.
    int GetPaintedItemCount() const { return painted_; }
    // Scrolls so that `top` content pixels are above the shown part (clamped); true when it moved.
    bool ScrollToPixel(int top);

    const wchar_t* GetClassNameW() const override { return L"KeyFuncControl"; }
    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int DrawSubControls(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned, CPoint) override { return 0; }
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;

private:
    // The item containing `pt` (content coordinates of the window), -1 for none. Must hold the lock.
    int ItemAt(CPoint pt) const;
    // Whether `pt` (window coordinates) lies on the shown part of the items, not on a scroll bar.
    bool IsOnItems(CPoint pt) const;
    // Gives the panel the items' size so that its bars show when the control is smaller.
    void ApplyContentSize();
    void HideItemTooltip();

    std::mutex lock_;
    std::vector<std::unique_ptr<KeyFuncItem>> items_;
    CSize content_;
    std::atomic<int> tooltipItem_ = -1;
    std::atomic<int> hovered_ = -1;
    std::atomic<int> pressed_ = -1;
    std::atomic<int> checked_ = -1;
    std::atomic<int> painted_ = 0;
};

} // namespace vellum
