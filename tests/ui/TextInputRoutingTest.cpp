// The window's text input: the open editor gets keys and typed characters before anything else, and
// stops being the text input on every way the user leaves it.

#include "ui/framework/MPanel.h"
#include "ui/framework/PaintManager.h"

#include "tests/ui/UiTestSupport.h"

#include <functional>
#include <string>

namespace vellum::test {
namespace {

class TypingProbe : public Probe {
public:
    using Probe::Probe;
    int OnControlKeyDown(unsigned vk, unsigned, unsigned) override {
        keys.push_back(vk);
        return vk == VK_LEFT ? 1 : 0; // an editor uses its editing keys and lets the others go on
    }
    int OnControlChar(wchar_t ch) override {
        typed += ch;
        return 1;
    }
    void OnTextInputEnd() override { ++ended; }

    std::vector<unsigned> keys;
    std::wstring typed;
    int ended = 0;
};

class TextInputRouting : public OffscreenUi {
public:
    void SetUp() override {
        OffscreenUi::SetUp();
        hwnd = dialog.Open(100, 100, 320, 200);
        panel = dialog.CreateControl<MPanel>(10, CRect(0, 0, 200, 100));
        editor = panel->CreateControl<TypingProbe>(11, CRect(20, 20, 120, 40));
        other = dialog.CreateControl<TypingProbe>(12, CRect(220, 20, 300, 60));
        other->SetTabStop(1);
        manager().SetTextInput(editor);
        Settle();
    }
    PaintManager& manager() { return dialog.GetPaintManager(); }
    // As the message loop does: the window sees each message before it is dispatched (Tab).
    void Type(UINT vk, wchar_t ch = 0) {
        DeliverKey(hwnd, vk, true, ch);
        DeliverKey(hwnd, vk, false);
        MSG msg;
        while (PeekMessageW(msg, 0, true)) {
            if (!dialog.PreTranslateMessage(&msg)) {
                DispatchMessage(msg);
            }
        }
    }

    RecordingDialog dialog;
    HWND hwnd = 0;
    MPanel* panel = nullptr;
    TypingProbe* editor = nullptr;
    TypingProbe* other = nullptr;
};

TEST_F(TextInputRouting, KeysAndCharactersReachTheEditorBeforeTheFocusAndTheHover) {
    manager().SetFocusControl(panel);          // its ancestor: the editor stays open
    DeliverPointerMove(hwnd, CPoint(250, 40)); // hovering another control
    DispatchPendingMessages();
    Type('A', L'a');
    Type(0x4E2D, L'中'); // what an input method commits arrives as characters of any plane
    Type(VK_LEFT);
    EXPECT_EQ(editor->typed, L"a中");
    EXPECT_EQ(other->typed, L"");
    ASSERT_GE(editor->keys.size(), 3u);
    EXPECT_EQ(editor->keys.back(), unsigned(VK_LEFT));
    // The editor used Left; the hovered control never saw it. Keys it does not use go on as before.
    EXPECT_EQ(std::count(other->keys.begin(), other->keys.end(), unsigned(VK_LEFT)), 0);
    EXPECT_GT(std::count(other->keys.begin(), other->keys.end(), unsigned('A')), 0);
    EXPECT_EQ(editor->ended, 0);
}

TEST_F(TextInputRouting, WithoutAnEditorCharactersGoToTheFocusControl) {
    manager().SetTextInput(nullptr);
    manager().SetFocusControl(other);
    Type('B', L'b');
    EXPECT_EQ(other->typed, L"b");
    EXPECT_EQ(editor->typed, L"");
}

TEST_F(TextInputRouting, EveryWayOfLeavingEndsTheEditorOnce) {
    struct Case {
        const char* name;
        std::function<void(TextInputRouting&)> act;
        int ended;
    };
    const std::vector<Case> cases = {
        {"press inside keeps it", [](TextInputRouting& t) { Click(t.hwnd, CPoint(50, 30)); }, 0},
        {"press outside", [](TextInputRouting& t) { Click(t.hwnd, CPoint(150, 80)); }, 1},
        {"window deactivated", [](TextInputRouting& t) { DeliverActivation(t.hwnd, false); }, 1},
        {"focus to another control", [](TextInputRouting& t) { t.manager().SetFocusControl(t.other); }, 1},
        {"focus to its own panel keeps it", [](TextInputRouting& t) { t.manager().SetFocusControl(t.panel); },
         0},
        {"Tab moves the focus on", [](TextInputRouting& t) { t.Type(VK_TAB); }, 1},
        {"another editor opens", [](TextInputRouting& t) { t.manager().SetTextInput(t.other); }, 1},
        {"cleared", [](TextInputRouting& t) { t.manager().SetTextInput(nullptr); }, 1},
        {"set again keeps it", [](TextInputRouting& t) { t.manager().SetTextInput(t.editor); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager().SetFocusControl(nullptr);
        manager().SetTextInput(editor);
        DispatchPendingMessages();
        editor->ended = 0;
        c.act(*this);
        DispatchPendingMessages();
        EXPECT_EQ(editor->ended, c.ended);
        EXPECT_EQ(manager().GetTextInput() == editor, c.ended == 0);
        DeliverActivation(hwnd, true);
        DispatchPendingMessages();
    }
}

TEST_F(TextInputRouting, AnEditorThatGoesAwayIsForgotten) {
    panel->RemoveControl(editor);
    EXPECT_EQ(manager().GetTextInput(), nullptr);
    Type('C', L'c'); // must not reach the freed control
    EXPECT_EQ(manager().GetTextInput(), nullptr);
}

} // namespace
} // namespace vellum::test
