#pragma once

// The list of known keyboards. Each item is hidden, connected or listed (known but not connected).
// While at least one item is connected the list shows the connected items first and the listed ones
// after them, one 38-pixel row every 50 pixels: a row is slice 1 (connected) or slice 0 (listed) of a
// two-slice strip drawn as a frame with 12-pixel corners, with the name centred on it (the control's
// text colour, grey for listed rows). With no item connected nothing is drawn. Pressing a shown row
// makes its item current and reports 1 with the item's index. A worker thread may change the items
// while the window thread paints: the list has its own lock.

#include "ui/controls/DeviceItem.h"
#include "ui/framework/MControlFont.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vellum {

class CDeviceCtrl : public MControlFont {
public:
    static constexpr int kRowHeight = 38;
    static constexpr int kRowCorner = 12;
    static constexpr ARGB kListedTextColor{0xFF808080};

    CDeviceCtrl(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);
    ~CDeviceCtrl() override;

    // Appends an item, listed (shown while another is connected) or hidden. Does not repaint. Returns
    // its index.
    int AddDevice(const std::wstring& name, int value1, int value2, int type, bool listed);
    // The first item of `type` takes `state` (0 hidden, 1 connected, 2 listed) and, unless hidden,
    // becomes current; the connected items are counted again and the list repaints, whether an item
    // matched or not. A state outside 0..2 changes nothing. 1 when an item took the state, else 0.
    int SetDeviceState(int type, int state);
    // Every item becomes hidden; the connected count and the current item stay as they were until the
    // next SetDeviceState or ClearList. Repaints.
    void ResetAllState();
    // Removes every item; no item is current or hovered. Repaints.
    void ClearList();
    // The current item's type; 0 when no item is current or none was connected at the last count.
    int GetCurDeviceType();
    int GetConnectCount() const { return connectCount_; }
    // The distance from one row's top to the next; at least the row height. Repaints.
    void SetRowStep(int step);
    int GetRowStep() const { return rowStep_; }

    int GetItemCount();
    // For an index outside the list: -1, an empty name, an empty rect.
    int GetItemState(int index);
    std::wstring GetItemName(int index);
    CRect GetItemRect(int index);
    int GetCurrentItem() const { return current_; }
    int GetHoveredItem() const { return hovered_; }

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;

private:
    // The item at `pt` (window coordinates) among the rows the last paint drew; -1 for none. Must hold
    // the lock.
    int ItemAt(CPoint pt) const;
    // Whether item `index` is drawn: connected, or listed while some item is connected. Must hold the lock.
    bool IsShown(int index) const;
    // Draws the rows of the items in `state` from `top` down; returns the next row's top. Must hold the lock.
    int DrawRows(cairo_t* cr, int state, int top, int width);

    std::mutex lock_;
    std::vector<std::unique_ptr<DeviceItem>> items_;
    std::atomic<int> connectCount_ = 0;
    std::atomic<int> hovered_ = -1;
    std::atomic<int> current_ = -1;
    std::atomic<int> rowStep_ = 50;
};

} // namespace vellum
