/*
 * Implements a desktop-style window API over a shared WindowTable that maps each HWND to a record.
 * The record holds the procedure, the owning thread's message queue, geometry, style bits,
 * visibility, the dirty rectangle, properties and accepted foreign messages. Most calls change the
 * record inside Table().With, then update the native window through WindowSystem, and finally
 * notify the procedure through CallWindowProcedure. CallWindowProcedure forwards the call to the
 * owning thread's queue when it is made from another thread. Capture, popup grab, focus, active
 * window and cursor position are table-wide fields read and written under Table().Lock().
 */
#include "ui/framework/WindowApi.h"

#include "ui/framework/Clock.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/MessageQueue.h"
#include "ui/framework/WindowSystem.h"
#include "ui/framework/WindowTable.h"

#include <map>
#include <mutex>
#include <thread>

namespace vellum {

namespace {

WindowTable& Table() {
    return WindowTable::Get();
}

// The lock and the class map are function-local statics, so they are built on first use.
// CreateWindowExW and the registration calls take this lock around every access to the map.
std::mutex& ClassLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::wstring, UINT>& Classes() {
    static std::map<std::wstring, UINT> classes;
    return classes;
}

// The client area covers the whole window rectangle, moved to the origin. For example, a 300x200
// window at (40,60) has the client rectangle (0,0,300,200).
CRect ClientOf(const CRect& windowRect) {
    return {0, 0, windowRect.Width(), windowRect.Height()};
}

} // namespace

bool RegisterWindowClass(const std::wstring& name, UINT classStyle) {
    if (name.empty()) {
        return false;
    }
    std::lock_guard guard(ClassLock());
    // emplace leaves an existing entry untouched, so registering a name a second time keeps the
    // first class style and still returns true.
    Classes().emplace(name, classStyle);
    return true;
}

bool IsClassRegistered(const std::wstring& name) {
    std::lock_guard guard(ClassLock());
    return Classes().count(name) != 0;
}

HWND CreateWindowExW(DWORD exStyle, const std::wstring& className, const std::wstring& title, DWORD style,
                     const CRect& rect, HWND owner, WindowProcedure* proc, void* createParam) {
    UINT classStyle = 0;
    {
        std::lock_guard guard(ClassLock());
        auto it = Classes().find(className);
        // An unknown class or a null procedure fails before any record exists, so there is nothing
        // to undo.
        if (it == Classes().end() || !proc) {
            return 0;
        }
        classStyle = it->second;
    }
    WindowRecord record;
    record.proc = proc;
    record.queue = MessageQueue::ForThisThread();
    record.className = className;
    record.title = title;
    record.classStyle = classStyle;
    // WS_VISIBLE is removed so the window stays hidden while it is created. The original style is
    // checked at the end, where ShowWindow runs after WM_CREATE and WM_SIZE.
    record.style = style & ~WS_VISIBLE;
    record.exStyle = exStyle;
    // An owner handle that is not a live window is stored as 0.
    record.owner = IsWindow(owner) ? owner : 0;
    record.rect = rect;
    record.restoreRect = rect;
    // The record is added before WM_NCCREATE, so the procedure can already use table-backed calls
    // on the handle. Every failure below goes through DestroyWindow to remove the record again.
    const HWND hwnd = Table().Add(std::move(record));

    CREATESTRUCTW cs{createParam, owner, style, exStyle, rect, title.c_str(), className.c_str()};
    // A zero result from WM_NCCREATE aborts creation. DefWindowProcW answers 1 to this message.
    if (!CallWindowProcedure(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return 0;
    }
    // WM_NCCREATE may have changed the styles (a dialog drops its caption).
    const WindowRecord now = Table().Copy(hwnd);
    // The native window takes its owner and styles from the record after WM_NCCREATE, but keeps
    // the rectangle that was originally requested.
    NativeWindowSpec native{hwnd, now.owner, title, className, rect, now.style, now.exStyle};
    if (!WindowSystem::Get().CreateNative(native)) {
        DestroyWindow(hwnd);
        return 0;
    }
    cs.style = now.style;
    // Only a result of -1 aborts creation. cs now carries the style as WM_NCCREATE left it.
    if (CallWindowProcedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    // The procedure may have destroyed the window itself during WM_CREATE. In that case the handle
    // is gone from the table and creation reports 0.
    if (!IsWindow(hwnd)) {
        return 0;
    }
    // An initial WM_SIZE with the requested size is always sent, so the procedure can lay out its
    // contents before the first show.
    CallWindowProcedure(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.Width(), rect.Height()));
    if (style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return hwnd;
}

bool IsWindow(HWND hwnd) {
    // The empty lambda only tests whether the handle is present, because With reports whether it
    // found a record.
    return hwnd != 0 && Table().With(hwnd, [](WindowRecord&) {});
}

bool DestroyWindow(HWND hwnd) {
    // Setting destroying makes any nested or repeated DestroyWindow on the same handle return
    // false, for example one made from WM_DESTROY or from an owned window's teardown. Without it
    // the destroy messages would be sent twice.
    bool already = false;
    if (!Table().With(hwnd,
                      [&](WindowRecord& r) {
                          already = r.destroying;
                          r.destroying = true;
                      }) ||
        already) {
        return false;
    }
    // Owned windows go first.
    for (HWND other : Table().All()) {
        // The recursive call destroys owned windows of owned windows as well, deepest chains
        // included.
        if (other != hwnd && GetWindowOwner(other) == hwnd) {
            DestroyWindow(other);
        }
    }
    // Capture and any popup grab held by this window are dropped before the destroy messages, so
    // the table-wide fields no longer name it.
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    ReleasePopupGrab(hwnd);
    if (WindowSystem* system = WindowSystem::Current()) {
        system->Show(hwnd, SW_HIDE);
    }
    // WM_DESTROY and then WM_NCDESTROY reach the procedure while the record still exists, so the
    // procedure can still read its properties and geometry.
    CallWindowProcedure(hwnd, WM_DESTROY, 0, 0);
    CallWindowProcedure(hwnd, WM_NCDESTROY, 0, 0);
    if (WindowSystem* system = WindowSystem::Current()) {
        system->DestroyNative(hwnd);
    }
    // The record is copied before Remove so that the queue can still be reached to forget the
    // handle.
    const WindowRecord r = Table().Copy(hwnd);
    if (r.queue) {
        r.queue->Forget(hwnd);
    }
    Table().Remove(hwnd);
    return true;
}

LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowProcedure* proc = nullptr;
    std::shared_ptr<MessageQueue> queue;
    // The procedure and queue are read inside With, and the procedure is called after With has
    // returned.
    Table().With(hwnd, [&](WindowRecord& r) {
        proc = r.proc;
        queue = r.queue;
    });
    // An unknown handle, or one without a procedure, answers 0.
    if (!proc) {
        return 0;
    }
    // A call from a thread other than the queue's own is handed to SendAcross, and its result is
    // returned. This way a window with a queue has its procedure run on that queue's thread.
    if (queue && queue->Thread() != std::this_thread::get_id()) {
        return queue->SendAcross(MSG{hwnd, msg, wParam, lParam, Clock::Get().NowMs(), GetCursorPos()});
    }
    return proc->WindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
    case WM_NCCREATE:
        // A nonzero answer lets CreateWindowExW continue.
        return 1;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        // Validating clears the update region. Without it, a procedure that leaves WM_PAINT to the
        // default would keep its window dirty.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCLBUTTONDOWN:
        if (wParam == static_cast<WPARAM>(HTCAPTION)) {
            BeginMoveDrag(hwnd);
        }
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCACTIVATE:
        return 1;
    case WM_USER_BRING_FORWARD:
        // A minimised window is restored; any other window is shown normally. The window is then
        // raised and activated.
        ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOWNORMAL);
        SetForegroundWindow(hwnd);
        return 0;
    default:
        return 0;
    }
}

