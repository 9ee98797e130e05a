/*
 * Runs a tab strip of TabItemInfo entries, each with an optional picture strip, text, tooltip and
 * page control. lock_ guards items_, the layout fields, hover_, select_ and the animation frame.
 * Layout, LastVisible, TabAt, SelectionRect and RenderCache expect it already held. Selecting a
 * tab shows its page, hides the others and may start a timer that slides the highlight over
 * kAnimateFrames ticks. Painting builds a cache of three or four full-strip pictures (normal,
 * hover, selected) and copies parts of them to the window.
 */
#include "ui/controls/MTabCtrl.h"

#include "ui/controls/ControlPaint.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>
#include <utility>

namespace vellum {

namespace {

// Vertical tabs: the picture stands in the tab's height less this, the text below it.
constexpr int kVerticalTextRoom = 25;
constexpr int kVerticalTextHeight = 36;
constexpr int kVerticalTextSize = 13;
// Horizontal tabs: the picture's distance from the tab's top.
constexpr int kHorizontalIconTop = 10;

// Copies `src` of the cache (cache coordinates, the size of `dst`) to `dst` on the window.
void ShowFromCache(HDC hdc, cairo_surface_t* cache, CPoint src, const CRect& dst) {
    // The SOURCE operator replaces the window's pixels with the cache's, alpha included, inside
    // the clip. The source offset puts cache point src at dst's top left.
    if (!cache || dst.IsRectEmpty()) {
        return;
    }
    cairo_save(hdc);
    cairo_rectangle(hdc, dst.left, dst.top, dst.Width(), dst.Height());
    cairo_clip(hdc);
    cairo_set_source_surface(hdc, cache, dst.left - src.x, dst.top - src.y);
    cairo_set_operator(hdc, CAIRO_OPERATOR_SOURCE);
    cairo_paint(hdc);
    cairo_restore(hdc);
}

// Integer interpolation: from 0 to 100 at frame 3 of 10 gives 30, and the last frame gives exactly
// to.
int Between(int from, int to, int frame, int frames) {
    return from + (to - from) * frame / frames;
}

} // namespace

MTabCtrl::MTabCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    SetCursorEx(kCursorHand);
}

MTabCtrl::~MTabCtrl() {
    if (PaintManager* manager = GetManager()) {
        // Stops the animation timer so the manager keeps none for this object.
        manager->KillTimer(this, kTimerAnimate);
    }
}

void MTabCtrl::SetTabType(int type) {
    {
        std::lock_guard guard(lock_);
        // Any type other than kHorizontal is taken as vertical. The layout keeps the last gap and
        // hide setting.
        type_ = type == kHorizontal ? kHorizontal : kVertical;
        Layout(gap_, hideHidden_);
    }
    UpdateControl(1, 0);
}

int MTabCtrl::GetTabType() const {
    std::lock_guard guard(lock_);
    return type_;
}

int MTabCtrl::InsertItem(unsigned id, const wchar_t* text, const wchar_t* image, MControl* page, int count,
                         int width) {
    TabItemInfo item;
    item.id = id;
    item.text = text ? text : L"";
    item.page = page;
    // A non-positive count means 3 states. An image narrower than its state count is dropped,
    // since its slices would be 0 wide.
    item.stateCount = count > 0 ? count : 3;
    if (image && *image) {
        item.image = Image::Load(Manager::ResolveSkinFile(image));
        if (item.image && item.image->Width() < item.stateCount) {
            item.image.reset();
        }
    }
    if (item.image) {
        item.imageHeight = item.image->Height();
    }
    int index = 0;
    {
        std::lock_guard guard(lock_);
        if (width > 0) {
            // An explicit width wins; otherwise an image 96 wide with 3 states gives slices 32
            // wide, and with no image itemWidth_ is used.
            item.sliceWidth = width;
        } else if (item.image) {
            item.sliceWidth = item.image->Width() / item.stateCount;
        } else {
            item.sliceWidth = itemWidth_;
        }
        items_.push_back(std::move(item));
        index = static_cast<int>(items_.size()) - 1;
        // Layout stores its arguments, so inserting resets the gap to 0 and shows hidden tabs'
        // slots until RefreshItems runs.
        Layout(0, false);
    }
    UpdateControl(1, 0);
    return index;
}

