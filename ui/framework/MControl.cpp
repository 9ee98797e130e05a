/*
 * Base of the control tree. Each control holds two child lists: areas_, drawn behind it and passed
 * updates, and controls_, which also take input, focus and timers. SetManager pushes the paint
 * manager down the tree. AddControl and the Remove methods keep the manager informed. Mouse input
 * reaches a child either as the raw point or after OnMousePointChange, and a press picks hot_, the
 * child that then receives the drag and the release. Repaint requests climb to the parent through
 * OnControlUpdate, and notifications climb through SendMessageW with the control's id. UpdateMemDC
 * and UpdateAnimateDC keep offscreen surfaces at the screen's density.
 */
#include "ui/framework/MControl.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/DisplayScale.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>

namespace vellum {

const wchar_t* const kCursorArrow = L"arrow";
const wchar_t* const kCursorWait = L"wait";
const wchar_t* const kCursorCross = L"cross";
const wchar_t* const kCursorSizeWE = L"sizewe";
const wchar_t* const kCursorSizeNS = L"sizens";
const wchar_t* const kCursorHand = L"hand";
const wchar_t* const kCursorHelp = L"help";

// The flags are normalised to 0 or 1, so the equality checks in SetVisible and SetEnabled work.
MControl::MControl(MObject* parent, unsigned id, CRect rect, int visible, int enabled, int response)
    : parent_(parent), id_(id), rect_(rect), visible_(visible ? 1 : 0), enabled_(enabled ? 1 : 0),
      response_(response ? 1 : 0) {}

MControl::~MControl() {
    if (PaintManager* manager = manager_.load()) {
        // Drops this control from the manager before the child lists are emptied.
        manager->ForgetControl(this, false);
    }
    areas_.Clear();
    controls_.Clear();
}

// An invisible control is never hit.
int MControl::PtInRect(CPoint pt) {
    return visible_ && GetRect().PtInRect(pt) ? 1 : 0;
}

// Only controls_ are drawn here; areas_ are drawn by Draw before the control itself.
int MControl::DrawSubControls(HDC& hdc, CRect clip) {
    controls_.ForEach([&](MControl* child) {
        if (child->IsVisible()) {
            child->Draw(hdc, clip);
        }
    });
    return 1;
}

// Passes the flag to every child whose rectangle overlaps this control's, areas_ first.
void MControl::SetUpdate(int valid, unsigned long value) {
    cacheValid_ = valid;
    const CRect rect = GetRect();
    auto pass = [&](MControl* child) {
        if (child->GetRect().Intersects(rect)) {
            child->SetUpdate(valid, value);
        }
    };
    areas_.ForEach(pass);
    controls_.ForEach(pass);
}

int MControl::SetControlFocus(int focus) {
    if (!focus) {
        // Losing focus clears it down the whole subtree. Gaining focus is not passed down.
        controls_.ForEach([](MControl* child) { child->SetControlFocus(0); });
    }
    return 0;
}

void MControl::SetControlRect(CRect rect) {
    std::lock_guard guard(rectLock_);
    rect_ = rect;
}

int MControl::OnControlSetCursor(unsigned, CPoint pt) {
    const int cursor = cursor_;
    // A negative cursor_ means the control has no cursor of its own and leaves the choice to
    // others.
    if (cursor < 0 || !PtInRect(pt)) {
        return 0;
    }
    if (PaintManager* manager = GetManager()) {
        manager->SetCursor(static_cast<CursorShape>(cursor));
    }
    return 1;
}

int MControl::OnControlKeyDown(unsigned vk, unsigned, unsigned modifiers) {
    // A zero accelKey_ disables the match, and the modifiers must be equal exactly.
    return accelKey_ != 0 && accelKey_ == vk && accelModifiers_ == modifiers ? 1 : 0;
}

void MControl::InvalidateRect(const CRect* rect, int erase) {
    PaintManager* manager = GetManager();
    if (!manager) {
        return;
    }
    // A layered window is always repainted whole; otherwise only the given rectangle, or the
    // control's own.
    if (manager->IsLayered()) {
        manager->Invalidate();
    } else {
        manager->InvalidateRect(rect ? *rect : GetRect(), erase);
    }
}

MControl* MControl::ChildAt(CPoint pt, bool needEnabled) {
    CPoint changed = pt;
    OnMousePointChange(changed);
    // FindLast makes the most recently added matching child win where children overlap.
    return controls_.FindLast([&](MControl* child) {
        const CPoint p = UsesRawPoint(child) ? pt : changed;
        return child->PtInRect(p) && child->IsVisible() && child->GetRresponse() &&
               (!needEnabled || child->IsEnabled());
    });
}

int MControl::OnMouseMove(unsigned keys, CPoint pt) {
    if (!visible_ || !response_) {
        return 0;
    }
    lastPoint_ = pt;
    CPoint changed = pt;
    OnMousePointChange(changed);
    // The hot child gets the move first and keeps it while the point stays in it and it accepts
    // the mouse.
    MControl* hot = hot_;
    const bool hadHot = hot != nullptr;
    if (hot) {
        const CPoint p = UsesRawPoint(hot) ? pt : changed;
        if (hot->PtInRect(p) && hot->OnCheckMouseResponse(keys, p)) {
            return hot->OnMouseMove(keys, p);
        }
        // After a press inside this control, the hot child keeps getting moves outside its
        // rectangle, as a drag, and the move counts as handled.
        if (pressedInside_) {
            hot->OnMouseMove(keys, p);
            return 1;
        }
    }
    hot_ = nullptr;
    PaintManager* manager = GetManager();
    // The tooltip is set only when the manager's owner id differs, so repeated moves do not reset
    // it.
    if (manager && PtInRect(pt) && OnCheckMouseResponse(keys, pt) && manager->GetTooltipOwner() != id_) {
        const std::wstring tip = GetTooltip();
        if (!tip.empty()) {
            manager->SetTooltip(tip, GetRect());
            manager->SetTooltipOwner(id_);
        }
    }
    OnControlSetCursor(keys, changed);
    const int own = OnControlMouseMove(keys, changed);
    // During a press no new hot child is chosen; otherwise the last child that both handles the
    // move and contains the point becomes hot.
    if (!pressedInside_) {
        controls_.ForEach([&](MControl* child) {
            const CPoint p = UsesRawPoint(child) ? pt : changed;
            if (child->OnMouseMove(keys, p) && child->PtInRect(p)) {
                hot_ = child;
            }
        });
    }
    // Reports handled whenever a child was or became hot, else this control's own result.
    return hot_ || hadHot ? 1 : own;
}

int MControl::RouteButton(UINT which, unsigned keys, CPoint pt) {
    if (!visible_ || !response_) {
        return 0;
    }
    lastPoint_ = pt;
    CPoint changed = pt;
    OnMousePointChange(changed);
    const bool down = which == WM_LBUTTONDOWN || which == WM_RBUTTONDOWN;
    const bool left = which == WM_LBUTTONDOWN || which == WM_LBUTTONUP;
    if (down) {
        // On a press, hot_ is re-picked among enabled children. On a release it stays, so the
        // release reaches the child that was pressed even when the pointer is now elsewhere.
        pressedInside_ = GetRect().PtInRect(pt) ? 1 : 0;
        hot_ = ChildAt(pt, true);
    } else {
        pressedInside_ = 0;
    }
    if (MControl* hot = hot_) {
        const CPoint p = UsesRawPoint(hot) ? pt : changed;
        switch (which) {
        case WM_LBUTTONDOWN:
            return hot->OnLButtonDown(keys, p);
        case WM_RBUTTONDOWN:
            return hot->OnRButtonDown(keys, p);
        case WM_LBUTTONUP:
            return hot->OnLButtonUp(keys, p);
        default:
            return hot->OnRButtonUp(keys, p);
        }
    }
    if (down) {
        // Only a press that no child took gives this control the focus.
        TakeFocus();
        return left ? OnControlLButtonDown(keys, changed) : OnControlRButtonDown(keys, changed);
    }
    return left ? OnControlLButtonUp(keys, changed) : OnControlRButtonUp(keys, changed);
}

int MControl::OnLButtonDown(unsigned keys, CPoint pt) {
    return RouteButton(WM_LBUTTONDOWN, keys, pt);
}
int MControl::OnLButtonUp(unsigned keys, CPoint pt) {
    return RouteButton(WM_LBUTTONUP, keys, pt);
}
int MControl::OnRButtonDown(unsigned keys, CPoint pt) {
    return RouteButton(WM_RBUTTONDOWN, keys, pt);
}
int MControl::OnRButtonUp(unsigned keys, CPoint pt) {
    return RouteButton(WM_RBUTTONUP, keys, pt);
}

int MControl::OnLButtonDblClk(unsigned keys, CPoint pt) {
    return RouteDblClk(true, keys, pt);
}

int MControl::OnRButtonDblClk(unsigned keys, CPoint pt) {
    return RouteDblClk(false, keys, pt);
}

int MControl::RouteDblClk(bool left, unsigned keys, CPoint pt) {
    if (!visible_ || !response_) {
        return 0;
    }
    // With neither double clicks nor a hot child, the event is routed as a press.
    if (!dblClk_ && !hot_) {
        // Without double clicks the second click is a press like the first.
        return RouteButton(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys, pt);
    }
    CPoint changed = pt;
    OnMousePointChange(changed);
    if (MControl* hot = hot_) {
        const CPoint p = UsesRawPoint(hot) ? pt : changed;
        // A child that does not take double clicks sees a second press.
        if (left) {
            return hot->GetDblClk() ? hot->OnLButtonDblClk(keys, p) : hot->OnLButtonDown(keys, p);
        }
        return hot->GetDblClk() ? hot->OnRButtonDblClk(keys, p) : hot->OnRButtonDown(keys, p);
    }
    if (!left) {
        return OnControlRButtonDblClk(keys, changed);
    }
    if (GetRect().PtInRect(pt)) {
        CPoint where = pt;
        // Only a left double click inside the rectangle notifies the parent, and the position is
        // passed as the address of a local that lives only during the call.
        SendMessageW(kNotifyDoubleClick, keys, reinterpret_cast<long>(&where));
    }
    return OnControlLButtonDblClk(keys, changed);
}

int MControl::OnScroll(int bar, unsigned down, CPoint pt) {
    // Unlike the other routes, scrolling also requires the control to be enabled.
    if (!visible_ || !response_ || !enabled_) {
        return 0;
    }
    CPoint changed = pt;
    OnMousePointChange(changed);
    if (MControl* hot = hot_) {
        const CPoint p = UsesRawPoint(hot) ? pt : changed;
        if (hot->PtInRect(p) && hot->OnCheckMouseResponse(0, p)) {
            return hot->OnScroll(bar, down, p);
        }
    }
    if (!GetRect().PtInRect(pt)) {
        return 0;
    }
    // The control's own handler comes before its children, and the first child under the point
    // that handles the scroll ends the search.
    if (int handled = OnControlScroll(bar, down, changed)) {
        return handled;
    }
    int handled = 0;
    controls_.FindFirst([&](MControl* child) {
        const CPoint p = UsesRawPoint(child) ? pt : changed;
        return child->PtInRect(p) && (handled = child->OnScroll(bar, down, p)) != 0;
    });
    return handled;
}

int MControl::OnKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
    if (!visible_ || !response_) {
        return 0;
    }
    // Down the chain of focused children; the list stays locked while the focused one handles the key.
    {
        std::lock_guard guard(controls_.Lock());
        MControl* focusedChild = controls_.FindFirst([](MControl* child) { return child->IsFocused(); });
        if (focusedChild && focusedChild->IsVisible() && focusedChild->GetRresponse()) {
            return focusedChild->OnKeyDown(vk, repeat, modifiers);
        }
    }
    // After any focused child comes the hot child, then this control's accelerator, then the
    // remaining children.
    if (MControl* hot = hot_; hot && hot->OnKeyDown(vk, repeat, modifiers)) {
        return 1;
    }
    if (OnControlKeyDown(vk, repeat, modifiers)) {
        // A matched accelerator also notifies the parent with the key and modifiers.
        SendMessageW(kNotifyKeyHandled, vk, static_cast<long>(modifiers));
        return 1;
    }
    MControl* handler = controls_.FindFirst(
        [&](MControl* child) { return child != hot_ && child->OnKeyDown(vk, repeat, modifiers); });
    return handler ? 1 : 0;
}