bool ShowWindow(HWND hwnd, int showCmd) {
    bool wasVisible = false;
    bool sizeChange = false;
    bool minimized = false;
    CRect rect;
    // All flag changes happen in one With call. Messages and native calls follow only after it
    // returns.
    if (!Table().With(hwnd, [&](WindowRecord& r) {
            wasVisible = r.visible;
            const bool wasMin = r.minimized;
            switch (showCmd) {
            case SW_HIDE:
                r.visible = false;
                break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
                r.visible = true;
                r.minimized = true;
                break;
            case SW_RESTORE:
                r.visible = true;
                r.minimized = false;
                // Restoring a maximised window puts back the rectangle that was saved when it was
                // maximised.
                if (r.maximized) {
                    r.maximized = false;
                    r.rect = r.restoreRect;
                }
                break;
            case SW_SHOWMAXIMIZED:
                r.visible = true;
                // Here SW_SHOWMAXIMIZED only clears the minimised flag. The maximised flag and the
                // move to the work area are handled below.
                r.minimized = false;
                break;
            default:
                r.visible = true;
                break;
            }
            // WM_SIZE is sent here only when the minimised state flips. A change between normal
            // and maximised reports its size through SetWindowPos instead.
            sizeChange = wasMin != r.minimized;
            minimized = r.minimized;
            r.style = (r.style & ~(WS_VISIBLE | WS_MINIMIZE)) | (r.visible ? WS_VISIBLE : 0) |
                      (r.minimized ? WS_MINIMIZE : 0);
            rect = r.rect;
            // A window that ends up shown and not minimised gets its whole client area marked
            // dirty, with erase requested.
            if (r.visible && !r.minimized) {
                r.update = ClientOf(r.rect);
                r.erase = true;
            }
        })) {
        return false;
    }
    if (showCmd == SW_SHOWMAXIMIZED) {
        Table().With(hwnd, [](WindowRecord& r) {
            // restoreRect is saved only on the first maximise, so maximising twice keeps the
            // normal rectangle.
            if (!r.maximized) {
                r.restoreRect = r.rect;
            }
            r.maximized = true;
        });
        const CRect work = GetWorkArea(rect);
        SetWindowPos(hwnd, 0, work.left, work.top, work.Width(), work.Height(), SWP_NOZORDER);
    }
    // Every command except SW_HIDE counts as visible, minimising included. WM_SHOWWINDOW is sent
    // only on a real transition.
    const bool visible = showCmd != SW_HIDE;
    if (visible != wasVisible) {
        CallWindowProcedure(hwnd, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    }
    WindowSystem::Get().Show(hwnd, showCmd);
    if (sizeChange) {
        CallWindowProcedure(hwnd, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                            minimized ? 0 : MAKELPARAM(rect.Width(), rect.Height()));
    }
    // Waking the queue lets its loop see the new dirty region and state.
    if (const WindowRecord r = Table().Copy(hwnd); r.queue) {
        r.queue->Wake();
    }
    // The return value is the previous visibility, not success. An unknown handle also returns
    // false.
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    return Table().Copy(hwnd).visible;
}
bool IsIconic(HWND hwnd) {
    return Table().Copy(hwnd).minimized;
}
bool IsZoomed(HWND hwnd) {
    return Table().Copy(hwnd).maximized;
}

bool EnableWindow(HWND hwnd, bool enable) {
    bool was = false;
    if (!Table().With(hwnd, [&](WindowRecord& r) {
            was = r.enabled;
            r.enabled = enable;
            r.style = enable ? (r.style & ~WS_DISABLED) : (r.style | WS_DISABLED);
        })) {
        return false;
    }
    // WM_ENABLE is sent only when the state changes. The result is true when the window was
    // disabled before the call.
    if (was != enable) {
        CallWindowProcedure(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return !was;
}

bool IsWindowEnabled(HWND hwnd) {
    return IsWindow(hwnd) && Table().Copy(hwnd).enabled;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    CRect before;
    CRect after;
    DWORD exStyle = 0;
    DWORD style = 0;
    bool zChange = false;
    if (!Table().With(hwnd, [&](WindowRecord& r) {
            before = r.rect;
            after = r.rect;
            if (!(flags & SWP_NOMOVE)) {
                after.MoveToXY(x, y);
            }
            if (!(flags & SWP_NOSIZE)) {
                // Negative sizes are clamped to 0, so the rectangle never inverts.
                after.right = after.left + std::max(0, cx);
                after.bottom = after.top + std::max(0, cy);
            }
            r.rect = after;
            // Only HWND_TOPMOST and HWND_NOTOPMOST change anything here, by toggling
            // WS_EX_TOPMOST. Any other insertAfter value, HWND_TOP included, leaves the stacking
            // alone.
            if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
                r.exStyle =
                    insertAfter == HWND_TOPMOST ? (r.exStyle | WS_EX_TOPMOST) : (r.exStyle & ~WS_EX_TOPMOST);
                zChange = true;
            }
            exStyle = r.exStyle;
            style = r.style;
            // A size change adds the whole new client area to the dirty region. A pure move leaves
            // the region as it was.
            if (after.Size() != before.Size()) {
                r.update = CRect::Union(r.update, ClientOf(after));
            }
        })) {
        return false;
    }
    // WM_WINDOWPOSCHANGING is sent after the record already holds the new rectangle, and it
    // carries no data.
    CallWindowProcedure(hwnd, WM_WINDOWPOSCHANGING, 0, 0);
    if (after != before) {
        WindowSystem::Get().Move(hwnd, after);
    }
    if (zChange) {
        WindowSystem::Get().SetStyles(hwnd, style, exStyle);
    }
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(hwnd, SW_HIDE);
    }
    CallWindowProcedure(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
    // WM_MOVE and WM_SIZE are sent only for what actually changed. For example, moving 10 pixels
    // right at the same size sends WM_MOVE but not WM_SIZE.
    if (after.TopLeft() != before.TopLeft()) {
        CallWindowProcedure(hwnd, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
    }
    if (after.Size() != before.Size()) {
        // IsZoomed reports SIZE_MAXIMIZED when this call comes from ShowWindow's maximise, because
        // the flag is set before SetWindowPos runs.
        CallWindowProcedure(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                            MAKELPARAM(after.Width(), after.Height()));
    }
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    const bool ok = SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (ok && repaint) {
        InvalidateRect(hwnd, nullptr, true);
    }
    return ok;
}

bool GetWindowRect(HWND hwnd, CRect& rect) {
    return Table().With(hwnd, [&](WindowRecord& r) { rect = r.rect; });
}

bool GetClientRect(HWND hwnd, CRect& rect) {
    // A minimised window reports an empty client rectangle.
    return Table().With(hwnd, [&](WindowRecord& r) { rect = r.minimized ? CRect() : ClientOf(r.rect); });
}

// The conversion is a plain offset by the window's top-left corner, because the client area starts
// there.
bool ClientToScreen(HWND hwnd, CPoint& pt) {
    return Table().With(hwnd, [&](WindowRecord& r) { pt = pt + r.rect.TopLeft(); });
}

bool ScreenToClient(HWND hwnd, CPoint& pt) {
    return Table().With(hwnd, [&](WindowRecord& r) { pt = pt - r.rect.TopLeft(); });
}

bool SetWindowTextW(HWND hwnd, const std::wstring& text) {
    if (!Table().With(hwnd, [&](WindowRecord& r) { r.title = text; })) {
        return false;
    }
    WindowSystem::Get().SetTitle(hwnd, text);
    return true;
}

std::wstring GetWindowTextW(HWND hwnd) {
    return Table().Copy(hwnd).title;
}
DWORD GetWindowStyle(HWND hwnd) {
    return Table().Copy(hwnd).style;
}
DWORD GetWindowExStyle(HWND hwnd) {
    return Table().Copy(hwnd).exStyle;
}

bool SetWindowStyles(HWND hwnd, DWORD style, DWORD exStyle) {
    if (!Table().With(hwnd, [&](WindowRecord& r) {
            // The visible and minimised bits are kept from the record, so changing styles can
            // neither show, hide nor minimise a window.
            r.style = (style & ~(WS_VISIBLE | WS_MINIMIZE)) | (r.style & (WS_VISIBLE | WS_MINIMIZE));
            r.exStyle = exStyle;
        })) {
        return false;
    }
    const WindowRecord r = Table().Copy(hwnd);
    WindowSystem::Get().SetStyles(hwnd, r.style, r.exStyle);
    return true;
}

HWND GetWindowOwner(HWND hwnd) {
    return Table().Copy(hwnd).owner;
}
std::wstring GetWindowClassName(HWND hwnd) {
    return Table().Copy(hwnd).className;
}

HWND FindWindowW(const wchar_t* className, const wchar_t* title) {
    const std::wstring cls = className ? className : L"";
    const std::wstring text = title ? title : L"";
    // A null argument passes nullptr to Find, while an empty string passes a pointer to an empty
    // string, so the two stay distinct.
    return Table().Find(className ? &cls : nullptr, title ? &text : nullptr);
}

bool SetPropW(HWND hwnd, const std::wstring& name, std::intptr_t value) {
    if (!Table().With(hwnd, [&](WindowRecord& r) { r.props[name] = value; })) {
        return false;
    }
    // The value is also set on the native window, converted to long.
    WindowSystem::Get().SetProperty(hwnd, name, static_cast<long>(value));
    return true;
}

std::intptr_t GetPropW(HWND hwnd, const std::wstring& name) {
    std::intptr_t value = 0;
    // An unknown handle and a missing name both give 0, the same as a stored value of 0.
    Table().With(hwnd, [&](WindowRecord& r) {
        if (auto it = r.props.find(name); it != r.props.end()) {
            value = it->second;
        }
    });
    return value;
}

bool AcceptForeignMessage(HWND hwnd, UINT msg) {
    // Accepting the same message twice is harmless because the messages are kept in a set.
    return Table().With(hwnd, [msg](WindowRecord& r) { r.foreignMessages.insert(msg); });
}

bool AcceptsForeignMessage(HWND hwnd, UINT msg) {
    bool accepted = false;
    // An unknown handle accepts nothing.
    Table().With(hwnd, [&](WindowRecord& r) { accepted = r.foreignMessages.count(msg) != 0; });
    return accepted;
}

std::intptr_t RemovePropW(HWND hwnd, const std::wstring& name) {
    std::intptr_t value = 0;
    Table().With(hwnd, [&](WindowRecord& r) {
        if (auto it = r.props.find(name); it != r.props.end()) {
            value = it->second;
            r.props.erase(it);
        }
    });
    return value;
}

bool PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handle 0 posts a thread message to the caller's own queue. DispatchMessage returns 0 for
    // such messages, so a loop must handle them itself.
    if (hwnd == 0) {
        MessageQueue::ForThisThread()->Post(
            MSG{0, msg, wParam, lParam, Clock::Get().NowMs(), GetCursorPos()});
        return true;
    }
    const WindowRecord r = Table().Copy(hwnd);
    // An unknown handle has no queue, so posting to it fails.
    if (!r.queue) {
        return false;
    }
    r.queue->Post(MSG{hwnd, msg, wParam, lParam, Clock::Get().NowMs(), GetCursorPos()});
    return true;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Sending is synchronous. Cross-thread sends go through SendAcross inside CallWindowProcedure.
    return CallWindowProcedure(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    // The exit code travels in wParam as a thread message.
    MessageQueue::ForThisThread()->Post(
        MSG{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0, Clock::Get().NowMs(), {}});
}

bool GetMessageW(MSG& msg, HWND filter) {
    return MessageQueue::ForThisThread()->Get(msg, filter);
}

bool PeekMessageW(MSG& msg, HWND filter, bool remove) {
    return MessageQueue::ForThisThread()->Peek(msg, filter, remove);
}

LRESULT DispatchMessage(const MSG& msg) {
    if (msg.hwnd == 0) {
        return 0;
    }
    return CallWindowProcedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

int DispatchPendingMessages() {
    return MessageQueue::ForThisThread()->DispatchPending();
}

UINT SetTimer(HWND hwnd, UINT id, unsigned elapseMs) {
    // 0 is the answer for "no timer started", so it cannot also be a timer's id.
    if (id == 0) {
        return 0;
    }
    // The timer lives in the window's own queue, so the window needs a live record.
    const WindowRecord r = Table().Copy(hwnd);
    if (!r.queue || !r.queue->SetTimer(hwnd, id, elapseMs)) {
        return 0;
    }
    return id;
}

bool KillTimer(HWND hwnd, UINT id) {
    const WindowRecord r = Table().Copy(hwnd);
    return r.queue && r.queue->KillTimer(hwnd, id);
}

bool InvalidateRect(HWND hwnd, const CRect* rect, bool erase) {
    std::shared_ptr<MessageQueue> queue;
    if (!Table().With(hwnd, [&](WindowRecord& r) {
            const CRect client = ClientOf(r.rect);
            // The requested rectangle is clipped to the client area. For example, a 300x200 client
            // and the rectangle (250,150,400,300) add (250,150,300,200).
            const CRect area = rect ? CRect::Intersection(*rect, client) : client;
            r.update = CRect::Union(r.update, area);
            // The erase request stays set until BeginPaint or a full ValidateRect clears it.
            r.erase = r.erase || erase;
            queue = r.queue;
        })) {
        return false;
    }
    // Only a queue owned by another thread is woken here.
    if (queue && queue->Thread() != std::this_thread::get_id()) {
        queue->Wake();
    }
    return true;
}

bool ValidateRect(HWND hwnd, const CRect* rect) {
    return Table().With(hwnd, [&](WindowRecord& r) {
        // Only a rectangle that covers the whole update region clears it. For example, with an
        // update region of (0,0,100,100), validating (0,0,50,100) leaves everything dirty.
        if (!rect || (rect->left <= r.update.left && rect->top <= r.update.top &&
                      rect->right >= r.update.right && rect->bottom >= r.update.bottom)) {
            r.update = CRect();
            r.erase = false;
        }
    });
}

bool GetUpdateRect(HWND hwnd, CRect& rect) {
    bool any = false;
    Table().With(hwnd, [&](WindowRecord& r) {
        rect = r.update;
        any = !r.update.IsRectEmpty();
    });
    return any;
}

CRect BeginPaint(HWND hwnd) {
    CRect area;
    const std::uint64_t now = Clock::Get().NowMs();
    // Takes the update region, clears it, and sets the earliest time for the next paint to one
    // frame interval ahead.
    Table().With(hwnd, [&](WindowRecord& r) {
        area = r.update;
        r.update = CRect();
        r.erase = false;
        r.paintNotBefore = now + kFrameIntervalMs;
    });
    return area;
}

void Present(HWND hwnd, cairo_surface_t* surface, const CRect& area) {
    // Nothing is presented for a dead window or an empty area.
    if (IsWindow(hwnd) && !area.IsRectEmpty()) {
        WindowSystem::Get().Present(hwnd, surface, area);
    }
}

HWND SetCapture(HWND hwnd) {
    HWND previous = 0;
    {
        // The handle is stored without checking that it is a window, and the previous capture is
        // returned.
        std::lock_guard guard(Table().Lock());
        previous = Table().capture;
        Table().capture = hwnd;
    }
    WindowSystem::Get().SetCapture(hwnd);
    return previous;
}

bool ReleaseCapture() {
    HWND previous = 0;
    HWND grab = 0;
    {
        std::lock_guard guard(Table().Lock());
        previous = Table().capture;
        grab = Table().popupGrab;
        Table().capture = 0;
    }
    if (previous) {
        // If a popup grab is open by another window, native capture moves back to it. If the
        // releasing window holds the grab itself, native capture is left unchanged.
        if (WindowSystem* system = WindowSystem::Current()) {
            // An open popup keeps the pointer.
            if (grab && grab != previous) {
                system->SetCapture(grab);
            } else if (!grab) {
                system->ReleaseCapture();
            }
        }
    }
    return true;
}

bool SetPopupGrab(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return false;
    }
    HWND previous = 0;
    {
        std::lock_guard guard(Table().Lock());
        previous = Table().popupGrab;
        Table().popupGrab = hwnd;
    }
    // The window that held the grab before is told with a posted WM_ACTIVATE: wParam 0, and the
    // new grab window in lParam.
    if (previous && previous != hwnd) {
        PostMessageW(previous, WM_ACTIVATE, 0, static_cast<LPARAM>(hwnd));
    }
    WindowSystem& system = WindowSystem::Get();
    system.SetCapture(hwnd);
    system.GrabKeyboard(hwnd);
    return true;
}

void ReleasePopupGrab(HWND hwnd) {
    HWND capture = 0;
    {
        std::lock_guard guard(Table().Lock());
        // The call does nothing unless hwnd holds the grab.
        if (hwnd == 0 || Table().popupGrab != hwnd) {
            return;
        }
        Table().popupGrab = 0;
        // Capture held by another window is handed back to it natively. Otherwise native capture
        // is released.
        capture = Table().capture == hwnd ? 0 : Table().capture;
    }
    if (WindowSystem* system = WindowSystem::Current()) {
        system->UngrabKeyboard();
        if (capture) {
            system->SetCapture(capture);
        } else {
            system->ReleaseCapture();
        }
    }
}

HWND GetPopupGrab() {
    std::lock_guard guard(Table().Lock());
    return Table().popupGrab;
}

HWND GetCapture() {
    std::lock_guard guard(Table().Lock());
    return Table().capture;
}

HWND SetFocus(HWND hwnd) {
    HWND previous = 0;
    {
        std::lock_guard guard(Table().Lock());
        previous = Table().focus;
        // The table field changes first, so during WM_KILLFOCUS GetFocus already returns the new
        // window. The handle is not checked.
        Table().focus = hwnd;
    }
    if (previous != hwnd) {
        if (previous) {
            CallWindowProcedure(previous, WM_KILLFOCUS, hwnd, 0);
        }
        if (hwnd) {
            CallWindowProcedure(hwnd, WM_SETFOCUS, previous, 0);
        }
    }
    return previous;
}

HWND GetFocus() {
    std::lock_guard guard(Table().Lock());
    return Table().focus;
}

HWND GetActiveWindow() {
    std::lock_guard guard(Table().Lock());
    return Table().active;
}

bool SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return false;
    }
    WindowSystem::Get().Raise(hwnd);
    WindowSystem::Get().Activate(hwnd);
    // The window is raised and activated natively before activation is delivered to the procedure.
    DeliverActivation(hwnd, true);
    return true;
}

bool TrackMouseEvent(HWND hwnd, DWORD flags, unsigned hoverMs) {
    const std::uint64_t now = Clock::Get().NowMs();
    return Table().With(hwnd, [&](WindowRecord& r) {
        if (flags & TME_CANCEL) {
            // A cancel clears the requested bits and, for hover, the deadline. Any other request
            // adds bits and sets the hover deadline to now plus hoverMs.
            r.tracking &= ~flags;
            if (flags & TME_HOVER) {
                r.hoverDue = 0;
            }
            return;
        }
        r.tracking |= flags;
        if (flags & TME_HOVER) {
            r.hoverDue = now + hoverMs;
        }
    });
}

bool SetCursorShape(HWND hwnd, CursorShape shape) {
    if (!IsWindow(hwnd)) {
        return false;
    }
    WindowSystem::Get().SetCursor(hwnd, shape);
    return true;
}

bool BeginMoveDrag(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return false;
    }
    // Capture is dropped before the move is handed to the window system, which starts from the
    // cursor position held in the table.
    ReleaseCapture();
    WindowSystem::Get().BeginMoveDrag(hwnd, GetCursorPos());
    return true;
}

CPoint GetCursorPos() {
    std::lock_guard guard(Table().Lock());
    // The position comes from the table's last stored value, not from the native system.
    return Table().cursor;
}

CRect GetWorkArea(const CRect& near) {
    return WindowSystem::Get().GetWorkArea(near);
}

} // namespace vellum
