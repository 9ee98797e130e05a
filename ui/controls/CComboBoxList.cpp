/*
 * Implements a combo box's drop-down list as a scrolled panel of fixed-height rows. SetItems
 * replaces items_ whole, and items_ is read under itemsLock_. The highlighted row hot_ and the
 * current row current_ are atomics. Rows are placed from the scroll offset that ComputeVisibleRows
 * derives from the vertical bar. The pointer, the wheel, the arrow keys and typed letters move the
 * highlight and scroll it into view. A release over a row, or Enter, sends kNotifyClick with the
 * row and kChooseTag.
 */
#include "ui/controls/CComboBoxList.h"

#include "ui/controls/ControlPalette.h"
#include "ui/controls/ListRows.h"
#include "ui/framework/Clock.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/Image.h"
#include "ui/framework/MRender.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>

namespace vellum {

namespace {

constexpr int kTextIndent = 10;
constexpr int kIconIndent = 8;
constexpr int kIconGap = 6;

// An empty prefix matches every text; letters are compared one by one after towlower.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (prefix.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

CComboBoxList::CComboBoxList(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {
    SetDblClk(0);
}

std::unique_ptr<MControl> CComboBoxList::Make(MObject* parent, unsigned id, CRect rect, const wchar_t*, int a,
                                              int) {
    // The title and the last argument are unused; the fourth becomes the visibility.
    return std::make_unique<CComboBoxList>(parent, id, rect, a);
}

void CComboBoxList::SetItems(std::vector<ComboItem> items, int current) {
    int count = 0;
    {
        std::lock_guard guard(itemsLock_);
        items_ = std::move(items);
        count = static_cast<int>(items_.size());
    }
    // A current row outside the new list becomes -1: three items with current 5 give -1. A
    // highlight past the end is cleared as well.
    current_ = current >= 0 && current < count ? current : -1;
    if (hot_ >= count) {
        hot_ = -1;
    }
    UpdateScrollRange();
    UpdateControl(1, 0);
}

int CComboBoxList::GetCount() const {
    std::lock_guard guard(itemsLock_);
    return static_cast<int>(items_.size());
}

void CComboBoxList::UpdateScrollRange() {
    const int count = GetCount();
    // The content is one row height per item; the bar is given the view height and the row height.
    SetVirtualHeight(count * kRowHeight);
    GetScrollVertical()->SetScrollSize(ViewHeight(), kRowHeight);
}

void CComboBoxList::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    // A new size changes the view height, so the range is worked out again.
    UpdateScrollRange();
}

bool CComboBoxList::CanScroll() const {
    return GetCount() * kRowHeight > ViewHeight();
}

int CComboBoxList::GetScrollTop() const {
    const CScrollVertical* bar = GetScrollVertical();
    return ComputeVisibleRows(GetCount(), kRowHeight, ViewHeight(), bar->GetPosition(), bar->GetRange())
        .offset;
}

int CComboBoxList::GetFirstVisible() const {
    // Integer division gives the row under the top edge, which may be partly hidden.
    return GetScrollTop() / kRowHeight;
}

CRect CComboBoxList::RowsArea() const {
    CRect area = GetRect();
    if (CanScroll()) {
        // While the list can scroll, the rows stop short of the bar so that none is drawn under
        // it.
        area.right -= kScrollThickness;
    }
    return area;
}

CRect CComboBoxList::GetRowRect(int row) const {
    if (row < 0 || row >= GetCount()) {
        return CRect();
    }
    const CRect area = RowsArea();
    // The rectangle may lie above or below the view when the row is scrolled out.
    const int top = area.top + row * kRowHeight - GetScrollTop();
    return CRect(area.left, top, area.right, top + kRowHeight);
}

int CComboBoxList::RowAt(CPoint pt) const {
    const CRect area = RowsArea();
    if (!area.PtInRect(pt)) {
        return -1;
    }
    // The point is inside the area, so the offset is never negative. Points below the last row of
    // a short list give -1.
    const int row = (pt.y - area.top + GetScrollTop()) / kRowHeight;
    return row < GetCount() ? row : -1;
}

void CComboBoxList::ScrollTo(int top) {
    CScrollVertical* bar = GetScrollVertical();
    // 64-bit arithmetic keeps wanted × range from overflowing. With nothing hidden or no range,
    // the bar goes back to 0.
    const std::int64_t hidden = std::int64_t(GetCount()) * kRowHeight - ViewHeight();
    const std::int64_t range = bar->GetRange();
    std::int64_t position = 0;
    if (hidden > 0 && range > 0) {
        // The smallest position whose offset (position × hidden ÷ range, rounded down) is `top`.
        const std::int64_t wanted = std::clamp<std::int64_t>(top, 0, hidden);
        // With hidden 100 and range 40, top 30 gives position (1200 + 99) / 100 = 12, whose offset
        // is 30. Top 31 gives 13 and offset 32, the first reachable offset not below 31.
        position = (wanted * range + hidden - 1) / hidden;
    }
    // The bar and the list repaint only when SetPosition returns nonzero.
    if (bar->SetPosition(static_cast<int>(position))) {
        bar->UpdateControl(1, 0);
        UpdateControl(1, 0);
    }
}

void CComboBoxList::EnsureVisible(int row) {
    if (row < 0 || row >= GetCount()) {
        return;
    }
    const int top = GetScrollTop();
    const int rowTop = row * kRowHeight;
    // A row above the view is brought to the top edge, and one past the bottom to the bottom edge.
    // A row already fully visible leaves the scroll alone.
    if (rowTop < top) {
        ScrollTo(rowTop);
    } else if (rowTop + kRowHeight > top + ViewHeight()) {
        ScrollTo(rowTop + kRowHeight - ViewHeight());
    }
}

int CComboBoxList::SetHotItem(int row) {
    // -1 clears the highlight, and EnsureVisible ignores it; other rows out of range return 0 and
    // change nothing.
    if (row < -1 || row >= GetCount()) {
        return 0;
    }
    EnsureVisible(row);
    if (hot_.exchange(row) != row) {
        UpdateControl(1, 0);
    }
    return 1;
}

int CComboBoxList::Choose(int row) {
    // Rows out of range send nothing and return 0. This includes -1, from Enter with no highlight
    // or from a release off the rows.
    if (row < 0 || row >= GetCount()) {
        return 0;
    }
    SendMessageW(kNotifyClick, static_cast<unsigned>(row), kChooseTag);
    return 1;
}

void CComboBoxList::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    // Taken before the lock, since RowsArea counts the items through GetCount, which takes
    // itemsLock_ itself.
    const CRect area = RowsArea();
    const CScrollVertical* bar = GetScrollVertical();
    std::lock_guard guard(itemsLock_);
    const int count = static_cast<int>(items_.size());
    if (count == 0) {
        return;
    }
    const VisibleRows rows =
        ComputeVisibleRows(count, kRowHeight, ViewHeight(), bar->GetPosition(), bar->GetRange());
    const TextStyle style = GetTextStyle();
    cairo_save(hdc);
    PathRect(hdc, r);
    // Clipping to the full rectangle cuts off the partly visible first and last rows at the edges.
    cairo_clip(hdc);
    for (int i = rows.first; i <= rows.last; ++i) {
        const ComboItem& item = items_[static_cast<std::size_t>(i)];
        const int top = area.top + i * kRowHeight - rows.offset;
        const CRect row(area.left, top, area.right, top + kRowHeight);
        const bool hot = i == hot_;
        if (hot) {
            // The accent at 20 % with an accent edge: the icons, drawn in the accent, stay visible on it.
            MRender::DrawRoundRectange(hdc, row.left + 3.5f, row.top + 1.5f, row.Width() - 7.0f,
                                       row.Height() - 3.0f, 3.0f, palette::kAccent, 1.0f, true,
                                       palette::kPressedFace);
        }
        int textLeft = row.left + kTextIndent;
        if (const Image* icon = item.icon.get()) {
            // The icon is centred vertically, and the text moves past it by kIconGap.
            const int y = row.top + (kRowHeight - icon->Height()) / 2;
            const int x = row.left + kIconIndent;
            MRender::DrawImage(hdc, icon, CRect(x, y, x + icon->Width(), y + icon->Height()), 0, 0,
                               icon->Width(), icon->Height());
            textLeft = x + icon->Width() + kIconGap;
        }
        // Colour order: a highlighted row is white, and the current row is the accent only when it
        // has no colour of its own. Otherwise the row's own nonzero colour is used, else the
        // control's text colour.
        ARGB colour = item.colour.Value() != 0 ? item.colour : GetTextColor();
        if (hot) {
            colour = palette::kWhite;
        } else if (i == current_ && item.colour.Value() == 0) {
            colour = palette::kAccent;
        }
        // The text stops kIconGap short of the right edge.
        MRender::DrawTextW(hdc, CRect(textLeft, row.top, row.right - kIconGap, row.bottom), item.text, colour,
                           style, kAlignLeft, kVAlignCenter);
    }
    cairo_restore(hdc);
}

int CComboBoxList::DrawSubControls(HDC& hdc, CRect clip) {
    // Only the bar: the rows are the list's own drawing.
    DrawScrolledContent(hdc, clip);
    return 1;
}

int CComboBoxList::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    const int row = RowAt(pt);
    // Moving off the rows keeps the last highlight instead of clearing it.
    if (row >= 0 && hot_.exchange(row) != row) {
        UpdateControl(1, 0);
    }
    return row >= 0 ? 1 : 0;
}

