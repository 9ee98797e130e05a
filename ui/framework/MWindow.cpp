/*
 * Wraps one native window of the window layer in an object. The constructor and destructor add and
 * remove the object in Manager's window list, which TranslateAndDispatch uses to find its
 * PreTranslateMessage. Create registers the window class and creates the window; WindowProc then
 * receives its messages, sets hwnd_ on WM_NCCREATE and clears it on WM_NCDESTROY before calling
 * OnDestroyMessage. ShowModal runs a nested message loop with the owner disabled. Most other
 * members forward to the window API and return 0, false or an empty value while hwnd_ is null.
 */
#include "ui/framework/MWindow.h"

#include "ui/framework/Image.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/WindowSystem.h"

#include <algorithm>

namespace vellum {

namespace {

// The picture scaled to a square of `side` pixels, its aspect kept and centred.
std::unique_ptr<Image> ScaledIcon(const Image& picture, int side) {
    auto icon = Image::Create(side, side);
    if (!icon) {
        return nullptr;
    }
    // The longer side fills the square and the shorter one is centred: a 300 x 150 picture at side
    // 256 scales by 0.853 to 256 x 128 and is shifted down by 64.
    const double scale = static_cast<double>(side) / std::max(picture.Width(), picture.Height());
    const CairoContext context = MakeCairoContext(icon->Surface());
    cairo_t* cr = context.get();
    cairo_translate(cr, (side - picture.Width() * scale) / 2, (side - picture.Height() * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.Surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    // Finishes the drawing on the surface before the icon is handed out.
    cairo_surface_flush(icon->Surface());
    return icon;
}

} // namespace

MWindow::MWindow() {
    // Registration comes first, so the object is known to Manager before it has a window.
    Manager::AddWnd(this);
}

MWindow::~MWindow() {
    // Removed from the list before the window goes, so dispatch can no longer find this object.
    Manager::DeleteWnd(this);
    if (hwnd_ && IsWindow(hwnd_)) {
        // The object goes first: the window must not call back into it.
        const HWND hwnd = hwnd_;
        hwnd_ = 0;
        // Clearing the record's proc keeps messages sent during the destruction away from this
        // object.
        WindowTable::Get().With(hwnd, [](WindowRecord& r) { r.proc = nullptr; });
        vellum::DestroyWindow(hwnd);
    }
}

int MWindow::ShowWindow(int showCmd) {
    return hwnd_ ? vellum::ShowWindow(hwnd_, showCmd) : 0;
}

LRESULT MWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

HWND MWindow::Create(HWND parent) {
    // Defaults: 800 x 600 at the origin, with the class name as the title.
    return Create(parent, L"VellumClient", kDefaultStyle, 0, CRect(0, 0, 800, 600));
}

HWND MWindow::Create(HWND parent, CRect rect) {
    return Create(parent, L"VellumClient", kDefaultStyle, 0, rect);
}

HWND MWindow::Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, CRect rect) {
    // An existing live window is returned as is; the other arguments are then ignored.
    if (hwnd_ && IsWindow(hwnd_)) {
        return hwnd_;
    }
    parent_ = parent;
    const bool registered = GetSuperClassName() ? RegisterSuperClass() : RegisterWindowClass();
    if (!registered) {
        return 0;
    }
    const HWND hwnd =
        CreateWindowExW(exStyle, GetWindowClassName(), title ? title : L"", style, rect, parent, this, this);
    // hwnd_ may already have been set by WM_NCCREATE when creation fails later, so it is cleared
    // again.
    if (!hwnd || !IsWindow(hwnd)) {
        hwnd_ = 0;
        return 0;
    }
    // hwnd_ was set by WindowProc during creation; OnInitDialog's result is ignored.
    OnInitDialog();
    return hwnd_;
}

bool MWindow::RegisterWindowClass() {
    return vellum::RegisterWindowClass(GetWindowClassName(), CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
}

bool MWindow::RegisterSuperClass() {
    const wchar_t* super = GetSuperClassName();
    // The super class is only checked to be registered already; this window's class is then
    // registered with the same class styles as RegisterWindowClass.
    if (!super || !IsClassRegistered(super)) {
        return false;
    }
    return vellum::RegisterWindowClass(GetWindowClassName(), CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
}

LRESULT MWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        // Set on the first message, so OnWindowMessage overrides can use hwnd_ during creation.
        hwnd_ = hwnd;
    }
    if (msg == WM_NCDESTROY) {
        // Default processing runs first; hwnd_ is cleared before the hook, which gets the handle
        // as its argument.
        const LRESULT result = DefWindowProcW(hwnd, msg, wParam, lParam);
        hwnd_ = 0;
        OnDestroyMessage(hwnd);
        return result;
    }
    return OnWindowMessage(msg, wParam, lParam);
}

unsigned MWindow::ShowModal(int showCmd) {
    if (!hwnd_ || !IsWindow(hwnd_)) {
        return static_cast<unsigned>(-1);
    }
    const HWND self = hwnd_;
    // The window's owner wins over the parent given to Create.
    const HWND owner = GetWindowOwner(self) ? GetWindowOwner(self) : parent_;
    ShowWindow(showCmd);
    if (owner) {
        vellum::EnableWindow(owner, false);
    }
    auto releaseOwner = [owner] {
        if (owner && IsWindow(owner)) {
            vellum::EnableWindow(owner, true);
            vellum::SetFocus(owner);
        }
    };
    unsigned result = 0;
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (IsWindow(self)) {
        // A false return means WM_QUIT; its code is posted again after the loop so the outer loop
        // also ends.
        if (!GetMessageW(msg)) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        // The owner is re-enabled before this WM_CLOSE is dispatched, and once more after the
        // loop; the result keeps the wParam of the last such WM_CLOSE.
        if (msg.message == WM_CLOSE && msg.hwnd == self) {
            result = static_cast<unsigned>(msg.wParam);
            releaseOwner();
        }
        Manager::TranslateAndDispatch(msg);
    }
    releaseOwner();
    if (quit) {
        PostQuitMessage(static_cast<int>(quitCode));
    }
    return result;
}

void MWindow::CenterWindow(MWindow* reference) {
    if (!hwnd_) {
        return;
    }
    const CRect self = GetWindowRect();
    // Reference, else the owner, else the parent given to Create; with none of them visible the
    // work area is used.
    HWND ref = reference ? reference->GetSafeHwnd() : GetWindowOwner(hwnd_);
    if (!ref) {
        ref = parent_;
    }
    const CRect work = GetWorkArea(self);
    CRect center = work;
    if (ref && vellum::IsWindowVisible(ref) && !vellum::IsIconic(ref)) {
        vellum::GetWindowRect(ref, center);
    }
    int x = center.left + (center.Width() - self.Width()) / 2;
    int y = center.top + (center.Height() - self.Height()) / 2;
    // Right and bottom edges first, then left and top.
    x = std::min(x, work.right - self.Width());
    y = std::min(y, work.bottom - self.Height());
    // Left and top win when the window is larger than the work area: in a work area 0..1000, a
    // 1200-pixel window gets x = min(x, -200), then max(that, 0) = 0.
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    vellum::SetWindowPos(hwnd_, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MWindow::BringToTop() {
    if (!hwnd_) {
        return;
    }
    SetForegroundWindow(hwnd_);
    // A minimised window is restored; any other is just shown.
    ShowWindow(vellum::IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
}

bool MWindow::SetIcon(unsigned resourceId) {
    const std::wstring file = Manager::GetIconFile(resourceId);
    // No file registered for the id gives false without touching the window.
    return !file.empty() && SetIcon(file);
}

bool MWindow::SetIcon(const std::wstring& file) {
    if (!hwnd_) {
        return false;
    }
    // Relative names are looked up in the skin folder.
    const auto picture = Image::Load(Manager::ResolveSkinFile(file));
    if (!picture) {
        return false;
    }
    // The largest size first, at most 256 pixels, then the small sizes panels and task bars ask for.
    std::vector<std::unique_ptr<Image>> owned;
    const int largest = std::min(256, std::max(picture->Width(), picture->Height()));
    for (int side : {largest, 48, 32, 16}) {
        // The first entry is always the capped largest size; the fixed sizes follow only when
        // strictly smaller: a 40-pixel picture gives 40, 32, 16, and a 32-pixel one gives 32, 16.
        if (side <= largest && (owned.empty() || side < largest)) {
            if (auto icon = ScaledIcon(*picture, side)) {
                owned.push_back(std::move(icon));
            }
        }
    }
    std::vector<const Image*> sizes;
    for (const auto& icon : owned) {
        sizes.push_back(icon.get());
    }
    // owned keeps the images alive for the length of the call.
    WindowSystem::Get().SetIcon(hwnd_, sizes);
    return !sizes.empty();
}

DWORD MWindow::GetStyle() const {
    return hwnd_ ? GetWindowStyle(hwnd_) : 0;
}
DWORD MWindow::GetExStyle() const {
    return hwnd_ ? GetWindowExStyle(hwnd_) : 0;
}

bool MWindow::ModifyStyle(DWORD remove, DWORD add, UINT) {
    // The new style is built from the current one; the SWP flags argument is not used.
    return hwnd_ && SetWindowStyles(hwnd_, (GetStyle() & ~remove) | add, GetExStyle());
}

bool MWindow::ModifyExStyle(DWORD remove, DWORD add, UINT) {
    return hwnd_ && SetWindowStyles(hwnd_, GetStyle(), (GetExStyle() & ~remove) | add);
}

CRect MWindow::GetClientRect() const {
    CRect rect;
    if (hwnd_) {
        vellum::GetClientRect(hwnd_, rect);
    }
    return rect;
}

CRect MWindow::GetWindowRect() const {
    CRect rect;
    if (hwnd_) {
        vellum::GetWindowRect(hwnd_, rect);
    }
    return rect;
}

bool MWindow::SetWindowTextW(const std::wstring& text) {
    return hwnd_ && vellum::SetWindowTextW(hwnd_, text);
}
std::wstring MWindow::GetWindowTextW() const {
    return hwnd_ ? vellum::GetWindowTextW(hwnd_) : std::wstring();
}
bool MWindow::EnableWindow(bool enable) {
    return hwnd_ && vellum::EnableWindow(hwnd_, enable);
}
bool MWindow::IsWindowEnabled() const {
    return hwnd_ && vellum::IsWindowEnabled(hwnd_);
}
bool MWindow::IsWindowVisible() const {
    return hwnd_ && vellum::IsWindowVisible(hwnd_);
}
bool MWindow::IsIconic() const {
    return hwnd_ && vellum::IsIconic(hwnd_);
}
bool MWindow::InvalidateRect(const CRect* rect, bool erase) {
    return hwnd_ && vellum::InvalidateRect(hwnd_, rect, erase);
}
HWND MWindow::SetCapture() {
    return hwnd_ ? vellum::SetCapture(hwnd_) : 0;
}
bool MWindow::ReleaseCapture() {
    return hwnd_ && vellum::ReleaseCapture();
}
HWND MWindow::SetFocus() {
    return hwnd_ ? vellum::SetFocus(hwnd_) : 0;
}
UINT MWindow::SetTimer(UINT id, unsigned elapseMs) {
    return hwnd_ ? vellum::SetTimer(hwnd_, id, elapseMs) : 0;
}
bool MWindow::KillTimer(UINT id) {
    return hwnd_ && vellum::KillTimer(hwnd_, id);
}
bool MWindow::ClientToScreen(CPoint& pt) const {
    return hwnd_ && vellum::ClientToScreen(hwnd_, pt);
}
bool MWindow::ScreenToClient(CPoint& pt) const {
    return hwnd_ && vellum::ScreenToClient(hwnd_, pt);
}

bool MWindow::ClientToScreen(CRect& rect) const {
    CPoint a = rect.TopLeft();
    if (!ClientToScreen(a)) {
        return false;
    }
    // Only the top-left corner is converted; the size stays.
    rect.MoveToXY(a.x, a.y);
    return true;
}

bool MWindow::ScreenToClient(CRect& rect) const {
    CPoint a = rect.TopLeft();
    if (!ScreenToClient(a)) {
        return false;
    }
    rect.MoveToXY(a.x, a.y);
    return true;
}

bool MWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return hwnd_ && vellum::SetWindowPos(hwnd_, insertAfter, x, y, cx, cy, flags);
}

bool MWindow::MoveWindow(int x, int y, int width, int height, bool repaint) {
    return hwnd_ && vellum::MoveWindow(hwnd_, x, y, width, height, repaint);
}

bool MWindow::MoveWindow(const CRect& rect, bool repaint) {
    return MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

bool MWindow::DestroyWindow() {
    return hwnd_ && vellum::DestroyWindow(hwnd_);
}
LRESULT MWindow::SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
    return hwnd_ ? vellum::SendMessageW(hwnd_, msg, wParam, lParam) : 0;
}
bool MWindow::PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
    return hwnd_ && vellum::PostMessageW(hwnd_, msg, wParam, lParam);
}

} // namespace vellum