int MTabCtrl::DeleteItem(int index) {
    MControl* page = nullptr;
    {
        std::lock_guard guard(lock_);
        if (!InRange(index)) {
            return 0;
        }
        page = items_[static_cast<size_t>(index)].page;
        items_.erase(items_.begin() + index);
        // Removing an earlier tab shifts select_ down, so the same tab stays selected. Removing
        // the selected tab leaves the index on the next one, and RefreshItems handles running off
        // the end.
        if (select_ > index) {
            --select_;
        }
        hover_ = -1;
        previous_ = -1;
        frame_ = kAnimateFrames;
    }
    if (page) {
        // The page is only hidden, outside the lock; nothing here frees it.
        page->SetVisible(0);
    }
    RefreshItems();
    return 1;
}

int MTabCtrl::GetItemCount() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(items_.size());
}

void MTabCtrl::Layout(int verticalGap, bool hideHidden) {
    gap_ = verticalGap;
    hideHidden_ = hideHidden;
    const CRect r = GetRect();
    int x = r.left + padLeft_;
    int y = r.top + padTop_;
    // Horizontal tabs sit side by side, each itemWidth_ wide; vertical tabs are stacked,
    // stripWidth_ wide, with verticalGap between them. A hidden tab takes no room only when
    // hideHidden is set; otherwise it keeps its slot, and TabAt still skips it.
    for (TabItemInfo& item : items_) {
        item.markerRect = CRect();
        if (hideHidden && !item.visible) {
            item.rect = CRect();
            continue;
        }
        if (type_ == kHorizontal) {
            item.rect = CRect(x, y, x + itemWidth_, y + tabHeight_);
            x += itemWidth_;
        } else {
            item.rect = CRect(x, y, x + stripWidth_, y + tabHeight_);
            y += tabHeight_ + verticalGap;
        }
    }
}

int MTabCtrl::LastVisible() const {
    for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
        if (items_[static_cast<size_t>(i)].visible) {
            return i;
        }
    }
    return -1;
}

void MTabCtrl::RefreshItems() {
    {
        std::lock_guard guard(lock_);
        // Refreshing always lays out with a gap of 1 and hidden tabs collapsed.
        Layout(1, true);
        if (select_ >= static_cast<int>(items_.size())) {
            // The selection lands on the last visible tab without animation, or on -1 when none is
            // visible.
            select_ = LastVisible();
            previous_ = -1;
            frame_ = kAnimateFrames;
        }
        if (!InRange(hover_)) {
            hover_ = -1;
        }
    }
    ShowPages();
    UpdateControl(1, 0);
}

void MTabCtrl::ShowPages() {
    // The pages are gathered under the lock and shown or hidden after it is released, so
    // SetVisible runs without lock_ held.
    std::vector<std::pair<MControl*, int>> pages;
    {
        std::lock_guard guard(lock_);
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].page) {
                pages.emplace_back(items_[i].page, static_cast<int>(i) == select_ ? 1 : 0);
            }
        }
    }
    // A page shared by two tabs shows when either is selected.
    for (const auto& [page, shown] : pages) {
        if (!shown) {
            page->SetVisible(0);
        }
    }
    for (const auto& [page, shown] : pages) {
        if (shown) {
            page->SetVisible(1);
        }
    }
}

namespace {

// A size shared out among `count` tabs, clamped; the minimum is the maximum when not positive.
int SharedSize(int room, int count, int maximum, int minimum) {
    // Room 300, 4 tabs, maximum 100 and minimum 60 give 75. Room 200 gives 50, raised to 60, so
    // the tabs overflow.
    if (minimum <= 0) {
        minimum = maximum;
    }
    return std::max(minimum, std::min(room / count, maximum));
}

} // namespace