int CComboBoxList::OnControlLButtonDown(unsigned, CPoint pt) {
    // A press is remembered only on a row of an enabled list.
    pressed_ = IsEnabled() && RowAt(pt) >= 0;
    return pressed_ ? 1 : 0;
}

int CComboBoxList::OnControlLButtonUp(unsigned, CPoint pt) {
    const bool pressed = pressed_;
    // pressed_ is cleared before the checks, so a press never carries over to a later release. The
    // row chosen is the one under the release, not the one pressed.
    pressed_ = false;
    if (!pressed || !IsEnabled()) {
        return 0;
    }
    return Choose(RowAt(pt));
}

int CComboBoxList::OnControlScroll(int, unsigned down, CPoint pt) {
    if (!IsEnabled() || !CanScroll()) {
        return 0;
    }
    // One row per notch, and down moves forward.
    ScrollTo(GetScrollTop() + (down ? kRowHeight : -kRowHeight));
    // The row that moved under the pointer is the one it points at now.
    if (const int row = RowAt(pt); row >= 0 && hot_.exchange(row) != row) {
        UpdateControl(1, 0);
    }
    return 1;
}

int CComboBoxList::OnControlKeyDown(unsigned vk, unsigned, unsigned) {
    const int count = GetCount();
    if (!IsEnabled() || count == 0) {
        return 0;
    }
    const int hot = hot_;
    // A page is the number of whole rows in the view, at least 1. With 10 rows, hot 8 and a page
    // of 4, Page Down goes to 9.
    const int page = std::max(1, ViewHeight() / kRowHeight);
    switch (vk) {
    case VK_DOWN:
        // With no highlight, Down starts at the first row and Up at the last.
        SetHotItem(hot < 0 ? 0 : std::min(hot + 1, count - 1));
        return 1;
    case VK_UP:
        SetHotItem(hot < 0 ? count - 1 : std::max(hot - 1, 0));
        return 1;
    case VK_NEXT:
        SetHotItem(std::min(std::max(hot, 0) + page, count - 1));
        return 1;
    case VK_PRIOR:
        SetHotItem(std::max(hot - page, 0));
        return 1;
    case VK_HOME:
        SetHotItem(0);
        return 1;
    case VK_END:
        SetHotItem(count - 1);
        return 1;
    case VK_RETURN:
        // With no highlight, Choose sends nothing, but the key still returns 1.
        Choose(hot);
        return 1;
    default:
        return 0;
    }
}