int MControl::OnTimer() {
    int result = OnControlTimer();
    controls_.ForEach([&](MControl* child) {
        // Children without a running timer, or that are hidden, are not ticked. Any tick that
        // reports work makes the result 1.
        if (child->IsRunTimer() && child->IsVisible() && child->OnTimer()) {
            result = 1;
        }
    });
    return result ? 1 : 0;
}

void MControl::Draw(HDC& hdc, CRect clip) {
    const CRect rect = GetRect();
    // Nothing is drawn when the control is hidden or its rectangle misses the clip.
    if (!visible_ || !rect.Intersects(clip)) {
        return;
    }
    // Overlapping areas come first, then the control, then its children on top.
    areas_.ForEach([&](MControl* area) {
        if (area->GetRect().Intersects(rect)) {
            area->Draw(hdc, clip);
        }
    });
    DrawControl(hdc, clip);
    DrawSubControls(hdc, clip);
}

void MControl::SetManager(PaintManager* manager) {
    manager_ = manager;
    // InitControl runs on every call. Children only receive the manager when they have none yet.
    InitControl(manager);
    auto pass = [&](MControl* child) {
        if (!child->GetManager()) {
            child->SetManager(manager);
        }
    };
    areas_.ForEach(pass);
    controls_.ForEach(pass);
}

