// The text box on the off-screen window system: what it tells its owner while the user opens, types
// into and leaves it, the tip drawn in place of an empty title, opening and closing by click and
// focus, reading the title closing the editor, and the button part.

#include "UiTestSupport.h"

#include "tests/support/TestSupport.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MEdit.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace vellum::test {
namespace {

constexpr unsigned kEditId = 7;
constexpr unsigned kOtherId = 8;
const CRect kEditRect(20, 30, 220, 66);

class MEditTest : public OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        Manager::SetProgramFolder(dir.path());
        hwnd = dialog.Open(100, 100, 400, 200);
        edit = dialog.CreateControl<MEdit>(kEditId, kEditRect, L"Name");
        other = dialog.CreateControl<Probe>(kOtherId, CRect(300, 30, 380, 66));
        Settle();
    }
    void TearDown() override {
        OffscreenUi::TearDown();
        Manager::SetProgramFolder({});
    }
    void Key(UINT vk, wchar_t ch = 0) {
        DeliverKey(hwnd, vk, true, ch);
        DispatchPendingMessages();
        DeliverKey(hwnd, vk, false);
        DispatchPendingMessages();
    }
    void Type(const std::wstring& text) {
        DeliverText(hwnd, text);
        DispatchPendingMessages();
    }
    void ClickAt(CPoint p) {
        Click(hwnd, p);
        DispatchPendingMessages();
        Advance(kDoubleClickMs + 1);
    }
    // The codes the edit sent, in order.
    std::vector<unsigned> Codes() const {
        std::vector<unsigned> codes;
        for (const Notification& n : dialog.notes) {
            if (n.id == kEditId) {
                codes.push_back(n.code);
            }
        }
        return codes;
    }
    // How many pixels of the text rect have exactly `color`.
    int PixelsOf(ARGB color) {
        Settle();
        const CRect r = edit->GetTextRect();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                n += screen->Pixel(hwnd, x, y) == color.Value() ? 1 : 0;
            }
        }
        return n;
    }

    kw::test::TempDir dir;
    RecordingDialog dialog;
    HWND hwnd = 0;
    MEdit* edit = nullptr;
    Probe* other = nullptr;
};

TEST_F(MEditTest, OpeningTypingAndLeavingNotifyTheOwnerInOrder) {
    ClickAt(kEditRect.CenterPoint());
    ASSERT_TRUE(edit->IsEditing());
    EXPECT_EQ(edit->GetState(), MEdit::kEditing);
    Type(L"ab");
    EXPECT_EQ(edit->GetControlTitle(), L"ab") << "each change becomes the title at once";
    Key(VK_RETURN);
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifyEditStarted, kNotifyPress, kNotifyClick,
                                              kNotifyTextChanged, kNotifyTextChanged, kNotifyEditEnded}));
    EXPECT_EQ(edit->GetTitle(), L"ab");

    // Esc: the title goes back to what it was, the owner hears of it, then of the end.
    dialog.notes.clear();
    edit->ShowEdit();
    Type(L"c");
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->GetTitle(), L"ab");
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifyEditStarted, kNotifyTextChanged, kNotifyTextChanged,
                                              kNotifyEditEnded}));

    // Hiding the box closes its editor.
    edit->ShowEdit();
    edit->SetVisible(0);
    EXPECT_FALSE(edit->IsEditing());
    edit->SetVisible(1);
    dialog.notes.clear();

    // Closing unchanged still ends with 29; a second close sends nothing.
    dialog.notes.clear();
    edit->ShowEdit();
    edit->HideEdit();
    edit->HideEdit();
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifyEditStarted, kNotifyEditEnded}));
}

TEST_F(MEditTest, InsideAPanelAClickOpensItTheSameWay) {
    auto* panel = dialog.CreateControl<MPanel>(20, CRect(0, 100, 400, 200));
    auto* inner = panel->CreateControl<MEdit>(21, CRect(20, 110, 220, 146), L"");
    std::vector<unsigned> codes;
    ClickAt(CPoint(120, 128));
    ASSERT_TRUE(inner->IsEditing());
    Type(L"中文");
    Key(VK_RETURN);
    for (const Notification& n : dialog.notes) {
        if (n.id == 21) {
            codes.push_back(n.code);
        }
    }
    EXPECT_EQ(codes, (std::vector<unsigned>{kNotifyEditStarted, kNotifyPress, kNotifyClick,
                                            kNotifyTextChanged, kNotifyTextChanged, kNotifyEditEnded}));
    EXPECT_EQ(inner->GetTitle(), L"中文");
}

