/*
 * Ties one window's parts together: two owned control lists (areas_ and controls_), keyboard
 * focus, mouse routing, the caret, the tooltip, the message overlay, timers, animation, images and
 * fonts. Most calls are forwarded to the part that owns them. OnWindowMessage first offers each
 * message to the controls, then dispatches painting, keys, timers and mouse input to the matching
 * part. Init binds the window and registers fonts found in the program's font folder; DestroyData,
 * run on WM_NCDESTROY and from the destructor, tears everything down. Controls leave through
 * ForgetControl, so that no part keeps a pointer to a control after it is freed.
 */
#include "ui/framework/PaintManager.h"

#include "base/TextConvert.h"

#include "ui/framework/ControlFactory.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/MControl.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/ToolTipWindow.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/WindowSystem.h"

#include <algorithm>

namespace vellum {

PaintManager::PaintManager(MObject* owner) : owner_(owner) {}

PaintManager::~PaintManager() {
    // DestroyData does nothing when Init never succeeded or when WM_NCDESTROY has already run it.
    DestroyData();
    // Controls added before the window existed.
    ClearAllControls();
}

void PaintManager::Init(HWND hwnd, MWindow* window) {
    // A handle that is not a window leaves the manager uninitialized, which also makes DestroyData
    // a no-op.
    if (!IsWindow(hwnd)) {
        return;
    }
    hwnd_ = hwnd;
    window_ = window;
    const auto fontFolder = Manager::GetProgramFolder() / "font";
    // With an error code, exists does not throw; an error counts as a missing font file.
    std::error_code ec;
    if (std::filesystem::exists(fontFolder / "SourceHanSansCN-Regular.otf", ec)) {
        AddTempFont(L"SourceHanSansCN-Regular",
                    kw::WideFromPath(fontFolder / "SourceHanSansCN-Regular.otf").c_str());
    }
    if (std::filesystem::exists(fontFolder / "Arial.ttf", ec)) {
        AddTempFont(L"Arial", kw::WideFromPath(fontFolder / "Arial.ttf").c_str());
    }
    initialized_ = true;
    scrollV_ = 102;
    scrollH_ = 101;
    // Controls created before the window get their manager now.
    for (MControl* c : GetAreas()) {
        if (!c->GetManager()) {
            c->SetManager(this);
        }
    }
    for (MControl* c : GetControls()) {
        if (!c->GetManager()) {
            c->SetManager(this);
        }
    }
}

void PaintManager::DestroyData() {
    if (!initialized_) {
        return;
    }
    // Animation and timers stop before the controls are freed, so no tick reaches a freed control.
    // While tickStopped_ is set, DeleteFSTimer skips the animation, which has already been
    // cleared.
    KillMTimer();
    animation_.Clear();
    tickStopped_ = true;
    ClearTimers();
    tooltip_.reset();
    ClearAllControls();
    tickStopped_ = false;
    painter_.Release();
    ClearImgResInfo();
    ClearTempFont();
    initialized_ = false;
}

// ---- controls ----

MControl* PaintManager::Attach(std::unique_ptr<MControl> control, unsigned list) {
    // List 0 is the areas and 1 is the controls. Any other value, or a null control, returns null,
    // and the control is destroyed when the unique_ptr goes out of scope.
    if (!control || list > 1) {
        return nullptr;
    }
    MControl* raw = control.get();
    raw->SetManager(this);
    return (list == 0 ? areas_ : controls_).Add(std::move(control));
}

MControl* PaintManager::CreateArea(MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                                   const wchar_t* text, int a, int b) {
    // A null parent falls back to the owner object; CreateControl below does the same for the
    // control list.
    return Attach(
        ControlFactory::CreateWindowControl(className, parent ? parent : owner_, id, rect, text, a, b), 0);
}

MControl* PaintManager::CreateControl(MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                                      const wchar_t* text, int a, int b) {
    return Attach(
        ControlFactory::CreateWindowControl(className, parent ? parent : owner_, id, rect, text, a, b), 1);
}

MControl* PaintManager::AddControl(std::unique_ptr<MControl> control, unsigned list) {
    // Only a control with no parent object is given the owner as its parent; an existing parent is
    // kept.
    if (control && !control->GetParantObject()) {
        control->SetParent(owner_);
    }
    return Attach(std::move(control), list);
}

MControl* PaintManager::GetControl(unsigned id) {
    // The control list is searched before the areas, so when an id is used in both lists the
    // control wins.
    MControl* found = controls_.Find(id);
    return found ? found : areas_.Find(id);
}

namespace {

bool IsSelfOrDescendant(MControl* node, MControl* ancestor) {
    // Walks up the parent chain, stopping at the first parent that is not an MControl.
    for (MControl* c = node; c; c = dynamic_cast<MControl*>(c->GetParantObject())) {
        if (c == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

void PaintManager::ForgetControl(MControl* control, bool notify) {
    if (!control) {
        return;
    }
    // Without notify, only the control itself counts. With notify, any of its descendants held as
    // focus, hover, caret owner or text input counts too: removing a panel whose child field has
    // focus clears the focus.
    auto gone = [&](MControl* held) {
        return held && (held == control || (notify && IsSelfOrDescendant(held, control)));
    };
    if (gone(focus_.Get())) {
        // With notify, focus is cleared through SetFocusControl; otherwise it is dropped with
        // Forget.
        if (notify) {
            SetFocusControl(nullptr);
        } else {
            focus_.Forget();
        }
    }
    if (gone(mouse_.Hover())) {
        mouse_.ForgetHover();
    }
    if (gone(caret_.Owner())) {
        caret_.ForgetOwner();
    }
    if (gone(textInput_.load())) {
        // The control is going away: it is not told, its owner is about to lose it anyway.
        textInput_ = nullptr;
    }
    // The control's timers and its animation entry go too, so none can fire on it after it is
    // freed.
    KillTimer(control);
    DeleteFSTimer(control);
}

void PaintManager::RemoveControl(MControl* control) {
    if (!control) {
        return;
    }
    // Forgetting runs first, while the control and its parent chain are still alive; doomed frees
    // the control only when this function returns.
    ForgetControl(control, true);
    std::unique_ptr<MControl> doomed = controls_.Take(control);
    // A control found in neither list frees nothing and causes no repaint.
    if (!doomed) {
        doomed = areas_.Take(control);
    }
    if (doomed) {
        Invalidate();
    }
}

void PaintManager::ClearAreaControls() {
    // TakeAll empties the list but keeps the controls alive while they are forgotten; they are
    // freed when doomed goes out of scope.
    std::vector<std::unique_ptr<MControl>> doomed = areas_.TakeAll();
    for (auto& c : doomed) {
        ForgetControl(c.get(), false);
    }
    // ClearHover clears only the hover and leaves a running press alone; ClearControls uses
    // ForgetHover, which ends the press too.
    mouse_.ClearHover();
}

void PaintManager::ClearControls() {
    std::vector<std::unique_ptr<MControl>> doomed = controls_.TakeAll();
    focus_.Forget();
    mouse_.ForgetHover();
    for (auto& c : doomed) {
        ForgetControl(c.get(), false);
    }
}

void PaintManager::ClearAllControls() {
    ClearAreaControls();
    ClearControls();
}

std::vector<MControl*> PaintManager::GetControls() {
    return controls_.Snapshot();
}

std::vector<MControl*> PaintManager::GetAreas() {
    return areas_.Snapshot();
}

void PaintManager::SetFocusControl(MControl* control) {
    focus_.Set(control);
}

void PaintManager::SetTextInput(MControl* control) {
    // The previous holder is told OnTextInputEnd only when a different control replaces it;
    // setting the same control again changes nothing.
    MControl* previous = textInput_.exchange(control);
    if (previous && previous != control) {
        previous->OnTextInputEnd();
    }
    // Until a caret says better, an input method shows its candidates at the field's left edge.
    WindowSystem* system = WindowSystem::Current();
    // The spot is a 1-pixel strip at the field's left edge: a control at 10,20,200,44 gives
    // 10,20,11,44.
    if (control && control != previous && hwnd_ && system) {
        const CRect r = control->GetRect();
        system->SetTextInputSpot(hwnd_, CRect(r.left, r.top, r.left + 1, r.bottom));
    }
}

void PaintManager::EndTextInputOutside(MControl* keep) {
    MControl* input = textInput_;
    // keep and its descendants keep text input; a null keep ends any text input.
    if (input && !(keep && IsSelfOrDescendant(input, keep))) {
        SetTextInput(nullptr);
    }
}

void PaintManager::SetCursor(CursorShape shape) {
    if (hwnd_) {
        SetCursorShape(hwnd_, shape);
    }
}

// ---- tooltip ----

void PaintManager::SetTooltip(const std::wstring& text, CRect rect) {
    if (!hwnd_) {
        return;
    }
    // Empty text only hides the tooltip and keeps its window for later use.
    if (text.empty()) {
        if (tooltip_) {
            tooltip_->Hide();
        }
        return;
    }
    if (!tooltip_) {
        // The tooltip window is created on the first non-empty text.
        tooltip_ = std::make_unique<ToolTipWindow>(hwnd_);
    }
    tooltip_->Show(text, rect);
}

void PaintManager::HideTooltip() {
    if (tooltip_) {
        tooltip_->Hide();
        // The owner is reset only when a tooltip exists; ClearTooltip below resets it in every
        // case.
        tooltipOwner_ = 0;
    }
}

void PaintManager::ClearTooltip() {
    if (tooltip_) {
        tooltip_->Hide();
    }
    tooltipOwner_ = 0;
}

// ---- window messages ----

LRESULT PaintManager::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Each control is offered the message until one returns nonzero. That control consumes it, and
    // the manager returns 0 without its own handling, WM_PAINT included.
    if (controls_.FindFirst([&](MControl* c) {
            return c->OnWindowMessage(msg, static_cast<unsigned>(wParam), static_cast<long>(lParam)) != 0;
        })) {
        return 0;
    }
    // The point and keys are computed for every message but mean something only for the mouse
    // messages.
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const unsigned keys = static_cast<unsigned>(wParam);
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            // A limit applies only when both of its sizes are positive; the maximum also becomes
            // the maximized size.
            if (minSize_.cx > 0 && minSize_.cy > 0) {
                info->ptMinTrackSize = CPoint(minSize_.cx, minSize_.cy);
            }
            if (maxSize_.cx > 0 && maxSize_.cy > 0) {
                info->ptMaxTrackSize = CPoint(maxSize_.cx, maxSize_.cy);
                info->ptMaxSize = info->ptMaxTrackSize;
            }
        }
        return 1;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_MOUSEHOVER:
        return 1;
    case WM_CHAR: {
        const auto ch = static_cast<wchar_t>(wParam);
        // The control with text input gets characters before the focused control.
        if (MControl* input = textInput_) {
            input->OnControlChar(ch);
        } else if (MControl* focus = focus_.Get()) {
            focus->OnControlChar(ch);
        }
        return 1;
    }
    case WM_NCDESTROY:
        DestroyData();
        return 1;
    case WM_NCACTIVATE:
        // A wParam of 0 means the window is becoming inactive, which ends any press or hover and
        // any text input.
        if (wParam == 0) {
            mouse_.OnDeactivate();
            SetTextInput(nullptr);
        }
        Invalidate();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Keys the text input does not handle go to focus, which is also given the hover control.
        if (MControl* input = textInput_;
            input && input->OnControlKeyDown(static_cast<UINT>(wParam), 1, CurrentModifierValue())) {
            return 1;
        }
        return focus_.OnKeyDown(static_cast<UINT>(wParam), mouse_.Hover()) ? 1 : 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return 0;
    case WM_TIMER:
        return OnTimer(static_cast<UINT>(wParam)) ? 1 : 0;
    case WM_MOUSEMOVE:
        mouse_.OnMouseMove(keys, pt);
        return 1;
    case WM_MOUSELEAVE:
        mouse_.OnMouseLeave();
        return 1;
    case WM_LBUTTONDOWN:
        mouse_.OnButtonDown(true, keys, pt);
        return 1;
    case WM_RBUTTONDOWN:
        mouse_.OnButtonDown(false, keys, pt);
        return 1;
    case WM_LBUTTONUP:
        mouse_.OnButtonUp(true, keys, pt);
        return 1;
    case WM_RBUTTONUP:
        mouse_.OnButtonUp(false, keys, pt);
        return 1;
    case WM_LBUTTONDBLCLK:
        mouse_.OnDoubleClick(true, keys, pt);
        return 1;
    case WM_RBUTTONDBLCLK:
        mouse_.OnDoubleClick(false, keys, pt);
        return 1;
    case WM_MOUSEWHEEL:
        mouse_.OnMouseWheel(wParam, lParam);
        return 1;
    default:
        return 0;
    }
}

int PaintManager::PreTranslateMessage(const MSG& msg) {
    return focus_.PreTranslateMessage(msg);
}

// ---- repaint ----

long PaintManager::OnControlUpdate(CRect rect, int redraw, MControl* control) {
    if (!control) {
        return 0;
    }
    // A redraw request marks the control itself for update as well.
    if (redraw) {
        control->SetUpdate(0, painter_.GetBackColor().Value());
    }
    // dirty grows by union with each overlapping visible control: a rect of 10,10,50,50 with an
    // area above it at 40,40,100,100 becomes 10,10,100,100.
    CRect dirty = rect;
    if (initialized_) {
        // What lies above the control repaints with it: the areas after it, and every control when it
        // is an area.
        auto repaint = [&](MControl* c) {
            if (c->IsVisible() && c->GetRect().Intersects(rect)) {
                c->SetUpdate(0, painter_.GetBackColor().Value());
                dirty = CRect::Union(dirty, c->GetRect());
            }
        };
        const bool isArea = areas_.ForEachAbove(control, false, repaint);
        controls_.ForEachAbove(control, isArea, repaint);
    }
    // A layered window repaints whole; otherwise only the dirty union is invalidated.
    if (painter_.IsLayered()) {
        Invalidate();
    } else {
        InvalidateRect(dirty, 0);
    }
    return 0;
}

void PaintManager::Invalidate() {
    if (hwnd_) {
        vellum::InvalidateRect(hwnd_, nullptr, true);
    }
}

void PaintManager::InvalidateRect(CRect rect, int erase) {
    if (hwnd_) {
        vellum::InvalidateRect(hwnd_, &rect, erase != 0);
    }
}

// ---- painting settings ----

void PaintManager::SetBackColor(COLORREF background, COLORREF border) {
    painter_.SetBackColor(background, border);
    Invalidate();
}

int PaintManager::LoadBKImage(const std::wstring& file) {
    auto image = MRender::LoadImageFromFile(Manager::ResolveSkinFile(file));
    // On a failed load, 0 is returned and the previous background image is kept.
    if (!image) {
        return 0;
    }
    painter_.SetBackImage(std::move(image));
    Invalidate();
    return 1;
}

int PaintManager::LoadBKImage(unsigned resourceId, const std::wstring&) {
    auto image = MRender::LoadImageFromIDResource(resourceId);
    if (!image) {
        return 0;
    }
    painter_.SetBackImage(std::move(image));
    Invalidate();
    return 1;
}

void PaintManager::SetBackMode(enumBackMode mode, int corner) {
    painter_.SetBackMode(mode, corner);
    Invalidate();
}

void PaintManager::SetLayeredWindow(int layered) {
    painter_.SetLayered(layered);
    if (hwnd_) {
        const DWORD ex = GetWindowExStyle(hwnd_);
        // Only WS_EX_LAYERED is toggled; the other styles are written back unchanged.
        SetWindowStyles(hwnd_, GetWindowStyle(hwnd_), layered ? (ex | WS_EX_LAYERED) : (ex & ~WS_EX_LAYERED));
    }
    Invalidate();
}

// ---- painting ----

void PaintManager::Compose(cairo_surface_t* target, CRect area) {
    painter_.Compose(target, area);
}

void PaintManager::OnPaint() {
    painter_.Paint();
}

// ---- message box overlay ----

void PaintManager::SetMessage(const std::wstring& text, CRect rect, MsgLevel level) {
    overlay_.SetMessage(text, rect, level);
}

void PaintManager::SetProgress(int percent, const std::wstring& text, CRect rect) {
    overlay_.SetProgress(percent, text, rect);
}

// ---- timers ----

int PaintManager::OnTimer(UINT id) {
    // Overlay timers come first, then the caret timer, then control timers; the first one that
    // owns the id handles it.
    if (overlay_.OnTimer(id)) {
        return 1;
    }
    if (id == kTimerCaret) {
        caret_.Blink();
        return 1;
    }
    return controlTimers_.Fire(id) ? 1 : 0;
}

int PaintManager::SetTimer(MControl* control, unsigned key, unsigned elapseMs) {
    return controlTimers_.Set(control, key, elapseMs);
}

int PaintManager::KillTimer(MControl* control, unsigned key) {
    return controlTimers_.Kill(control, key);
}

void PaintManager::KillTimer(MControl* control) {
    controlTimers_.Kill(control);
}

void PaintManager::ClearTimers() {
    controlTimers_.Clear();
}

unsigned PaintManager::SetMTimer(unsigned periodMs) {
    return animation_.Start(periodMs);
}

void PaintManager::KillMTimer(unsigned id) {
    animation_.Stop(id);
}

void PaintManager::KillMTimer() {
    animation_.StopAll();
}

void PaintManager::AddMTimer(MControl* control) {
    animation_.Add(control);
}

void PaintManager::DeleteFSTimer(MControl* control) {
    // Skipped during DestroyData, after the animation has been cleared as a whole.
    if (tickStopped_) {
        return;
    }
    animation_.Remove(control);
}

void PaintManager::OnAnimationTick() {
    animation_.Tick();
}

// ---- caret ----

void PaintManager::CreateCaret(int width, int height) {
    caret_.Create(width, height);
}

void PaintManager::ShowCaret(int show) {
    caret_.Show(show);
}

void PaintManager::SetCaretPos(MControl* owner, int x, int y) {
    caret_.SetPos(owner, x, y);
}

void PaintManager::DrawCaret(HDC hdc, CRect clip) {
    caret_.Draw(hdc, clip);
}

// ---- images and fonts ----

ImgResInfo* PaintManager::AddImgResInfo(const wchar_t* file, int count) {
    return images_.Add(file, count);
}

// The name and the last argument are not used.
ImgResInfo* PaintManager::AddImgResInfo(unsigned resourceId, const std::wstring&, int count, int) {
    return images_.Add(resourceId, count);
}

void PaintManager::ClearImgResInfo() {
    images_.Clear();
}

std::wstring PaintManager::AddTempFont(const wchar_t* face, const wchar_t* file) {
    return fonts_.Add(face, file);
}

std::wstring PaintManager::FindTempFont(const wchar_t* face) {
    return fonts_.Find(face);
}

void PaintManager::ClearTempFont() {
    fonts_.Clear();
}

// ---- geometry ----

CRect PaintManager::GetClientRect() const {
    CRect rect;
    // Without a window the result is an empty rectangle.
    if (hwnd_) {
        vellum::GetClientRect(hwnd_, rect);
    }
    return rect;
}

CRect PaintManager::GetWindowRect() const {
    CRect rect;
    if (hwnd_) {
        vellum::GetWindowRect(hwnd_, rect);
    }
    return rect;
}

CSize PaintManager::GetClientSize() const {
    return GetClientRect().Size();
}

LRESULT PaintManager::SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
    return hwnd_ ? vellum::SendMessageW(hwnd_, msg, wParam, lParam) : 0;
}

bool PaintManager::PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Returns false when there is no window.
    return hwnd_ && vellum::PostMessageW(hwnd_, msg, wParam, lParam);
}

} // namespace vellum