int CComboBoxList::FindPrefix(const std::wstring& prefix, int start) const {
    std::lock_guard guard(itemsLock_);
    const int count = static_cast<int>(items_.size());
    // An empty list skips the loop, so the modulo never divides by zero. The search starts at
    // start and wraps: with 5 rows, start 5 begins at row 0, and start 3 tries 3, 4, 0, 1, 2.
    for (int step = 0; step < count; ++step) {
        const int row = ((start % count) + count + step) % count;
        if (StartsWithNoCase(items_[static_cast<std::size_t>(row)].text, prefix)) {
            return row;
        }
    }
    return -1;
}

int CComboBoxList::OnControlChar(wchar_t ch) {
    // Control characters below space, and DEL, are not typed.
    if (!IsEnabled() || GetCount() == 0 || ch < L' ' || ch == 0x7F) {
        return 0;
    }
    const std::uint64_t now = Clock::Get().NowMs();
    // A pause longer than kTypeAheadMs starts a new prefix.
    if (typed_.empty() || now - lastTypedMs_ > kTypeAheadMs) {
        typed_.clear();
    }
    lastTypedMs_ = now;
    typed_.push_back(ch);
    const int hot = hot_;
    // The same letter again steps to the next row that starts with it; a longer prefix is looked for
    // from the highlighted row on, so that it stays put while it still matches.
    const bool repeated = std::all_of(typed_.begin(), typed_.end(), [&](wchar_t c) {
        return std::towlower(static_cast<wint_t>(c)) == std::towlower(static_cast<wint_t>(typed_.front()));
    });
    int row = -1;
    if (repeated) {
        // Typing b, b searches for b from the row after the highlight, so each b steps on. Typing
        // b, r searches for br from the highlight itself.
        row = FindPrefix(typed_.substr(0, 1), hot + 1);
    } else {
        row = FindPrefix(typed_, std::max(hot, 0));
    }
    if (row >= 0) {
        SetHotItem(row);
    }
    // Returns 1 even when no row matches; the typed text is kept, and the next key extends it.
    return 1;
}

} // namespace vellum