TEST_F(MEditTest, TheEditorStandsOverTheTextRectWithTheControlsSettings) {
    edit->SetLimitText(4);
    edit->SetNumberOnly(1);
    edit->ShowEdit();
    EditField* field = edit->GetEditField();
    ASSERT_NE(field, nullptr);
    const CRect r = field->GetRect();
    EXPECT_EQ(r.left, kEditRect.left + 6);
    EXPECT_EQ(r.right, kEditRect.right - 6);
    EXPECT_GE(r.Height(), 14 + 2);
    EXPECT_LE(std::abs((r.top - kEditRect.top) - (kEditRect.bottom - r.bottom)), 1) << "centred";
    Type(L"1a2b345");
    EXPECT_EQ(edit->GetControlTitle(), L"1234");
    edit->HideEdit();

    // Multi-line: inset by 6 all round. A text rect of its own is used as it is.
    edit->EnableMultLine(1);
    edit->ShowEdit();
    EXPECT_EQ(edit->GetEditField()->GetRect(), CRect(26, 36, 214, 60));
    edit->HideEdit();
    edit->SetTextRect(CRect(40, 32, 200, 64));
    edit->ShowEdit();
    EXPECT_EQ(edit->GetEditField()->GetRect(), CRect(40, 32, 200, 64));
    edit->HideEdit();
}

TEST_F(MEditTest, TheTipShowsInGreyOnlyWhileTheTitleIsEmpty) {
    EXPECT_GT(PixelsOf(MEdit::kTipColor), 0);
    EXPECT_EQ(PixelsOf(ARGB(0xFFFFFFFF)), 0);
    edit->SetTitle(L"Typed");
    EXPECT_EQ(PixelsOf(MEdit::kTipColor), 0);
    EXPECT_GT(PixelsOf(ARGB(0xFFFFFFFF)), 0);
    edit->SetTipInfo(L"");
    edit->SetTitle(L"");
    EXPECT_EQ(PixelsOf(MEdit::kTipColor), 0);
    EXPECT_EQ(PixelsOf(ARGB(0xFFFFFFFF)), 0);

    // Password mode shows only the mask: any title of that length looks the same.
    edit->EnablePassWord(1);
    edit->SetTitle(L"abc");
    Settle();
    auto shown = [&] {
        Settle();
        std::vector<std::uint32_t> pixels;
        for (int x = kEditRect.left; x < kEditRect.right; ++x) {
            pixels.push_back(screen->Pixel(hwnd, x, kEditRect.CenterPoint().y));
        }
        return pixels;
    };
    const std::vector<std::uint32_t> masked = shown();
    edit->SetTitle(L"xyz");
    EXPECT_EQ(shown(), masked);
    edit->EnablePassWord(0);
    EXPECT_NE(shown(), masked);

    // A disabled edit draws its title in grey.
    edit->SetEnabled(0);
    EXPECT_GT(PixelsOf(MEdit::kTipColor), 0);
    EXPECT_EQ(PixelsOf(ARGB(0xFFFFFFFF)), 0);
}

TEST_F(MEditTest, FocusOpensAndClosesTheEditorAndAClickElsewhereEndsIt) {
    dialog.GetPaintManager().SetFocusControl(edit);
    EXPECT_TRUE(edit->IsEditing());
    dialog.GetPaintManager().SetFocusControl(other);
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifyEditStarted, kNotifyEditEnded}));

    // A click on the open editor keeps it open and places the caret; one elsewhere closes it.
    ClickAt(kEditRect.CenterPoint());
    ASSERT_TRUE(edit->IsEditing());
    Type(L"hello");
    EditField* field = edit->GetEditField();
    ClickAt(CPoint(field->GetRect().left + 1, field->GetRect().CenterPoint().y));
    EXPECT_TRUE(edit->IsEditing());
    EXPECT_EQ(field->GetCaretIndex(), 0);
    ClickAt(CPoint(330, 40));
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_EQ(edit->GetTitle(), L"hello");
    // The press that went to the editor is long over: the focus coming back opens it.
    dialog.GetPaintManager().SetFocusControl(edit);
    EXPECT_TRUE(edit->IsEditing());

    // Leaving the window ends it too.
    DeliverActivation(hwnd, true);
    DispatchPendingMessages();
    edit->ShowEdit();
    ASSERT_TRUE(edit->IsEditing());
    DeliverActivation(hwnd, false);
    DispatchPendingMessages();
    EXPECT_FALSE(edit->IsEditing());
}