std::vector<MControl*> MControl::GetControls() {
    return controls_.Snapshot();
}

std::vector<MControl*> MControl::GetAreas() {
    return areas_.Snapshot();
}

MControl* MControl::GetControl(unsigned id) {
    // controls_ is searched before areas_.
    MControl* found = controls_.Find(id);
    return found ? found : areas_.Find(id);
}

MControl* MControl::AddControl(std::unique_ptr<MControl> control, unsigned list) {
    // List 0 is areas_, list 1 is controls_; any other value, or a null control, adds nothing.
    if (!control || list > 1) {
        return nullptr;
    }
    MControl* raw = control.get();
    raw->SetParent(this);
    // The parent and manager are set before the child joins the list.
    if (PaintManager* manager = GetManager(); manager && !raw->GetManager()) {
        raw->SetManager(manager);
    }
    return (list == 0 ? areas_ : controls_).Add(std::move(control));
}

void MControl::RemoveControl(MControl* control) {
    if (!control) {
        return;
    }
    if (PaintManager* manager = GetManager()) {
        // The manager forgets the control before it leaves the lists, and hot_ is cleared so no
        // route reaches it.
        manager->ForgetControl(control, true);
    }
    if (hot_ == control) {
        hot_ = nullptr;
    }
    if (!controls_.Take(control)) {
        areas_.Take(control);
    }
}

