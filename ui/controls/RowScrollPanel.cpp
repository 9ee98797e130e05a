/*
 * Maps equal-height rows onto the vertical bar. The bar's range is the rows' total height in
 * pixels, and GetVisibleRows turns its position into a pixel offset plus the first and last rows
 * shown. RowRect and RowAt convert between rows and window coordinates through that offset.
 * ScrollToPixel, EnsureRowVisible and ScrollByNotches move the bar and repaint. LayoutRowsBar runs
 * after each change of row count, row height or control rectangle, because the bar's place, range,
 * page size and visibility derive from them. Content heights are computed in 64 bits so that many
 * tall rows do not overflow int.
 */
#include "ui/controls/RowScrollPanel.h"

#include "ui/framework/Manager.h"

#include <algorithm>
#include <cstdint>

namespace vellum {

// The row height is kept at 1 or more, so the division in RowAt never divides by zero; hover and
// selection colours both start as the manager's selection colour.
RowScrollPanel::RowScrollPanel(MObject* parent, unsigned id, CRect rect, int visible, int rowHeight)
    : MPanel(parent, id, rect, visible), rowHeight_(std::max(1, rowHeight)),
      hoverColor_(Manager::GetSelectColor()), selectColor_(Manager::GetSelectColor()) {
    // A new length keeps the position (clamped): deleting a row does not jump back to the top.
    GetScrollVertical()->SetResetOnRange(false);
    SetDblClk(0);
}

void RowScrollPanel::SetHovered(int row) {
    // exchange returns the previous row, so staying over the same row repaints nothing.
    if (hovered_.exchange(row) != row) {
        UpdateControl(1, 0);
    }
}

bool RowScrollPanel::CanScroll() const {
    // Example: 20 rows of 24 px are 480 px, more than a 400-px control, so it scrolls; the 64-bit
    // product keeps huge counts from wrapping.
    return std::int64_t(rowCount_) * rowHeight_ > GetRect().Height();
}

VisibleRows RowScrollPanel::GetVisibleRows() const {
    const CScrollVertical* bar = GetScrollVertical();
    return ComputeVisibleRows(rowCount_, rowHeight_, GetRect().Height(), bar->GetPosition(), bar->GetRange());
}

int RowScrollPanel::RowsWidth() const {
    const int width = GetRect().Width();
    // The bar's strip is taken from the rows' width only while it shows; a control narrower than
    // the bar gives 0.
    return CanScroll() ? std::max(0, width - kScrollThickness) : width;
}

CRect RowScrollPanel::RowRect(int row) const {
    if (row < 0 || row >= rowCount_) {
        return CRect();
    }
    const CRect r = GetRect();
    const int height = rowHeight_;
    // Example: control top 100, row 5 of height 20, offset 30: 100 + 100 - 30 = 170. Clamping to
    // half the int range leaves room for adding the height below.
    const std::int64_t top = r.top + std::int64_t(row) * height - GetVisibleRows().offset;
    const int clamped = static_cast<int>(std::clamp<std::int64_t>(top, INT32_MIN / 2, INT32_MAX / 2));
    return CRect(r.left, clamped, r.left + RowsWidth(), clamped + height);
}

int RowScrollPanel::RowAt(CPoint pt) const {
    const CRect r = GetRect();
    // Points over the bar's strip are not on a row.
    if (!r.PtInRect(pt) || pt.x >= r.left + RowsWidth() || rowCount_ == 0) {
        return -1;
    }
    const VisibleRows rows = GetVisibleRows();
    // Example: pt.y 150, top 100, offset 30, height 20: (150 - 100 + 30) / 20 = 4; blank space
    // below the last row fails the final checks and gives -1.
    const std::int64_t row = (std::int64_t(pt.y) - r.top + rows.offset) / rowHeight_;
    return row >= rows.first && row <= rows.last && row < rowCount_ ? static_cast<int>(row) : -1;
}

bool RowScrollPanel::ScrollToPixel(int top) {
    CScrollVertical* bar = GetScrollVertical();
    // When the rows fit, nothing is hidden and the bar goes back to position 0.
    const std::int64_t hidden = std::int64_t(rowCount_) * rowHeight_ - GetRect().Height();
    const std::int64_t range = bar->GetRange();
    std::int64_t position = 0;
    if (hidden > 0 && range > 0) {
        // The smallest position whose offset (position × hidden ÷ range, rounded down) is `top`.
        const std::int64_t wanted = std::clamp<std::int64_t>(top, 0, hidden);
        // Rounding up: hidden 600, range 1000, top 100 gives 100599 / 600 = 167, whose offset 167
        // × 600 / 1000 = 100, while 166 would give 99.
        position = (wanted * range + hidden - 1) / hidden;
    }
    // A false result from SetPosition returns without repainting.
    if (!bar->SetPosition(static_cast<int>(std::min<std::int64_t>(position, range)))) {
        return false;
    }
    bar->UpdateControl(1, 0);
    UpdateControl(1, 0);
    return true;
}

bool RowScrollPanel::EnsureRowVisible(int row) {
    if (row < 0 || row >= rowCount_) {
        return false;
    }
    // Compared in content pixels. Example: height 20, view 100, offset 0, row 7: its bottom 160
    // lies past 100, so it scrolls to 60 and the row ends at the view's bottom; a row above the
    // view is aligned to the top instead.
    const int top = GetVisibleRows().offset;
    const int view = GetRect().Height();
    const int height = rowHeight_;
    const std::int64_t rowTop = std::int64_t(row) * height;
    if (rowTop < top) {
        return ScrollToPixel(static_cast<int>(rowTop));
    }
    if (rowTop + height > top + view) {
        return ScrollToPixel(static_cast<int>(rowTop + height - view));
    }
    return false;
}

bool RowScrollPanel::ScrollByNotches(int notches) {
    CScrollVertical* bar = GetScrollVertical();
    const std::int64_t target =
        std::int64_t(bar->GetPosition()) + std::int64_t(notches) * kWheelSteps * bar->GetStep();
    if (!bar->SetPosition(static_cast<int>(std::clamp<std::int64_t>(target, 0, bar->GetRange())))) {
        return false;
    }
    bar->UpdateControl(1, 0);
    UpdateControl(1, 0);
    return true;
}

void RowScrollPanel::SetRowHeightValue(int height) {
    rowHeight_ = std::max(1, height);
    LayoutRowsBar(BarMove::kKeep);
}

void RowScrollPanel::SetRowCount(int count, BarMove move) {
    // A negative count is stored as 0.
    rowCount_ = std::max(0, count);
    LayoutRowsBar(move);
}

void RowScrollPanel::LayoutRowsBar(BarMove move) {
    CScrollVertical* bar = GetScrollVertical();
    const CRect r = GetRect();
    const std::int64_t content = std::int64_t(rowCount_) * rowHeight_;
    const bool show = content > r.Height();
    bar->SetRect(CRect(r.right - kScrollThickness, r.top, r.right, r.bottom));
    // The range is capped at INT32_MAX because the bar takes an int; the page is the control's
    // height.
    bar->SetRange(static_cast<int>(std::min<std::int64_t>(content, INT32_MAX)));
    bar->SetScrollSize(r.Height(), bar->GetStep());
    // Rows that fit always reset the bar to the top, whatever `move` asks.
    if (!show || move == BarMove::kToTop) {
        bar->SetPosition(0);
    } else if (move == BarMove::kToEnd) {
        bar->SetScrollFinalPos();
    }
    bar->SetVisible(show ? 1 : 0);
}

void RowScrollPanel::SetControlRect(CRect rect) {
    // The bar's place and page come from the control's rectangle, so it is laid out again.
    MPanel::SetControlRect(rect);
    LayoutRowsBar(BarMove::kKeep);
}

} // namespace vellum
