/*
 * Implements a control that builds its children by class name through ControlFactory and scrolls
 * them inside its own rectangle. The content size set with SetVirtualWidth and SetVirtualHeight
 * drives LayoutBars, which shows each of the two bar children only while the content is larger
 * than the panel in that direction. GetScrollOffset turns the bar positions into a pixel offset.
 * Drawing, mouse points and repaint rectangles are moved by that offset between content and panel
 * coordinates. Notifications from children go through OnMessage, which repaints the panel on a bar
 * scroll and forwards everything to the parent.
 */
#include "ui/framework/MPanel.h"

#include "ui/framework/ControlFactory.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/PaintManager.h"

namespace vellum {

MPanel::MPanel(MObject* parent, unsigned id, CRect rect, int visible)
    : MControlFont(parent, id, rect, L"", visible, 1, 1) {
    SetDblClk(1);
    // The bars run along the right and bottom edges, kScrollThickness pixels thick: for a panel at
    // (0,0,200,100) the vertical bar gets (193,0,200,100) and the horizontal bar (0,93,200,100).
    vertical_ = CreateControl<CScrollVertical>(
        kVerticalBarId, CRect(rect.right - kScrollThickness, rect.top, rect.right, rect.bottom), 0);
    horizontal_ = CreateControl<CScrollHorizontal>(
        kHorizontalBarId, CRect(rect.left, rect.bottom - kScrollThickness, rect.right, rect.bottom), 0);
}

MControl* MPanel::CreateArea(const wchar_t* className, unsigned id, CRect rect, const wchar_t* text, int a,
                             int b) {
    return CreateControl(0, this, className, id, rect, text, a, b);
}

MControl* MPanel::CreateControl(const wchar_t* className, unsigned id, CRect rect, const wchar_t* text, int a,
                                int b) {
    return CreateControl(1, this, className, id, rect, text, a, b);
}

MControl* MPanel::CreateControl(unsigned list, MObject* parent, const wchar_t* className, unsigned id,
                                CRect rect, const wchar_t* text, int a, int b) {
    // A list other than areas (0) or controls (1) would leave the new control without an owner.
    if (list > 1) {
        return nullptr;
    }
    std::unique_ptr<MControl> control =
        ControlFactory::CreatePanelControl(className, parent, id, rect, text, a, b);
    if (!control) {
        return nullptr;
    }
    MControl* raw = control.get();
    // A control made before the panel has a manager gets none here.
    if (PaintManager* manager = GetManager()) {
        raw->SetManager(manager);
    }
    // The lock that matches the chosen list is held only while the control is appended; the
    // returned pointer refers to the control that list now owns.
    std::lock_guard guard(list == 0 ? AreasLock() : ControlsLock());
    (list == 0 ? Areas() : Controls()).push_back(std::move(control));
    return raw;
}

void MPanel::InitControl(PaintManager* manager) {
    // Setting this flag lets OnControlUpdate widen repaint rectangles with overlapping children
    // from now on.
    initialized_ = 1;
    vertical_->SetManager(manager);
    horizontal_->SetManager(manager);
}

bool MPanel::IsScrolling() const {
    const CRect r = GetRect();
    return enableScroll_ && (virtualHeight_ > r.Height() || virtualWidth_ > r.Width());
}

CPoint MPanel::GetScrollOffset() const {
    const CRect r = GetRect();
    CPoint offset;
    if (virtualHeight_ > r.Height()) {
        const int range = vertical_->GetRange();
        // The bar's range is the full virtual size (set in LayoutBars), so the position scales
        // over the overflow: a panel from top 0 to bottom 100 with virtual height 300 and position
        // 150 gives (0 + 300 - 100) * 150 / 300 = 100 pixels. A zero range yields 0 instead of
        // dividing.
        offset.y = range > 0 ? (r.top + virtualHeight_ - r.bottom) * vertical_->GetPosition() / range : 0;
    }
    if (virtualWidth_ > r.Width()) {
        const int range = horizontal_->GetRange();
        offset.x = range > 0 ? (r.left + virtualWidth_ - r.right) * horizontal_->GetPosition() / range : 0;
    }
    return offset;
}

int MPanel::DrawSubControls(HDC& hdc, CRect clip) {
    if (!IsScrolling()) {
        return MControl::DrawSubControls(hdc, clip);
    }
    // A scrolling panel draws nothing here: its children are drawn shifted by DrawScrolledContent,
    // which a subclass calls.
    return 1;
}

void MPanel::DrawScrolledContent(HDC& hdc, CRect clip) {
    const CRect rect = GetRect();
    const CPoint offset = GetScrollOffset();
    CRect contentClip = CRect::Intersection(clip, rect);
    if (contentClip.IsRectEmpty()) {
        return;
    }
    cairo_save(hdc);
    PathRect(hdc, contentClip);
    cairo_clip(hdc);
    cairo_translate(hdc, -offset.x, -offset.y);
    // After the translation the children draw in content coordinates, so the clip is moved by the
    // same offset to be compared with their rectangles.
    contentClip.OffsetRect(offset.x, offset.y);
    {
        std::lock_guard guard(ControlsLock());
        for (auto& child : Controls()) {
            if (child.get() != vertical_ && child.get() != horizontal_ && child->IsVisible()) {
                child->Draw(hdc, contentClip);
            }
        }
    }
    cairo_restore(hdc);
    // The bars are drawn after the restore, with the untranslated clip, so they stay fixed at the
    // panel edges.
    for (MControl* bar : {static_cast<MControl*>(vertical_), static_cast<MControl*>(horizontal_)}) {
        if (bar->IsVisible()) {
            bar->Draw(hdc, clip);
        }
    }
}

void MPanel::LayoutBars() {
    const CRect r = GetRect();
    {
        // The bars are entries of the control list, so their rectangles change under its lock.
        std::lock_guard guard(ControlsLock());
        const CRect v(r.right - kScrollThickness, r.top, r.right, r.bottom);
        const CRect h(r.left, r.bottom - kScrollThickness, r.right, r.bottom);
        vertical_->SetRect(v);
        horizontal_->SetRect(h);
    }
    const bool showV = virtualHeight_ > r.Height();
    if (showV) {
        // The range is set only when the bar is shown; a hidden bar keeps its old range.
        vertical_->SetRange(virtualHeight_);
    }
    vertical_->SetVisible(showV ? 1 : 0);
    const bool showH = virtualWidth_ > r.Width();
    if (showH) {
        horizontal_->SetRange(virtualWidth_);
    }
    horizontal_->SetVisible(showH ? 1 : 0);
}

void MPanel::SetControlRect(CRect rect) {
    MControl::SetControlRect(rect);
    // A new rectangle drops the content size and hides both bars until the virtual sizes are set
    // again.
    virtualWidth_ = 0;
    virtualHeight_ = 0;
    LayoutBars();
}

void MPanel::SetVirtualHeight(int height) {
    // Negative sizes count as 0.
    virtualHeight_ = std::max(0, height);
    LayoutBars();
    UpdateControl(1, 0);
}

void MPanel::SetVirtualWidth(int width) {
    virtualWidth_ = std::max(0, width);
    LayoutBars();
    UpdateControl(1, 0);
}

int MPanel::OnMousePointChange(CPoint& pt) {
    if (!IsScrolling()) {
        return 0;
    }
    const CPoint offset = GetScrollOffset();
    // Moves the point into content coordinates: (10,20) with an offset of (0,100) becomes
    // (10,120). Returns 1 only when the point was changed.
    pt = pt + offset;
    return 1;
}

int MPanel::OnControlScroll(int, unsigned down, CPoint) {
    // Only the vertical bar moves, whichever bar is given.
    if (!enableScroll_ || virtualHeight_ < GetRect().Height()) {
        return 0;
    }
    // Each notch moves one step up or down; the panel and bar are repainted only when SetPosition
    // reports a change, yet the event is claimed either way.
    if (vertical_->SetPosition(vertical_->GetPosition() + (down ? 1 : -1) * vertical_->GetStep())) {
        UpdateControl(1, 0);
        vertical_->UpdateControl(1, 0);
    }
    return 1;
}

long MPanel::OnControlUpdate(CRect rect, int redraw, MControl* control) {
    if (!control) {
        return 0;
    }
    if (redraw) {
        control->SetUpdate(0, 0);
    }
    const bool isBar = control == vertical_ || control == horizontal_;
    // Bars live in panel coordinates; other children's rectangles are in content coordinates and
    // are moved back by the offset below.
    const CPoint offset = isBar ? CPoint() : GetScrollOffset();
    CRect dirty = rect;
    if (initialized_) {
        // Visible children above the updated one that overlap it must repaint too, so their
        // rectangles join the dirty area.
        ChildControls().ForEachAbove(control, false, [&](MControl* child) {
            if (child->IsVisible() && child->GetRect().Intersects(rect)) {
                child->SetUpdate(0, 0);
                dirty = CRect::Union(dirty, child->GetRect());
            }
        });
    }
    // A child at content (10,150,50,170) with an offset of (0,100) dirties panel (10,50,50,70).
    dirty.OffsetRect(-offset.x, -offset.y);
    // Only the part inside the panel shows; the panel itself is repainted beneath its children.
    dirty = CRect::Intersection(dirty, GetRect());
    if (!dirty.IsRectEmpty()) {
        if (MObject* parent = GetParantObject()) {
            parent->OnControlUpdate(dirty, 0, this);
        } else {
            InvalidateRect(&dirty, 0);
        }
    }
    return 0;
}

long MPanel::OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    // Routes child notifications to the OnMessage hook so a subclass override sees them.
    return OnMessage(id, code, wParam, lParam);
}

long MPanel::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    if (code == kNotifyScroll && (id == kVerticalBarId || id == kHorizontalBarId)) {
        // A scroll notification from either bar changes the offset, so the whole panel is
        // repainted before the message goes on to the parent.
        UpdateControl(1, 0);
    }
    MObject* parent = GetParantObject();
    return parent ? parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

void MPanel::SetControlVisible(int visible) {
    MControl::SetControlVisible(visible);
    // The panel's own window visibility is changed along with the control state.
    SetControlWndVisible(visible);
}

void MPanel::SetControlEnabled(int enabled) {
    MControl::SetControlEnabled(enabled);
    for (MControl* child : GetControls()) {
        // Only children whose state differs are changed, the two bars included, and only visible
        // ones are repainted.
        if (child->IsEnabled() != enabled) {
            child->SetControlEnabled(enabled);
            if (child->IsVisible()) {
                child->UpdateControl(1, 0);
            }
        }
    }
}

long MPanel::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
    for (MControl* child : GetControls()) {
        // The first child that handles the message stops the loop.
        if (child->OnWindowMessage(msg, wParam, lParam)) {
            return 1;
        }
    }
    return 0;
}

} // namespace vellum