TEST_F(MEditTest, ReadingTheTitleClosesTheEditorAndSettingItUpdatesTheOpenOne) {
    edit->ShowEdit();
    Type(L"hi");
    edit->SetTitle(L"there");
    ASSERT_TRUE(edit->IsEditing());
    EXPECT_EQ(edit->GetEditField()->GetText(), L"there");
    Type(L"!");
    dialog.notes.clear();
    EXPECT_EQ(edit->GetTitle(), L"there!");
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_EQ(Codes(), std::vector<unsigned>{kNotifyEditEnded});
    edit->ShowEdit();
    EXPECT_EQ(edit->GetEditText(), L"there!");
    EXPECT_FALSE(edit->IsEditing());
}

TEST_F(MEditTest, SpaceWithTheFocusPressesAndReleases) {
    ClickAt(kEditRect.CenterPoint());
    Key(VK_RETURN);
    ASSERT_FALSE(edit->IsEditing());
    dialog.notes.clear();
    Key(VK_SPACE, L' ');
    // 14: the window's note that a key was used.
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifyPress, kNotifyClick, kNotifyKeyHandled}));
    EXPECT_EQ(edit->GetTitle(), L"");

    // A click into the open editor takes the focus there; closed, Space still belongs to the box.
    ClickAt(kEditRect.CenterPoint());
    ASSERT_TRUE(edit->IsEditing());
    ClickAt(kEditRect.CenterPoint());
    Key(VK_RETURN);
    ASSERT_FALSE(edit->IsEditing());
    dialog.notes.clear();
    Key(VK_SPACE, L' ');
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifyPress, kNotifyClick, kNotifyKeyHandled}));
    // Once the focus is elsewhere, Space is not the box's.
    dialog.GetPaintManager().SetFocusControl(other);
    dialog.notes.clear();
    Key(VK_SPACE, L' ');
    EXPECT_TRUE(Codes().empty());
}

TEST_F(MEditTest, TheButtonPartNotifiesAndClosesTheEditor) {
    WriteStrip(Manager::GetSkinFolder() / "btn.png",
               {ARGB(0xFFFF0000), ARGB(0xFF00FF00), ARGB(0xFF0000FF), ARGB(0xFF808080)}, 16, 16);
    ASSERT_EQ(edit->SetIconImage(L"btn.png", 4), 1);
    EXPECT_EQ(edit->SetIconImage(L"missing.png", 4), 0);
    const CRect button = edit->GetButtonRect();
    EXPECT_EQ(button, CRect(kEditRect.right - 9 - 16, 40, kEditRect.right - 9, 56));
    EXPECT_LE(edit->GetTextRect().right, button.left) << "the text keeps clear of the button";
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, button.CenterPoint().x, button.CenterPoint().y), 0xFFFF0000u);

    edit->ShowEdit();
    Type(L"x");
    dialog.notes.clear();
    DeliverPointerMove(hwnd, button.CenterPoint());
    DispatchPendingMessages();
    EXPECT_EQ(edit->GetButtonState(), MEdit::kButtonHover);
    DeliverButton(hwnd, 1, true, button.CenterPoint());
    DispatchPendingMessages();
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_EQ(edit->GetButtonState(), MEdit::kButtonPressed);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, button.CenterPoint().x, button.CenterPoint().y), 0xFF0000FFu);
    DeliverButton(hwnd, 1, false, button.CenterPoint());
    DispatchPendingMessages();
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifyEditEnded, kNotifyEditButton, kNotifyEditButtonUp}));
    EXPECT_EQ(edit->GetTitle(), L"x");
}

TEST_F(MEditTest, DisabledAndReadOnlyEditsOpenNoEditor) {
    edit->SetEnabled(0);
    ClickAt(kEditRect.CenterPoint());
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_EQ(edit->GetState(), MEdit::kDisabled);
    EXPECT_TRUE(Codes().empty());
    edit->SetEnabled(1);
    edit->SetReadOnly(1);
    ClickAt(kEditRect.CenterPoint());
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifyPress, kNotifyClick}));
    // Disabling an open edit closes it.
    edit->SetReadOnly(0);
    edit->ShowEdit();
    edit->SetEnabled(0);
    EXPECT_FALSE(edit->IsEditing());
}

TEST_F(MEditTest, TheFactoryBuildsItWithItsTipAndDefaults) {
    MPanel panel(&dialog, 10, CRect(0, 0, 300, 200));
    MControl* made = panel.CreateControl(L"MEdit", 11, CRect(0, 0, 100, 30), L"Tip", 1, 1);
    auto* created = dynamic_cast<MEdit*>(made);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetTipInfo(), L"Tip");
    EXPECT_EQ(created->GetLimitText(), 120);
    EXPECT_EQ(created->GetFontWidth(), 14);
    EXPECT_TRUE(created->IsTabStop());
}

} // namespace
} // namespace vellum::test
