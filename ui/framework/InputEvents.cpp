/*
 * Turns backend input into messages posted to window handles. A 256-slot table of held keys and
 * buttons is updated before any targeting, so key state stays correct even when the input itself
 * is dropped. Pointer input is redirected to the capture window or an open popup's grab, and the
 * cursor's screen position is recorded in WindowTable. Keyboard input goes to the popup grab when
 * there is one. Per-window records in WindowTable carry the double-click history, mouse tracking
 * and the active window, and every message is posted, not sent.
 */
#include "ui/framework/InputEvents.h"

#include "ui/framework/Clock.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/WindowTable.h"

#include <array>
#include <atomic>
#include <cstdlib>

namespace vellum {

namespace {

// A function-local static of atomics, read by IsKeyDown and written by SetKey. Codes of 256 and
// above are ignored on both sides.
std::array<std::atomic<bool>, 256>& Keys() {
    static std::array<std::atomic<bool>, 256> keys{};
    return keys;
}

void SetKey(UINT vk, bool down) {
    if (vk < 256) {
        Keys()[vk] = down;
    }
}

void SetCursor(CPoint screen) {
    std::lock_guard guard(WindowTable::Get().Lock());
    WindowTable::Get().cursor = screen;
}

// Finds the window that gets pointer input: the capture window when one is set, else an open popup's,
// else `hwnd`. Converts the client point accordingly. False when the input is to be dropped.
bool Target(HWND& hwnd, CPoint& client) {
    // Works on a copy of the record, so no table lock is held while converting. Example: a window
    // at screen (100,50) with client point (10,5) gives screen (110,55). With capture on a window
    // at (200,0), the point becomes client (-90,55) of the capture window.
    WindowRecord r = WindowTable::Get().Copy(hwnd);
    if (!r.hwnd) {
        return false;
    }
    const CPoint screen = client + r.rect.TopLeft();
    // The cursor is recorded even when the input is dropped below.
    SetCursor(screen);
    HWND capture = GetCapture();
    if (!capture) {
        capture = GetPopupGrab();
    }
    if (capture && capture != hwnd) {
        r = WindowTable::Get().Copy(capture);
        if (!r.hwnd) {
            return false;
        }
        hwnd = capture;
        client = screen - r.rect.TopLeft();
    }
    // Input to a disabled or destroying target is dropped.
    return r.enabled && !r.destroying;
}

// The window that gets keyboard input: an open popup's grab, else `hwnd`; 0 when it is to be dropped.
HWND KeyboardTarget(HWND hwnd) {
    if (const HWND grab = GetPopupGrab()) {
        hwnd = grab;
    }
    const WindowRecord r = WindowTable::Get().Copy(hwnd);
    return r.hwnd && r.enabled && !r.destroying ? hwnd : 0;
}

} // namespace

WPARAM CurrentMouseKeys() {
    WPARAM keys = 0;
    // Built from the key table, so it already reflects the button change of the event being
    // delivered.
    keys |= IsKeyDown(VK_LBUTTON) ? MK_LBUTTON : 0;
    keys |= IsKeyDown(VK_RBUTTON) ? MK_RBUTTON : 0;
    keys |= IsKeyDown(0x04) ? MK_MBUTTON : 0;
    keys |= IsKeyDown(VK_SHIFT) ? MK_SHIFT : 0;
    keys |= IsKeyDown(VK_CONTROL) ? MK_CONTROL : 0;
    return keys;
}

unsigned CurrentModifierValue() {
    // Alt takes precedence over Shift; Ctrl is then ORed in, so Shift+Ctrl gives kModShift |
    // kModCtrl.
    unsigned value = IsKeyDown(VK_MENU) ? kModAlt : (IsKeyDown(VK_SHIFT) ? kModShift : kModNone);
    if (IsKeyDown(VK_CONTROL)) {
        value |= kModCtrl;
    }
    return value;
}

bool IsKeyDown(UINT vk) {
    return vk < 256 && Keys()[vk].load();
}

void ResetKeyState() {
    for (auto& key : Keys()) {
        key = false;
    }
}

void DeliverPointerMove(HWND hwnd, CPoint client) {
    if (!Target(hwnd, client)) {
        return;
    }
    const std::uint64_t now = Clock::Get().NowMs();
    WindowTable::Get().With(hwnd, [&](WindowRecord& r) {
        // Each move while hover tracking is on pushes the hover deadline back by the default hover
        // time.
        if (r.tracking & TME_HOVER) {
            r.hoverDue = now + HOVER_DEFAULT_MS;
        }
    });
    PostMessageW(hwnd, WM_MOUSEMOVE, CurrentMouseKeys(), MAKELPARAM(client.x, client.y));
}

void DeliverButton(HWND hwnd, int button, bool down, CPoint client) {
    // Any button other than 1 or 3 is treated as the third kind. Key state is set before
    // targeting, so a dropped press still counts as held.
    const UINT vk = button == 1 ? VK_LBUTTON : button == 3 ? VK_RBUTTON : 0x04;
    SetKey(vk, down);
    if (!Target(hwnd, client)) {
        return;
    }
    UINT msg = 0;
    if (button == 1) {
        msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    } else if (button == 3) {
        msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    } else {
        msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    if (down) {
        const std::uint64_t now = Clock::Get().NowMs();
        WindowTable::Get().With(hwnd, [&](WindowRecord& r) {
            // Example: with CS_DBLCLKS, a left press at (10,10) and another at (13,12) 300 ms
            // later becomes WM_LBUTTONDBLCLK. Middle presses never pair.
            const bool dbl = (r.classStyle & CS_DBLCLKS) && r.lastDownMsg == msg && msg != WM_MBUTTONDOWN &&
                             now - r.lastDownTime <= kDoubleClickMs &&
                             std::abs(client.x - r.lastDownPos.x) <= kDoubleClickDistance &&
                             std::abs(client.y - r.lastDownPos.y) <= kDoubleClickDistance;
            if (dbl) {
                msg = msg == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
                // Clearing the last press means a third quick press starts a new pair instead of
                // making another double click.
                r.lastDownMsg = 0;
            } else {
                r.lastDownMsg = msg;
                r.lastDownTime = now;
                r.lastDownPos = client;
            }
        });
    }
    PostMessageW(hwnd, msg, CurrentMouseKeys(), MAKELPARAM(client.x, client.y));
}

void DeliverWheel(HWND hwnd, int delta, CPoint client) {
    if (!Target(hwnd, client)) {
        return;
    }
    CPoint screen = client;
    ClientToScreen(hwnd, screen);
    // The low word carries the button keys and the high word the delta as a 16-bit
    // two's-complement value: -120 gives 0xFF88. The position is in screen coordinates.
    const WPARAM wParam =
        (CurrentMouseKeys() & 0xFFFF) | (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16);
    PostMessageW(hwnd, WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x, screen.y));
}

void DeliverKey(HWND hwnd, UINT vk, bool down, wchar_t ch) {
    // Read before the update, because it feeds the previous-state bit of lParam.
    const bool wasDown = IsKeyDown(vk);
    SetKey(vk, down);
    // A generic modifier is down while either of its two keys is: releasing one Shift leaves Shift
    // held when the other one is.
    for (const auto [generic, left, right] : {std::array<UINT, 3>{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                              std::array<UINT, 3>{VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                              std::array<UINT, 3>{VK_MENU, VK_LMENU, VK_RMENU}}) {
        if (vk == left || vk == right) {
            SetKey(generic, IsKeyDown(left) || IsKeyDown(right));
        }
    }
    hwnd = KeyboardTarget(hwnd);
    if (!hwnd) {
        return;
    }
    const bool alt = IsKeyDown(VK_MENU);
    // Alt without Ctrl makes system key messages and suppresses WM_CHAR. Ctrl+Alt keeps normal
    // messages.
    const bool sys = alt && !IsKeyDown(VK_CONTROL);
    // lParam bits: repeat count 1; bit 30 set when the key was already down or is being released;
    // bit 31 set on release; bit 29 set while Alt is held. A held repeat of a plain key gives 1 |
    // 1<<30.
    LPARAM lParam = 1;
    if (wasDown) {
        lParam |= LPARAM(1) << 30;
    }
    if (!down) {
        lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    }
    if (alt) {
        lParam |= LPARAM(1) << 29;
    }
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageW(hwnd, msg, vk, lParam);
    if (down && ch && !sys) {
        PostMessageW(hwnd, WM_CHAR, ch, lParam);
    }
}

void DeliverText(HWND hwnd, const std::wstring& text) {
    hwnd = KeyboardTarget(hwnd);
    if (!hwnd) {
        return;
    }
    for (const wchar_t ch : text) {
        // One message per wchar_t, each with repeat count 1.
        PostMessageW(hwnd, WM_CHAR, static_cast<WPARAM>(ch), 1);
    }
}

void DeliverLeave(HWND hwnd) {
    bool notify = false;
    WindowTable::Get().With(hwnd, [&](WindowRecord& r) {
        // Leaving ends all tracking, so a window must ask again to hear of the next leave or
        // hover. WM_MOUSELEAVE is posted only when leave tracking was on.
        notify = (r.tracking & TME_LEAVE) != 0;
        r.tracking = 0;
        r.hoverDue = 0;
    });
    if (notify) {
        PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    }
}

void DeliverActivation(HWND hwnd, bool active) {
    HWND previous = 0;
    HWND grab = 0;
    {
        // The active and grab windows are read and changed under the table lock, and the messages
        // are posted after it is released.
        std::lock_guard guard(WindowTable::Get().Lock());
        previous = WindowTable::Get().active;
        grab = WindowTable::Get().popupGrab;
        if (active) {
            WindowTable::Get().active = hwnd;
        } else if (previous == hwnd) {
            WindowTable::Get().active = 0;
        }
    }
    // An open popup shares its owner's activation: it is told when the owner loses it.
    const HWND losing = active ? (previous != hwnd ? previous : 0) : (previous == hwnd ? hwnd : 0);
    if (grab && losing && grab != hwnd && GetWindowOwner(grab) == losing) {
        PostMessageW(grab, WM_ACTIVATE, 0, static_cast<LPARAM>(active ? hwnd : 0));
    }
    if (active) {
        // Re-activating the active window posts nothing more.
        if (previous == hwnd) {
            return;
        }
        if (previous) {
            PostMessageW(previous, WM_NCACTIVATE, 0, 0);
            PostMessageW(previous, WM_ACTIVATE, 0, static_cast<LPARAM>(hwnd));
        }
        PostMessageW(hwnd, WM_NCACTIVATE, 1, 0);
        PostMessageW(hwnd, WM_ACTIVATE, 1, static_cast<LPARAM>(previous));
    } else if (previous == hwnd) {
        PostMessageW(hwnd, WM_NCACTIVATE, 0, 0);
        PostMessageW(hwnd, WM_ACTIVATE, 0, 0);
    }
}

void DeliverExpose(HWND hwnd, const CRect& client) {
    InvalidateRect(hwnd, &client, false);
}

void DeliverConfigure(HWND hwnd, const CRect& screen) {
    CRect before;
    // With returns false when no record exists, and then nothing is posted. A size change marks
    // the whole new client area for update.
    if (!WindowTable::Get().With(hwnd, [&](WindowRecord& r) {
            before = r.rect;
            r.rect = screen;
            if (screen.Size() != before.Size()) {
                r.update = CRect(0, 0, screen.Width(), screen.Height());
            }
        })) {
        return;
    }
    // WM_MOVE and WM_SIZE are posted only for what actually changed, so a pure move gives no
    // WM_SIZE.
    if (screen.TopLeft() != before.TopLeft()) {
        PostMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(screen.left, screen.top));
    }
    if (screen.Size() != before.Size()) {
        PostMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(screen.Width(), screen.Height()));
    }
}

void DeliverCloseRequest(HWND hwnd) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

void DeliverForeignMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Any client of the display can send this: only what the window asked for gets through.
    if (hwnd && AcceptsForeignMessage(hwnd, msg)) {
        PostMessageW(hwnd, msg, wParam, lParam);
    }
}

} // namespace vellum
