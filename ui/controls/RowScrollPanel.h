#pragma once

// A panel of equal-height rows scrolled by its vertical bar (child id 1): what DListBox, MListBox and
// CRecordList share. The bar shows exactly when the rows are taller than the control; its range is
// the rows' total height and its position maps onto the hidden part (see ComputeVisibleRows). The
// rows are drawn by the subclass at the places RowRect gives; they never move the children, so an
// editor opened over a row stays where it was put.
//
// The subclass tells the panel how many rows there are (SetRowCount) whenever that changes. It keeps
// which row is selected and which one is under the pointer (-1 for none) in selected_ and hovered_,
// drawn in the selection and hover colours.

#include "ui/controls/ListRows.h"
#include "ui/framework/MPanel.h"

namespace vellum {

class RowScrollPanel : public MPanel {
public:
    // A wheel notch moves the bar by this many steps.
    static constexpr int kWheelSteps = 10;

    RowScrollPanel(MObject* parent, unsigned id, CRect rect, int visible, int rowHeight);

    int GetRowHeight() const { return rowHeight_; }
    int GetRowCount() const { return rowCount_; }
    // Whether the rows are taller than the control, so that the bar shows and the list scrolls.
    bool CanScroll() const;
    // The rows shown now.
    VisibleRows GetVisibleRows() const;
    // The row's rectangle in window coordinates as placed now (it may lie outside the control when
    // scrolled away); empty outside the rows.
    CRect RowRect(int row) const;
    // The shown row under `pt` (window coordinates), -1 for none.
    int RowAt(CPoint pt) const;
    // Scrolls the least that shows the whole row; true when it moved.
    bool EnsureRowVisible(int row);

    int GetCurSel() const { return selected_; }
    int GetHotItem() const { return hovered_; }
    void SetHoverColor(ARGB color) { hoverColor_ = color; }
    void SetSelectColor(ARGB color) { selectColor_ = color; }

    void SetControlRect(CRect rect) override;
    int OnMousePointChange(CPoint&) override { return 0; }

protected:
    enum class BarMove { kKeep, kToEnd, kToTop };

    void SetRowHeightValue(int height);
    // Records a new row count and lays the bar out again for it.
    void SetRowCount(int count, BarMove move);
    // The rows' width: the control less the bar while it shows.
    int RowsWidth() const;
    // Moves the bar by `notches` wheel notches (positive = down); true when it moved. Repaints the list
    // and the bar when it did.
    bool ScrollByNotches(int notches);
    // Scrolls so that `top` content pixels are off the top (clamped); true when it moved.
    bool ScrollToPixel(int top);
    // Marks `row` as the one under the pointer; repaints when that changed.
    void SetHovered(int row);
    ARGB HoverColor() const { return hoverColor_; }
    ARGB SelectColor() const { return selectColor_; }

    std::atomic<int> hovered_ = -1;
    std::atomic<int> selected_ = -1;

private:
    // The in-place editor gives the list the focus while its field takes the typing.
    friend class RowEditor;

    void LayoutRowsBar(BarMove move);

    std::atomic<int> rowHeight_;
    std::atomic<int> rowCount_ = 0;
    std::atomic<ARGB> hoverColor_;
    std::atomic<ARGB> selectColor_;
};

} // namespace vellum