void MTabCtrl::ShareItemSize(bool width, int maximum, int minimum, int refresh) {
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        // An empty strip returns here, so SharedSize never divides by zero.
        if (items_.empty()) {
            return;
        }
        const CRect r = GetRect();
        // Width shares the room between the left and right pads into itemWidth_; height shares the
        // room between the top and bottom pads into tabHeight_.
        const int room = width ? r.Width() - padLeft_ - padRight_ : r.Height() - padTop_ - padBottom_;
        int& size = width ? itemWidth_ : tabHeight_;
        const int shared = SharedSize(room, static_cast<int>(items_.size()), maximum, minimum);
        changed = shared != size;
        size = shared;
    }
    if (changed && refresh) {
        RefreshItems();
    }
}

void MTabCtrl::SetItemWidth(int maximum, int minimum, int refresh) {
    ShareItemSize(true, maximum, minimum, refresh);
}

void MTabCtrl::SetItemHeight(int maximum, int minimum, int refresh) {
    ShareItemSize(false, maximum, minimum, refresh);
}

int MTabCtrl::GetItemWidth() const {
    std::lock_guard guard(lock_);
    return itemWidth_;
}

void MTabCtrl::SetTabCtrlWidth(int width) {
    std::lock_guard guard(lock_);
    // Like the pad setters, this neither lays out nor repaints; the value takes effect at the next
    // Layout.
    stripWidth_ = std::max(0, width);
}

void MTabCtrl::SetTabCtrlHeight(int height) {
    std::lock_guard guard(lock_);
    tabHeight_ = std::max(0, height);
}

int MTabCtrl::GetCtrlWidth() const {
    std::lock_guard guard(lock_);
    return stripWidth_;
}

int MTabCtrl::GetCtrlHeight() const {
    std::lock_guard guard(lock_);
    return tabHeight_;
}

void MTabCtrl::SetLeftRightPading(int left, int right) {
    std::lock_guard guard(lock_);
    padLeft_ = left;
    padRight_ = right;
}

void MTabCtrl::SetTopBottomPading(int top, int bottom) {
    std::lock_guard guard(lock_);
    padTop_ = top;
    padBottom_ = bottom;
}

int MTabCtrl::SetSelectItem(int index) {
    int previous = -1;
    bool animate = false;
    {
        std::lock_guard guard(lock_);
        // -1 is returned for a bad index, and the previous selection (possibly -1) otherwise;
        // reselecting the current tab returns it without a notification.
        if (!InRange(index)) {
            return -1;
        }
        if (index == select_) {
            return select_;
        }
        previous = select_;
        previous_ = previous;
        select_ = index;
        hover_ = -1;
        // The slide needs animation turned on and a real previous tab. Otherwise the frame is set
        // to the end and any running timer is stopped.
        animate = animate_ && InRange(previous);
        frame_ = animate ? 0 : kAnimateFrames;
    }
    // The notification carries the new index and is sent before the pages switch.
    SendMessageW(kNotifyClick, static_cast<unsigned>(index), 0);
    ShowPages();
    PaintManager* manager = GetManager();
    if (manager) {
        if (animate) {
            manager->SetTimer(this, kTimerAnimate, kAnimateMs);
        } else {
            manager->KillTimer(this, kTimerAnimate);
        }
    }
    UpdateControl(0, 0);
    CRect extra;
    {
        std::lock_guard guard(lock_);
        // An extra area set through SetUpdataRect is repainted on every selection change.
        extra = updateRect_;
    }
    if (!extra.IsRectEmpty()) {
        InvalidateRect(&extra, 0);
    }
    return previous;
}

int MTabCtrl::GetSelectItem() const {
    std::lock_guard guard(lock_);
    return select_;
}

int MTabCtrl::GetHoverItem() const {
    std::lock_guard guard(lock_);
    return hover_;
}

int MTabCtrl::SetItemVisible(int index, int visible) {
    {
        std::lock_guard guard(lock_);
        if (!InRange(index)) {
            return 0;
        }
        // Only the flag changes. The tab keeps its rectangle until RefreshItems, though drawing
        // and hit tests skip it at once.
        items_[static_cast<size_t>(index)].visible = visible ? 1 : 0;
    }
    UpdateControl(1, 0);
    return 1;
}

int MTabCtrl::GetItemVisible(int index) const {
    std::lock_guard guard(lock_);
    return InRange(index) ? items_[static_cast<size_t>(index)].visible : 0;
}