void MControl::RemoveAllControl() {
    // Cleared first, so no route picks a child while the lists are emptied.
    hot_ = nullptr;
    for (ControlList* list : {&areas_, &controls_}) {
        for (auto& c : list->TakeAll()) {
            // The manager is asked for each taken control, areas_ first.
            if (PaintManager* manager = GetManager()) {
                manager->ForgetControl(c.get(), true);
            }
        }
    }
}

CRect MControl::GetRect() const {
    // Reads and writes of the rectangle both go through rectLock_, so a reader never sees a
    // half-written one.
    std::lock_guard guard(rectLock_);
    return rect_;
}

void MControl::SetRect(CRect rect) {
    const CRect old = GetRect();
    SetControlRect(rect);
    if (visible_) {
        // Updates the union of the old and new rectangles, so the area the control left is redrawn
        // as well.
        UpdateControl(CRect::Union(old, GetRect()), 1, 0);
    }
}

void MControl::SetVisible(int visible) {
    SetVisible(visible, 1);
}

void MControl::SetVisible(int visible, int repaint) {
    visible = visible ? 1 : 0;
    if (visible == visible_) {
        return;
    }
    SetControlVisible(visible);
    if (repaint) {
        // force is 1, so hiding still reports the area for repaint.
        UpdateControl(GetRect(), 1, 1);
    }
}

void MControl::SetEnabled(int enabled) {
    enabled = enabled ? 1 : 0;
    if (enabled == enabled_) {
        return;
    }
    SetControlEnabled(enabled);
    // Enabling or disabling repaints only a visible control.
    if (visible_) {
        UpdateControl(1, 0);
    }
}

int MControl::IsParentVisible() {
    MObject* parent = parent_;
    while (parent) {
        // The walk counts as visible on reaching an MDialog or a parent that is not an MControl,
        // and as hidden at the first hidden ancestor. The control's own visibility is not checked.
        if (parent->IsClass(L"MDialog")) {
            return 1;
        }
        auto* control = dynamic_cast<MControl*>(parent);
        if (!control) {
            return 1;
        }
        if (!control->IsVisible()) {
            return 0;
        }
        parent = control->GetParantObject();
    }
    return 1;
}

bool MControl::IsFocusControl() {
    PaintManager* manager = GetManager();
    return manager && manager->GetFocusControl() == this;
}

