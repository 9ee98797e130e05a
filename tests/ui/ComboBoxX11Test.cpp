// The combo box on a real X server: its drop-down list takes the pointer and the keyboard through the
// server's grabs, typed letters reach the list, and a press outside closes it without a choice.

#include "UiTestSupport.h"
#include "X11TestSupport.h"

#include "ui/controls/CComboBoxList.h"
#include "ui/controls/MComboBox.h"
#include "ui/popups/ComboWnd.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vellum::test {
namespace {

class ComboBoxOnX11 : public RealXServer {};

constexpr unsigned kComboId = 7;

void ClickAt(Display* d, CPoint screen) {
    XTestFakeMotionEvent(d, -1, screen.x, screen.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

void Press(Display* d, KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

TEST_F(ComboBoxOnX11, ListOpensUnderTheClickTakesTypedLettersAndClosesOnAPressOutside) {
    Display* probe = XOpenDisplay(server->Display());
    ASSERT_NE(probe, nullptr);
    {
        RecordingDialog owner;
        ASSERT_NE(owner.Create(0, L"Combo owner", WS_POPUP, 0, CRect(100, 100, 500, 400)), 0u);
        auto* combo = owner.CreateControl<MComboBox>(kComboId, CRect(20, 20, 220, 58));
        for (const wchar_t* text : {L"Apple", L"Banana", L"Cherry", L"Damson"}) {
            combo->AddItem(text);
        }
        owner.ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 300, 300) != 0xFFFFFF; }));
        const CPoint comboCentre(100 + 120, 100 + 39);
        auto chosen = [&] {
            std::vector<unsigned> rows;
            for (const Notification& n : owner.notes) {
                if (n.id == kComboId && n.code == kNotifyClick) {
                    rows.push_back(n.wParam);
                }
            }
            return rows;
        };

        // A click opens the list under the control; "c" then Return chooses Cherry.
        ClickAt(probe, comboCentre);
        ASSERT_TRUE(PumpUntil([&] { return combo->IsDropped(); })) << "the list did not open";
        const HWND popup = combo->GetDropWnd()->GetSafeHwnd();
        const CRect placed = combo->GetDropWnd()->GetWindowRect();
        EXPECT_EQ(placed, CRect(100 + 20 + 5, 158, 100 + 220 - 5, 158 + 4 * 30 + 12));
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 200, 170) != 0xFFFFFF; }))
            << "the list was not drawn";
        Press(probe, XK_c);
        ASSERT_TRUE(PumpUntil([&] {
            ComboWnd* drop = combo->GetDropWnd();
            return drop && drop->GetList()->GetHotItem() == 2;
        })) << "the typed letter did not reach the list";
        Press(probe, XK_Return);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(popup) && !chosen().empty(); }));
        EXPECT_EQ(chosen(), std::vector<unsigned>{2});
        EXPECT_EQ(combo->GetTitle(), L"Cherry");

        // Open again; a press on the owner away from the list closes it and chooses nothing.
        ClickAt(probe, comboCentre);
        ASSERT_TRUE(PumpUntil([&] { return combo->IsDropped(); }));
        const HWND second = combo->GetDropWnd()->GetSafeHwnd();
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 200, 170) != 0xFFFFFF; }));
        ClickAt(probe, CPoint(450, 350));
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(second) && !combo->IsDropped(); }))
            << "a press outside did not close the list";
        EXPECT_EQ(chosen(), std::vector<unsigned>{2});
        EXPECT_EQ(combo->GetCurSel(), 2);

        // The control kept the focus: Down opens the list from the keyboard and Esc closes it.
        Press(probe, XK_Down);
        ASSERT_TRUE(PumpUntil([&] { return combo->IsDropped(); })) << "Down did not open the list";
        Press(probe, XK_Escape);
        ASSERT_TRUE(PumpUntil([&] { return !combo->IsDropped(); })) << "Esc did not close the list";
        EXPECT_EQ(chosen(), std::vector<unsigned>{2});
    }
    XCloseDisplay(probe);
}

} // namespace
} // namespace vellum::test