int MTabCtrl::SetItemText(int index, const wchar_t* text) {
    {
        std::lock_guard guard(lock_);
        if (!InRange(index)) {
            return 0;
        }
        items_[static_cast<size_t>(index)].text = text ? text : L"";
    }
    UpdateControl(1, 0);
    return 1;
}

unsigned MTabCtrl::GetItemID(int index) const {
    std::lock_guard guard(lock_);
    return InRange(index) ? items_[static_cast<size_t>(index)].id : 0;
}

TabItemInfo* MTabCtrl::GetItemInfo(int index) {
    std::lock_guard guard(lock_);
    // The pointer outlives the lock and stays valid only until items_ is next changed by
    // InsertItem or DeleteItem.
    return InRange(index) ? &items_[static_cast<size_t>(index)] : nullptr;
}

CRect MTabCtrl::GetItemRect(int index) const {
    std::lock_guard guard(lock_);
    return InRange(index) ? items_[static_cast<size_t>(index)].rect : CRect();
}

int MTabCtrl::SetTabTooltip(int index, const wchar_t* text) {
    std::lock_guard guard(lock_);
    if (!InRange(index)) {
        return 0;
    }
    TabItemInfo& item = items_[static_cast<size_t>(index)];
    item.tooltipText = text ? text : L"";
    // Empty text turns the tooltip off.
    item.tooltip = item.tooltipText.empty() ? 0 : 1;
    return 1;
}

void MTabCtrl::ClearTabTooltip() {
    {
        std::lock_guard guard(lock_);
        for (TabItemInfo& item : items_) {
            item.tooltip = 0;
            item.tooltipText.clear();
        }
    }
    PaintManager* manager = GetManager();
    // A tooltip currently shown is cleared only when this control owns it.
    if (manager && manager->GetTooltipOwner() == GetControlID()) {
        ClearTooltip();
    }
}

MControl* MTabCtrl::CreatePanel(const wchar_t* className, unsigned id, CRect rect) {
    std::unique_ptr<MControl> page = ControlFactory::CreatePanelControl(className, this, id, rect, L"", 0, 1);
    // Returns nullptr when the factory makes nothing for className; otherwise ownership passes to
    // AddControl.
    return page ? AddControl(std::move(page), 1) : nullptr;
}

void MTabCtrl::EnableAnimateChangeTab(int on) {
    std::lock_guard guard(lock_);
    animate_ = on ? 1 : 0;
}

void MTabCtrl::SetUpdataRect(CRect rect) {
    std::lock_guard guard(lock_);
    updateRect_ = rect;
}

bool MTabCtrl::PtInTabButton(CPoint pt, const TabItemInfo& item) const {
    return item.visible && item.rect.PtInRect(pt);
}

int MTabCtrl::TabAt(CPoint pt) const {
    // The first visible tab containing the point wins; -1 means none.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (PtInTabButton(pt, items_[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CRect MTabCtrl::SelectionRect() const {
    if (!InRange(select_)) {
        return {};
    }
    const CRect to = items_[static_cast<size_t>(select_)].rect;
    // With the animation finished or no previous tab, the selected tab's own rectangle is
    // returned.
    if (frame_ >= kAnimateFrames || !InRange(previous_)) {
        return to;
    }
    const CRect from = items_[static_cast<size_t>(previous_)].rect;
    if (from.IsRectEmpty() || to.IsRectEmpty()) {
        return to;
    }
    // The highlight slides from the old tab's corner towards the new one, with the new tab's size.
    // Tops 0 and 120 halfway through the frames give top 60.
    const int left = Between(from.left, to.left, frame_, kAnimateFrames);
    const int top = Between(from.top, to.top, frame_, kAnimateFrames);
    return CRect(left, top, left + to.Width(), top + to.Height());
}