int MControl::SetCursorEx(const wchar_t* name) {
    static const wchar_t* const names[] = {kCursorArrow,  kCursorWait, kCursorCross, kCursorSizeWE,
                                           kCursorSizeNS, kCursorHand, kCursorHelp};
    static const CursorShape shapes[] = {CursorShape::Arrow,  CursorShape::Wait,   CursorShape::Cross,
                                         CursorShape::SizeWE, CursorShape::SizeNS, CursorShape::Hand,
                                         CursorShape::Help};
    // Returns 1 and sets cursor_ on a match. Otherwise cursor_ keeps its value and 0 is returned.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (name == names[i]) {
            cursor_ = static_cast<int>(shapes[i]);
            return 1;
        }
    }
    return 0;
}

void MControl::SetTooltip(const wchar_t* text) {
    std::lock_guard guard(tooltipLock_);
    // A null text stores an empty tooltip.
    tooltip_ = text ? text : L"";
}

void MControl::SetTooltip(const std::wstring& text, CRect rect) {
    // Stores the text, then shows it at once with this id as the owner, which stops OnMouseMove
    // from setting it again.
    SetTooltip(text.c_str());
    if (PaintManager* manager = GetManager()) {
        manager->SetTooltip(text, rect);
        manager->SetTooltipOwner(id_);
    }
}

void MControl::ClearTooltip() {
    if (PaintManager* manager = GetManager()) {
        manager->ClearTooltip();
    }
}

std::wstring MControl::GetTooltip() const {
    std::lock_guard guard(tooltipLock_);
    return tooltip_;
}

void MControl::AddMTimer() {
    // The flag is set even without a manager; a parent's OnTimer ticks only children that have it.
    runTimer_ = 1;
    if (PaintManager* manager = GetManager()) {
        manager->AddMTimer(this);
    }
}

void MControl::UpdateControl(int redraw, int force) {
    UpdateControl(GetRect(), redraw, force);
}

void MControl::UpdateControl(CRect rect, int redraw, int force) {
    // force lets a hidden control still report; without a parent nothing happens.
    if ((visible_ || force) && parent_) {
        parent_->OnControlUpdate(rect, redraw, this);
    }
}

void MControl::UpdateAControl(int stop, int force) {
    // A zero stop starts the animation. The update is reported with redraw 0.
    animating_ = stop ? 0 : 1;
    if ((visible_ || force) && parent_) {
        parent_->OnControlUpdate(GetRect(), 0, this);
    }
}

long MControl::SendMessageW(unsigned code, unsigned wParam, long lParam) {
    // Notifications go to the parent tagged with this control's id; without a parent the result is
    // 0.
    return parent_ ? parent_->OnBaseMessage(id_, code, wParam, lParam) : 0;
}

namespace {

cairo_t* MakeSurface(CairoSurface& surface, CairoContext& dc, int width, int height) {
    // Sizes below 1 are raised to 1, so a zero-sized control still gets a surface.
    width = std::max(1, width);
    height = std::max(1, height);
    // At the screen's density, so that what is cached stays as sharp as what is drawn directly.
    const int scale = CurrentScale();
    // Example: a 100x40 surface at scale 2 is reused only while the request is still 100x40 and
    // the screen scale is still 2.
    if (surface && SurfaceScale(surface.get()) == scale &&
        LogicalSize(surface.get()) == CSize(width, height)) {
        return dc.get();
    }
    // The old context is dropped before its surface is replaced. On failure both stay empty and
    // null is returned.
    dc.reset();
    surface = MakeScaledSurface(CSize(width, height), scale);
    if (!surface) {
        return nullptr;
    }
    dc = MakeCairoContext(surface.get());
    return dc.get();
}

} // namespace

cairo_t* MControl::UpdateMemDC(HDC&, int width, int height) {
    // The cache is marked valid before the surface is made, even when that fails.
    cacheValid_ = 1;
    return MakeSurface(cache_, cacheDC_, width, height);
}

cairo_t* MControl::UpdateAnimateDC(HDC&, int width, int height) {
    // Marks the control as animating before the animation surface is made or reused.
    animating_ = 1;
    return MakeSurface(animation_, animationDC_, width, height);
}

void MControl::TakeFocus() {
    if (PaintManager* manager = GetManager()) {
        manager->SetFocusControl(this);
    }
}

} // namespace vellum