void MTabCtrl::SetHover(int index) {
    std::wstring tip;
    CRect tipRect;
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        // The hover index is stored even when unchanged, but the tooltip work and the repaint
        // happen only on a change.
        changed = hover_ != index;
        hover_ = index;
        if (InRange(index) && items_[static_cast<size_t>(index)].tooltip) {
            tip = items_[static_cast<size_t>(index)].tooltipText;
            tipRect = items_[static_cast<size_t>(index)].rect;
        }
    }
    if (!changed) {
        return;
    }
    PaintManager* manager = GetManager();
    // A tab with a tooltip takes ownership of the shared tooltip; moving to a tab without one
    // clears it only if this control owns it.
    if (manager && !tip.empty()) {
        manager->SetTooltip(tip, tipRect);
        manager->SetTooltipOwner(GetControlID());
    } else if (manager && manager->GetTooltipOwner() == GetControlID()) {
        ClearTooltip();
    }
    UpdateControl(0, 0);
}

int MTabCtrl::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    int index = -1;
    {
        std::lock_guard guard(lock_);
        index = TabAt(pt);
    }
    SetHover(index);
    return index >= 0 ? 1 : 0;
}

int MTabCtrl::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    std::lock_guard guard(lock_);
    // The press is claimed only over a tab.
    pressed_ = TabAt(pt) >= 0 ? 1 : 0;
    return pressed_;
}

int MTabCtrl::OnControlLButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    int index = -1;
    {
        std::lock_guard guard(lock_);
        pressed_ = 0;
        index = TabAt(pt);
    }
    // The selection changes on release over a tab, whatever was under the press.
    if (index < 0) {
        return 0;
    }
    SetHover(index);
    SetSelectItem(index);
    return 1;
}

int MTabCtrl::OnControlScroll(int bar, unsigned down, CPoint pt) {
    MControl* page = nullptr;
    {
        std::lock_guard guard(lock_);
        const int index = TabAt(pt);
        // The wheel is handed on only while over the selected tab.
        if (index < 0 || index != select_) {
            return 0;
        }
        page = items_[static_cast<size_t>(index)].page;
    }
    if (!page) {
        return 0;
    }
    // The page gets the notch at its own centre, so it scrolls as though the pointer were over it.
    page->OnScroll(bar, down, page->GetRect().CenterPoint());
    return 1;
}

int MTabCtrl::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
    MControl* page = nullptr;
    {
        std::lock_guard guard(lock_);
        if (InRange(select_)) {
            page = items_[static_cast<size_t>(select_)].page;
        }
    }
    // A page of this control's own gets the keys through the routing to children.
    if (page && page->GetParantObject() != this && page->OnKeyDown(vk, repeat, modifiers)) {
        return 1;
    }
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

int MTabCtrl::OnControlTimer() {
    bool done = false;
    {
        std::lock_guard guard(lock_);
        // Each tick advances one frame and repaints. The timer stops once the last frame is
        // reached, including on a tick that arrives after it.
        if (frame_ >= kAnimateFrames) {
            done = true;
        } else {
            ++frame_;
            done = frame_ >= kAnimateFrames;
        }
    }
    if (done) {
        if (PaintManager* manager = GetManager()) {
            manager->KillTimer(this, kTimerAnimate);
        }
    }
    UpdateControl(0, 0);
    return 1;
}

void MTabCtrl::SetControlRect(CRect rect) {
    MControlFont::SetControlRect(rect);
    {
        std::lock_guard guard(lock_);
        // Tab rectangles are absolute, so moving or resizing the control lays them out again.
        Layout(gap_, hideHidden_);
    }
    UpdateControl(1, 0);
}

void MTabCtrl::RenderCache(cairo_t* cache, HDC hdc, const CRect& r) {
    // Vertical builds four columns side by side, each column wide; horizontal builds three rows
    // stacked, each the control's height. Picture k starts from the background beneath
    // (CopyBeneath) with every tab drawn in state k.
    const bool vertical = type_ == kVertical;
    const int pictures = vertical ? 4 : 3;
    const int column = vertical ? std::min(r.Width(), padLeft_ + stripWidth_ + padRight_) : r.Width();
    TextStyle style = GetTextStyle();
    style.sizePx = kVerticalTextSize;
    for (int k = 0; k < pictures; ++k) {
        const CPoint origin = vertical ? CPoint(k * column, 0) : CPoint(0, k * r.Height());
        const CRect slot(origin.x, origin.y, origin.x + column, origin.y + r.Height());
        ControlPaint::CopyBeneath(cache, hdc, r, slot);
        for (const TabItemInfo& item : items_) {
            if (!item.visible || item.rect.IsRectEmpty()) {
                continue;
            }
            CRect tab = item.rect;
            tab.OffsetRect(origin.x - r.left, origin.y - r.top);
            if (item.image) {
                const int slice =
                    vertical ? std::min(k, item.stateCount - 1) : (k == 1 && item.stateCount > 1 ? 1 : 0);
                const int x = tab.left + (tab.Width() - item.sliceWidth) / 2;
                // Tab height 100 with an image 40 high puts the image at top + (100 - 25 - 40) / 2
                // = top + 17.
                const int y = vertical ? tab.top + (tab.Height() - kVerticalTextRoom - item.imageHeight) / 2
                                       : tab.top + kHorizontalIconTop;
                MRender::DrawImage(cache, item.image.get(),
                                   CRect(x, y, x + item.sliceWidth, y + item.imageHeight),
                                   slice * item.sliceWidth, 0, item.sliceWidth, item.imageHeight);
            }
            if (vertical && !item.text.empty()) {
                // The same tab puts the text at top + 40 + (100 - 40 - 36) / 2 + 3 = top + 55. The
                // text is white in picture 0 and kVerticalTextSelected in the others.
                const int top = tab.top + item.imageHeight +
                                (tab.Height() - item.imageHeight - kVerticalTextHeight) / 2 + 3;
                MRender::DrawTextW(cache, CRect(tab.left, top, tab.right, top + kVerticalTextHeight),
                                   item.text, k == 0 ? ARGB(0xFFFFFFFF) : kVerticalTextSelected, style,
                                   kAlignCenter, kVAlignCenter);
            }
        }
    }
}

long MTabCtrl::OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    MObject* parent = GetParantObject();
    // Messages go to the parent unchanged; 0 without one.
    return parent ? parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

void MTabCtrl::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    // The lock is held for the whole paint, so layout and selection cannot change mid-draw.
    std::lock_guard guard(lock_);
    const bool vertical = type_ == kVertical;
    const int column = vertical ? std::min(r.Width(), padLeft_ + stripWidth_ + padRight_) : r.Width();
    if (column <= 0) {
        return;
    }
    // The cache is rebuilt when GetUpdate reports none pending or when there is no surface. It is
    // sized column * 4 by height for vertical, or width by height * 3 for horizontal.
    if (!GetUpdate() || !CacheSurface()) {
        cairo_t* cache =
            UpdateMemDC(hdc, vertical ? column * 4 : r.Width(), vertical ? r.Height() : r.Height() * 3);
        if (!cache) {
            return;
        }
        RenderCache(cache, hdc, r);
    }
    cairo_surface_t* surface = CacheSurface();
    cairo_surface_flush(surface);
    // Picture 0 covers only the strip's column; the rest of the control is not drawn here.
    ShowFromCache(hdc, surface, CPoint(0, 0), CRect(r.left, r.top, r.left + column, r.bottom));
    // The hover picture (second column or row), then the selection's (third column, second row).
    const auto show = [&](const CRect& tab, int picture) {
        // dst is clipped to the control, and src is the same spot in the chosen picture.
        const CRect dst = CRect::Intersection(tab, r);
        const CPoint src = vertical ? CPoint(dst.left - r.left + picture * column, dst.top - r.top)
                                    : CPoint(dst.left - r.left, dst.top - r.top + picture * r.Height());
        ShowFromCache(hdc, surface, src, dst);
    };
    if (InRange(hover_) && items_[static_cast<size_t>(hover_)].visible) {
        show(items_[static_cast<size_t>(hover_)].rect, 1);
    }
    if (InRange(select_) && items_[static_cast<size_t>(select_)].visible) {
        // The selection uses the possibly sliding rectangle: column 2 for vertical, and row 1, the
        // same as hover, for horizontal.
        show(SelectionRect(), vertical ? 2 : 1);
    }
}

} // namespace vellum
