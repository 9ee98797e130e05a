// The standard controls: buttons, check boxes, radio buttons, colour swatches, sliders, scroll bars,
// progress bars, text and pictures, driven through injected input on the off-screen window system.

#include "UiTestSupport.h"

#include "tests/support/GifWriter.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/CColorButton.h"
#include "ui/controls/CGifPicture.h"
#include "ui/controls/CHelpButton.h"
#include "ui/controls/CIconButton.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/CPhotoFrame.h"
#include "ui/controls/CRadioButton.h"
#include "ui/controls/CScrollHorizontal.h"
#include "ui/controls/CScrollVertical.h"
#include "ui/controls/CSliderPicture.h"
#include "ui/controls/CSwitchButton.h"
#include "ui/controls/CTextArea.h"
#include "ui/controls/CTextButton.h"
#include "ui/controls/CTimerButton.h"
#include "ui/controls/DPIControl.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MPicture.h"
#include "ui/controls/MProgress.h"
#include "ui/controls/MSlider.h"
#include "ui/controls/MSpinButton.h"
#include "ui/controls/MText.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"

#include <array>
#include <climits>
#include <functional>

namespace vellum::test {
namespace {

// Eight distinct opaque colours; slice i of every strip the tests write is solid kSliceColors[i],
// so a sampled pixel shows which slice was drawn.
constexpr ARGB kSliceColors[8] = {ARGB(0xFFFF0000), ARGB(0xFF00FF00), ARGB(0xFF0000FF), ARGB(0xFF808080),
                                  ARGB(0xFFFFFF00), ARGB(0xFF00FFFF), ARGB(0xFFFF00FF), ARGB(0xFF404040)};

// Strips of solid slices for the skins of the controls under test.
class Controls : public SkinnedDialogUi {
protected:
    // A strip of `count` solid slices of `slice` pixels square in the skin folder.
    void Strip(const char* name, int count, int slice = 24) {
        // Writes the first `count` colours as adjacent square slices of `slice` pixels into the
        // skin folder, where SetImage looks them up by name.
        WriteStrip(Manager::GetSkinFolder() / name, std::vector<ARGB>(kSliceColors, kSliceColors + count),
                   slice, slice);
    }
};

// Each class name is built twice, once through a panel and once through the dialog. The checks are
// the concrete type, the class identity string, and the last two creation arguments.
TEST_F(Controls, FactoryBuildsEachControlUnderItsClassName) {
    MPanel panel(&dialog, 10, CRect(0, 0, 200, 200));
    struct Case {
        const wchar_t* name;
        bool (*isIt)(MControl*);
        const wchar_t* classIdentity;
    };
    const Case cases[] = {
        {L"MButton", [](MControl* c) { return dynamic_cast<MButton*>(c) != nullptr; }, L"FSControl"},
        {L"CCheckButton", [](MControl* c) { return dynamic_cast<CCheckButton*>(c) != nullptr; },
         L"FSControl"},
        {L"CRadioButton", [](MControl* c) { return dynamic_cast<CRadioButton*>(c) != nullptr; },
         L"RadioButton"},
        {L"CColorButton", [](MControl* c) { return dynamic_cast<CColorButton*>(c) != nullptr; },
         L"ColorButton"},
        {L"MText", [](MControl* c) { return dynamic_cast<MText*>(c) != nullptr; }, L"FSControl"},
        {L"MPicture", [](MControl* c) { return dynamic_cast<MPicture*>(c) != nullptr; }, L"FSControl"},
        {L"MProgress", [](MControl* c) { return dynamic_cast<MProgress*>(c) != nullptr; }, L"FSControl"},
        {L"MSlider", [](MControl* c) { return dynamic_cast<MSlider*>(c) != nullptr; }, L"FSControl"},
        {L"CGifPicture", [](MControl* c) { return dynamic_cast<CGifPicture*>(c) != nullptr; }, L"FSControl"},
        {L"CPhotoFrame", [](MControl* c) { return dynamic_cast<CPhotoFrame*>(c) != nullptr; }, L"FSControl"},
        {L"CImageButton", [](MControl* c) { return dynamic_cast<CImageButton*>(c) != nullptr; },
         L"FSControl"},
        {L"CTextButton", [](MControl* c) { return dynamic_cast<CTextButton*>(c) != nullptr; }, L"FSControl"},
        {L"CTimerButton", [](MControl* c) { return dynamic_cast<CTimerButton*>(c) != nullptr; },
         L"FSControl"},
        {L"CHelpButton", [](MControl* c) { return dynamic_cast<CHelpButton*>(c) != nullptr; }, L"FSControl"},
        {L"CSwitchButton", [](MControl* c) { return dynamic_cast<CSwitchButton*>(c) != nullptr; },
         L"FSControl"},
        {L"MSpinButton", [](MControl* c) { return dynamic_cast<MSpinButton*>(c) != nullptr; }, L"FSControl"},
        {L"CIconButton", [](MControl* c) { return dynamic_cast<CIconButton*>(c) != nullptr; }, L"IconButton"},
        {L"CTextArea", [](MControl* c) { return dynamic_cast<CTextArea*>(c) != nullptr; }, L"FSControl"},
        {L"DPIControl", [](MControl* c) { return dynamic_cast<DPIControl*>(c) != nullptr; }, L"DPIControl"},
        {L"CSliderPicture", [](MControl* c) { return dynamic_cast<CSliderPicture*>(c) != nullptr; },
         L"FSControl"},
    };
    // The id goes up twice per kind, so every control made here has its own id.
    unsigned id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        // Through the panel the last two arguments are 1, 0 and through the dialog 0, 1. Per the
        // comment below they are visibility and enabling, which is why the dialog-made control is
        // expected hidden.
        MControl* fromPanel = panel.CreateControl(c.name, id++, CRect(0, 0, 50, 20), L"t", 1, 0);
        ASSERT_NE(fromPanel, nullptr);
        EXPECT_TRUE(c.isIt(fromPanel));
        // Several kinds answer to the shared identity "FSControl", while a few answer to a name of
        // their own.
        EXPECT_EQ(fromPanel->IsClass(c.classIdentity), 1);
        MControl* fromWindow = dialog.CreateControl(c.name, id++, CRect(0, 0, 50, 20), L"t", 0, 1);
        ASSERT_NE(fromWindow, nullptr);
        EXPECT_TRUE(c.isIt(fromWindow));
        EXPECT_EQ(fromWindow->IsVisible(), 0);
    }
    // Titled kinds take the text as their title; a and b are visibility and enabling.
    auto* button = dynamic_cast<MButton*>(panel.CreateControl(L"MButton", 200, CRect(), L"OK", 1, 0));
    // Made visible but disabled, the button reports kDisabled as its state.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetTitle(), L"OK");
    EXPECT_EQ(button->IsEnabled(), 0);
    EXPECT_EQ(button->GetState(), MButton::kDisabled);
}

TEST_F(Controls, ButtonShowsTheSliceOfEachStateAndNotifiesOnClick) {
    // Four slices: the checks below show 0 normal, 1 hover, 2 pressed and 3 disabled.
    Strip("btn_states.png", 4);
    auto* button = dialog.CreateControl<MButton>(7, CRect(20, 20, 120, 60), L"");
    // SetImage returns 1 when the strip loads, while a missing icon file returns 0.
    ASSERT_EQ(button->SetImage(L"btn_states.png", 4), 1);
    EXPECT_EQ(button->SetIconImage(L"missing_icon.png", 4), 0);
    const CPoint inside(70, 40);
    const CPoint outside(300, 200);
    // Settles, then samples the button's centre, so each check sees what was last drawn.
    auto shown = [&] {
        Settle();
        return screen->Pixel(hwnd, 70, 40);
    };
    EXPECT_EQ(shown(), kSliceColors[0].Value());
    DeliverPointerMove(hwnd, inside);
    DispatchPendingMessages();
    EXPECT_EQ(button->GetState(), MButton::kHover);
    EXPECT_EQ(shown(), kSliceColors[1].Value());
    DeliverButton(hwnd, 1, true, inside);
    DispatchPendingMessages();
    EXPECT_EQ(shown(), kSliceColors[2].Value());
    DeliverButton(hwnd, 1, false, inside);
    DispatchPendingMessages();
    EXPECT_EQ(shown(), kSliceColors[1].Value());
    // A press and release inside give exactly two notifications, press then click, in that order.
    ASSERT_EQ(Codes(7).size(), 2u);
    EXPECT_EQ(Codes(7)[0].code, kNotifyPress);
    EXPECT_EQ(Codes(7)[1].code, kNotifyClick);

    // Pressed inside, released outside: back to normal and no click.
    DeliverButton(hwnd, 1, true, inside);
    // The press still notifies; moving outside before the release brings the state back to normal
    // and no click follows.
    DispatchPendingMessages();
    DeliverPointerMove(hwnd, outside);
    DispatchPendingMessages();
    DeliverButton(hwnd, 1, false, outside);
    DispatchPendingMessages();
    EXPECT_EQ(button->GetState(), MButton::kNormal);
    EXPECT_EQ(shown(), kSliceColors[0].Value());
    ASSERT_EQ(Codes(7).size(), 3u);
    EXPECT_EQ(Codes(7)[2].code, kNotifyPress);

    // Disabled: slice 3, and the mouse changes nothing.
    button->SetEnabled(0);
    // Disabling alone redraws with slice 3. A later click changes neither the state nor the
    // notification count.
    EXPECT_EQ(shown(), kSliceColors[3].Value());
    Click(hwnd, inside);
    DispatchPendingMessages();
    EXPECT_EQ(button->GetState(), MButton::kDisabled);
    EXPECT_EQ(shown(), kSliceColors[3].Value());
    EXPECT_EQ(Codes(7).size(), 3u);
    button->SetEnabled(1);
    // Enabling again returns to kNormal, not to hover, because the pointer has not moved since.
    EXPECT_EQ(button->GetState(), MButton::kNormal);
}

TEST_F(Controls, EveryKindOfPushButtonReportsPressAndClickOnlyForAReleaseInside) {
    struct Case {
        const wchar_t* name;
        std::function<MButton*(unsigned, CRect)> make;
    };
    const Case cases[] = {
        {L"text", [&](unsigned id, CRect r) { return dialog.CreateControl<CTextButton>(id, r, L"Go"); }},
        {L"image", [&](unsigned id, CRect r) { return dialog.CreateControl<CImageButton>(id, r, L"Go"); }},
        {L"timer", [&](unsigned id, CRect r) { return dialog.CreateControl<CTimerButton>(id, r, L"Go"); }},
        {L"help", [&](unsigned id, CRect r) { return dialog.CreateControl<CHelpButton>(id, r); }},
    };
    // All kinds share one rect. Each button is disabled and hidden at the end of its pass before
    // the next kind is created on top of it.
    unsigned id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        const CRect rect(20, 20, 80, 60);
        MButton* button = c.make(id, rect);
        const CPoint inside = rect.CenterPoint();
        Click(hwnd, inside);
        DispatchPendingMessages();
        // Codes filters by id, and ids start at 40 and rise per kind, so only the current button's
        // notifications are counted.
        ASSERT_EQ(Codes(id).size(), 2u);
        EXPECT_EQ(Codes(id)[0].code, kNotifyPress);
        EXPECT_EQ(Codes(id)[1].code, kNotifyClick);
        DeliverButton(hwnd, 1, true, inside);
        DispatchPendingMessages();
        DeliverPointerMove(hwnd, CPoint(300, 200));
        DispatchPendingMessages();
        DeliverButton(hwnd, 1, false, CPoint(300, 200));
        DispatchPendingMessages();
        EXPECT_EQ(button->GetState(), MButton::kNormal);
        // A release outside adds one notification, the press.
        EXPECT_EQ(Codes(id).size(), 3u); // the press only
        button->SetEnabled(0);
        Click(hwnd, inside);
        DispatchPendingMessages();
        EXPECT_EQ(Codes(id).size(), 3u);
        button->SetVisible(0);
        ++id;
    }
}

TEST_F(Controls, ImageButtonDrawsItsSliceAtItsOwnSizeAndTextButtonItsStateColour) {
    Strip("btn_image.png", 4, 10);
    auto* image = dialog.CreateControl<CImageButton>(50, CRect(20, 20, 60, 60), L"");
    // The strip's slices are 10 pixels square while the button is 40, so what is drawn shows
    // whether the slice is scaled.
    ASSERT_EQ(image->SetImage(L"btn_image.png", 4), 1);
    // Background is sampled at (300, 250), away from every control, after settling.
    const std::uint32_t background = [&] {
        Settle();
        return screen->Pixel(hwnd, 300, 250);
    }();
    // The button spans 20..60, so its centre (40, 40) falls in the 10-pixel slice drawn at 35..45.
    EXPECT_EQ(screen->Pixel(hwnd, 40, 40), kSliceColors[0].Value()); // the 10-pixel slice, centred
    EXPECT_EQ(screen->Pixel(hwnd, 22, 22), background);              // not stretched to the corners
    DeliverPointerMove(hwnd, CPoint(40, 40));
    DispatchPendingMessages();
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 40, 40), kSliceColors[1].Value());

    // A text button has no face: a title of a full block shows the colour of each state.
    auto* text = dialog.CreateControl<CTextButton>(51, CRect(100, 100, 200, 140), L"\u2588");
    // A 20-point full block fills the middle of the title area with the text colour of the current
    // state.
    text->SetFont(L"DejaVu Sans", 20, 0);
    text->SetTextButtonColor(ARGB(0xFFFF0000), ARGB(0xFF00FF00), ARGB(0xFF0000FF), ARGB(0xFF808080));
    Settle();
    // (102, 120) is just inside the button's left edge, left of the title, so it still shows the
    // window.
    EXPECT_EQ(screen->Pixel(hwnd, 102, 120), background); // no face beside the title
    // The first colour given to SetTextButtonColor is the normal one and the second is shown on
    // hover.
    EXPECT_EQ(screen->Pixel(hwnd, 150, 120), 0xFFFF0000u);
    DeliverPointerMove(hwnd, CPoint(150, 120));
    DispatchPendingMessages();
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 150, 120), 0xFF00FF00u);
}

TEST_F(Controls, ImageButtonShowsItsBalloonWhileHovered) {
    auto* button = dialog.CreateControl<CImageButton>(52, CRect(20, 20, 52, 52), L"");
    DeliverPointerMove(hwnd, CPoint(30, 30));
    DispatchPendingMessages();
    // With no tip text set, hovering creates no balloon.
    EXPECT_EQ(button->GetBladder(), nullptr); // no tip text, no balloon
    DeliverPointerMove(hwnd, CPoint(300, 250));
    DispatchPendingMessages();

    // Once a tip is set, the next hover creates a balloon window placed below the button.
    button->SetBladderTip(L"Import a profile", kBladderBelow);
    DeliverPointerMove(hwnd, CPoint(30, 30));
    DispatchPendingMessages();
    ASSERT_NE(button->GetBladder(), nullptr);
    EXPECT_TRUE(button->GetBladder()->IsWindowVisible());
    // The arrow points at the middle of the button's bottom edge, on the screen.
    CPoint anchor(36, 52);
    // The button spans 20..52, so (36, 52) is the middle of its bottom edge. The balloon is a
    // window of its own, so the point is converted to screen coordinates first.
    ClientToScreen(hwnd, anchor);
    const CRect tip = button->GetBladder()->GetWindowRect();
    EXPECT_EQ(tip.top, anchor.y);
    EXPECT_LE(tip.left, anchor.x);
    EXPECT_GE(tip.right, anchor.x);
    // Pressing leaves the hover state: the balloon goes; leaving keeps it gone.
    DeliverButton(hwnd, 1, true, CPoint(30, 30));
    // A press hides the balloon. The release brings it back because the pointer is still over the
    // button, and moving away hides it again.
    DispatchPendingMessages();
    EXPECT_FALSE(button->GetBladder()->IsWindowVisible());
    DeliverButton(hwnd, 1, false, CPoint(30, 30));
    DispatchPendingMessages();
    EXPECT_TRUE(button->GetBladder()->IsWindowVisible());
    DeliverPointerMove(hwnd, CPoint(300, 250));
    DispatchPendingMessages();
    EXPECT_FALSE(button->GetBladder()->IsWindowVisible());
}

TEST_F(Controls, SwitchTogglesOnAReleaseInsideAndReportsItsNewState) {
    auto* sw = dialog.CreateControl<CSwitchButton>(60, CRect(20, 20, 68, 44));
    // Both files are missing, so SetImage returns 0 and the switch draws its own face, which is
    // what knobIsRight samples.
    EXPECT_EQ(sw->SetImage(L"missing_on.png", L"missing_off.png", 4), 0);
    const CPoint inside(44, 32);
    // The knob counts as on the right when the right-hand point (58, 32) is white and the
    // left-hand point (30, 32) is not.
    auto knobIsRight = [&] {
        Settle();
        return screen->Pixel(hwnd, 58, 32) == 0xFFFFFFFFu && screen->Pixel(hwnd, 30, 32) != 0xFFFFFFFFu;
    };
    EXPECT_FALSE(knobIsRight());
    Click(hwnd, inside);
    DispatchPendingMessages();
    EXPECT_EQ(sw->GetCheck(), 1);
    EXPECT_TRUE(knobIsRight());
    Click(hwnd, inside);
    DispatchPendingMessages();
    EXPECT_EQ(sw->GetCheck(), 0);
    // Each toggle sends one click notification carrying the new check in lParam: 1 after the first
    // click, 0 after the second.
    ASSERT_EQ(Codes(60).size(), 2u);
    EXPECT_EQ(Codes(60)[0].code, kNotifyClick);
    EXPECT_EQ(Codes(60)[0].lParam, 1);
    EXPECT_EQ(Codes(60)[1].lParam, 0);
    // Released outside, or disabled: nothing changes.
    DeliverButton(hwnd, 1, true, inside);
    // A press released outside does not toggle, and a disabled switch ignores a click; the count
    // stays at two.
    DispatchPendingMessages();
    DeliverButton(hwnd, 1, false, CPoint(300, 200));
    DispatchPendingMessages();
    sw->SetEnabled(0);
    Click(hwnd, inside);
    DispatchPendingMessages();
    EXPECT_EQ(sw->GetCheck(), 0);
    EXPECT_EQ(Codes(60).size(), 2u);

    // With both strips: slice (state) of the strip of the position.
    Strip("sw_on.png", 4, 12);
    // The "on" strip holds slices 0..3 and the "off" strip holds colours 4..7. Unchecked at (30,
    // 32) therefore shows kSliceColors[4], and checked shows kSliceColors[0].
    WriteStrip(Manager::GetSkinFolder() / "sw_off.png", std::vector<ARGB>(kSliceColors + 4, kSliceColors + 8),
               12, 12);
    sw->SetEnabled(1);
    ASSERT_EQ(sw->SetImage(L"sw_on.png", L"sw_off.png", 4), 1);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 30, 32), kSliceColors[4].Value());
    sw->SetCheck(1);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 30, 32), kSliceColors[0].Value());
}

TEST_F(Controls, IconButtonGroupsStayExclusiveAndUngroupedOnesToggle) {
    Strip("btn_icon.png", 4);
    CIconButton* buttons[4] = {};
    // Buttons 0 and 1 share "tabs", button 2 is alone in "other", and button 3 has no group.
    const wchar_t* groups[4] = {L"tabs", L"tabs", L"other", L""};
    for (int i = 0; i < 4; ++i) {
        buttons[i] = dialog.CreateControl<CIconButton>(90 + i, CRect(20 + i * 50, 20, 60 + i * 50, 60), L"");
        buttons[i]->SetImage(L"btn_icon.png", 4);
        buttons[i]->SetGroupName(groups[i]);
    }
    // Button 2 starts checked so the checks can show that clicks in "tabs" leave another group
    // alone.
    buttons[2]->SetCheck(1);
    auto click = [&](int i) {
        // Button i spans x 20 + 50i .. 60 + 50i, so 40 + 50i is its centre.
        Click(hwnd, CPoint(40 + i * 50, 40));
        DispatchPendingMessages();
    };
    auto checks = [&] {
        std::vector<int> out;
        for (CIconButton* b : buttons) {
            out.push_back(b->GetCheck());
        }
        return out;
    };
    click(0);
    EXPECT_EQ(checks(), (std::vector<int>{1, 0, 1, 0}));
    click(1);
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 1, 0})); // the other group is left alone
    click(1);
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 1, 0})); // a grouped click never clears
    // Three clicks on the ungrouped button toggle it on, off and on, so it ends checked.
    click(3);
    click(3);
    click(3);
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 1, 1})); // without a group it toggles
    // Button 1 has id 91, and its clicks were reported as clicks.
    EXPECT_EQ(Codes(91).back().code, kNotifyClick);
    // A checked button shows its pressed slice even under the pointer.
    Settle();
    // Button 1 is checked and shows slice 2. Button 0 is unchecked and no longer under the
    // pointer, so it shows slice 0.
    EXPECT_EQ(screen->Pixel(hwnd, 90, 40), kSliceColors[2].Value());
    EXPECT_EQ(screen->Pixel(hwnd, 40, 40), kSliceColors[0].Value());

    // Tips: shown while hovered, for this button.
    buttons[0]->SetTips(L"Profile", L"", L"Ctrl+1");
    // The parts are joined with newlines, and the empty middle part adds no line.
    EXPECT_EQ(buttons[0]->GetTipText(), L"Profile\nCtrl+1");
    buttons[0]->SetShowTips(1);
    DeliverPointerMove(hwnd, CPoint(40, 40));
    DispatchPendingMessages();
    // The paint manager records the id of the control whose tip is shown, 90 here, and 0 once the
    // pointer leaves.
    EXPECT_EQ(dialog.GetPaintManager().GetTooltipOwner(), 90u);
    DeliverPointerMove(hwnd, CPoint(300, 250));
    DispatchPendingMessages();
    EXPECT_EQ(dialog.GetPaintManager().GetTooltipOwner(), 0u);
}

TEST_F(Controls, TextAreaDrawsItsTextOverAFramedOrTranslucentFill) {
    // A full-block title in the centre tests the text colour over the fill; the frame is given its
    // own colour so the three layers can be told apart.
    auto* framed = dialog.CreateControl<CTextArea>(100, CRect(20, 20, 120, 60), L"\u2588");
    framed->SetFont(L"DejaVu Sans", 20, 0);
    framed->SetAlignment(kAlignCenter, kVAlignCenter);
    framed->SetTextColor(ARGB(0xFF00FF00));
    framed->SetColor(RGB(255, 0, 0));
    framed->SetFrame(1, ARGB(0xFF0000FF), 2);
    auto* glass = dialog.CreateControl<CTextArea>(101, CRect(20, 100, 120, 140), L"");
    glass->SetTransparent(50, 50, RGB(255, 255, 255));
    Settle();
    const std::uint32_t background = screen->Pixel(hwnd, 300, 250);
    // The frame sits on the area's left edge at x = 20, the fill shows 5 pixels in, and the text
    // covers the centre.
    EXPECT_EQ(screen->Pixel(hwnd, 20, 40), 0xFF0000FFu);     // the frame
    EXPECT_EQ(screen->Pixel(hwnd, 25, 40), 0xFFFF0000u);     // the fill
    EXPECT_EQ(screen->Pixel(hwnd, 70, 40), 0xFF00FF00u);     // the text over it
    // The translucent white fill must differ from both the window background and pure white, which
    // shows it is blended.
    const std::uint32_t half = screen->Pixel(hwnd, 70, 120); // half white over the window
    EXPECT_NE(half, background);
    EXPECT_NE(half, 0xFFFFFFFFu);
}

TEST_F(Controls, LevelRowsOfAGroupFormOneChoice) {
    DPIControl* rows[4] = {};
    // Rows 0..2 share "dpi" and row 3 is alone in "other". Their values are 400, 800, 1200 and
    // 1600.
    const wchar_t* groups[4] = {L"dpi", L"dpi", L"dpi", L"other"};
    for (int i = 0; i < 4; ++i) {
        rows[i] = dialog.CreateControl<DPIControl>(110 + i, CRect(20, 20 + i * 40, 220, 52 + i * 40));
        rows[i]->SetGroupName(groups[i]);
        rows[i]->SetDPIValue(400 * (i + 1));
        rows[i]->SetColor(RGB(255, 0, 0));
    }
    rows[3]->SetCheck(1);
    auto checks = [&] {
        std::vector<int> out;
        for (DPIControl* r : rows) {
            out.push_back(r->GetCheck());
        }
        return out;
    };
    auto click = [&](CPoint p) {
        Click(hwnd, p);
        DispatchPendingMessages();
    };
    // Row 1 spans y 60..92; x = 120 is in its body, away from its check box and swatch.
    click(CPoint(120, 76)); // the body of row 1
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0, 1}));
    // Row 2 spans y 100..132; (36, 116) is inside its check box.
    click(CPoint(36, 116)); // the check box of row 2
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 1}));
    auto* box = dynamic_cast<CCheckButton*>(rows[2]->GetControl(DPIControl::kCheckId));
    ASSERT_NE(box, nullptr);
    // Clicking the box of the chosen row again leaves both the row and its box checked; it cannot
    // uncheck itself.
    click(CPoint(36, 116)); // its check box again: the row stays the choice
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_EQ(dynamic_cast<CCheckButton*>(rows[1]->GetControl(DPIControl::kCheckId))->GetCheck(), 0);
    // (202, 36) is row 0's swatch. It notifies but does not change the choice, and the row keeps
    // its colour.
    click(CPoint(202, 36)); // the swatch of row 0 reports, and leaves the choice
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(rows[0]->GetColor(), RGB(255, 0, 0));

    // Row 1, id 111, reported one click: wParam 0 marks a click on the body and lParam carries its
    // value, 800.
    ASSERT_EQ(Codes(111).size(), 1u);
    EXPECT_EQ(Codes(111)[0].code, kNotifyClick);
    EXPECT_EQ(Codes(111)[0].wParam, 0u);
    EXPECT_EQ(Codes(111)[0].lParam, 800);
    // Row 2 reported twice, each time naming its check box part in wParam.
    ASSERT_EQ(Codes(112).size(), 2u);
    EXPECT_EQ(Codes(112)[0].wParam, DPIControl::kCheckId);
    ASSERT_FALSE(Codes(110).empty());
    EXPECT_EQ(Codes(110).back().wParam, DPIControl::kColorId);
    EXPECT_TRUE(Codes(DPIControl::kCheckId).empty()); // the parts report through their row only
}

TEST_F(Controls, TimerButtonReportsOnceWhenItsRunIsOver) {
    auto* button = dialog.CreateControl<CTimerButton>(70, CRect(20, 20, 120, 50), L"Wait");
    PaintManager& paint = dialog.GetPaintManager();
    // Advances the fake clock in 100 ms steps and fires one animation tick per step.
    auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 100) {
            clock->Advance(100);
            paint.OnAnimationTick();
        }
    };
    run(20000);
    EXPECT_TRUE(Codes(70).empty()); // not started
    button->SetRun(1);
    // A run lasts 10 seconds.
    EXPECT_EQ(button->SecondsLeft(), 10);
    run(2500);
    // 7.5 seconds remain and read as 8, so the count rounds up.
    EXPECT_EQ(button->SecondsLeft(), 8);
    run(7500);
    EXPECT_TRUE(Codes(70).empty()); // exactly 10 s is not past the run
    // At 10.1 s the run is over: one click notification, and the button stops running.
    run(100);
    ASSERT_EQ(Codes(70).size(), 1u);
    EXPECT_EQ(Codes(70)[0].code, kNotifyClick);
    EXPECT_EQ(button->IsRun(), 0);
    run(20000);
    // Once stopped, further time sends nothing more.
    EXPECT_EQ(Codes(70).size(), 1u);
    // Stopped before the end: no report.
    button->SetRun(1);
    // Stopping after 5 s of a new run cancels it, so no second notification ever comes.
    run(5000);
    button->SetRun(0);
    run(20000);
    EXPECT_EQ(Codes(70).size(), 1u);
}

TEST_F(Controls, SpinBoxStepsAndTakesTypedValuesWithinItsRange) {
    auto* spin = dialog.CreateControl<MSpinButton>(80, CRect(20, 20, 100, 44));
    // The reversed bounds are swapped into 0..10.
    spin->SetRange(10, 0); // put in order
    EXPECT_EQ(spin->GetMinimum(), 0);
    EXPECT_EQ(spin->GetMaximum(), 10);
    // 12 clamps to the maximum, and the clamped value is returned.
    EXPECT_EQ(spin->SetCurValue(12), 10);
    EXPECT_TRUE(Codes(80).empty()); // setters do not report
    spin->SetCurValue(9);
    // The clicks hit the centres of the up and down parts, which the control computes.
    const CPoint up = spin->UpPart().CenterPoint();
    const CPoint down = spin->DownPart().CenterPoint();
    Click(hwnd, up);
    DispatchPendingMessages();
    Click(hwnd, up); // at the maximum: no change, no report
    DispatchPendingMessages();
    Click(hwnd, down);
    DispatchPendingMessages();
    // Two changes, 9 to 10 and 10 to 9, each carry the new value in wParam. The click at the
    // maximum sends nothing.
    ASSERT_EQ(Codes(80).size(), 2u);
    EXPECT_EQ(Codes(80)[0].code, kNotifySpinChanged);
    EXPECT_EQ(Codes(80)[0].wParam, 10u);
    EXPECT_EQ(Codes(80)[1].wParam, 9u);

    // Keys while focused (the clicks gave the focus): typed digits, limited, taken on Return.
    spin->SetRange(0, 500);
    // The range is 0..500 and typing is limited to two digits.
    spin->SetLimitLength(2);
    auto key = [&](UINT vk) {
        DeliverKey(hwnd, vk, true);
        DispatchPendingMessages();
        DeliverKey(hwnd, vk, false);
        DispatchPendingMessages();
    };
    struct Step {
        UINT vk;
        int value;
        const wchar_t* typed;
    };
    // Typed digits only collect, leaving the value alone, until Return takes them. Up and Down
    // step by one. Backspace empties the typing without changing the value. With "3" typed, Down
    // first takes 3 and then steps to 2.
    const Step steps[] = {
        {'4', 9, L"4"},       {'5', 9, L"45"},  {'6', 9, L"45"}, // a third digit is refused
        {VK_RETURN, 45, L""}, {VK_UP, 46, L""}, {VK_DOWN, 45, L""}, {'7', 45, L"7"},
        {VK_BACK, 45, L""},   {'3', 45, L"3"},  {VK_DOWN, 2, L""}, // the typed value is taken before the step
    };
    for (const Step& s : steps) {
        key(s.vk);
        EXPECT_EQ(spin->GetCurValue(), s.value) << "key " << s.vk;
        EXPECT_EQ(spin->GetTyped(), s.typed) << "key " << s.vk;
    }
    // The wheel steps too, within the range.
    DeliverWheel(hwnd, -WHEEL_DELTA, CPoint(40, 32));
    // Three wheel turns down from 2 go to 1, then 0, then stay at the minimum.
    DispatchPendingMessages();
    DeliverWheel(hwnd, -WHEEL_DELTA, CPoint(40, 32));
    DispatchPendingMessages();
    DeliverWheel(hwnd, -WHEEL_DELTA, CPoint(40, 32));
    DispatchPendingMessages();
    EXPECT_EQ(spin->GetCurValue(), 0);
}

TEST_F(Controls, ControlsWithoutTheirSkinImagesStillDrawAFace) {
    // Every image below is missing, so each control must draw a face of its own.
    auto* button = dialog.CreateControl<MButton>(1, CRect(10, 10, 110, 40), L"");
    auto* check = dialog.CreateControl<CCheckButton>(2, CRect(10, 50, 110, 80), L"");
    auto* slider = dialog.CreateControl<MSlider>(3, CRect(10, 90, 210, 130));
    auto* progress = dialog.CreateControl<MProgress>(4, CRect(10, 140, 210, 150));
    EXPECT_EQ(button->SetImage(L"missing.png", 4), 0);
    EXPECT_EQ(check->SetImage(L"missing.png", 8), 0);
    EXPECT_EQ(slider->SetThumbImage(L"missing.png"), 0);
    EXPECT_EQ(progress->SetForeGroundImage(L"missing.png"), 0);
    // At 100 the progress bar is fully done, so its middle shows ink.
    progress->SetProgress(100);
    Settle();
    const std::uint32_t background = screen->Pixel(hwnd, 300, 250);
    EXPECT_NE(screen->Pixel(hwnd, 60, 25), background);   // the button's face
    // The check box spans 10..110 × 50..80, so (18, 65) is near its left end, where the mark is
    // drawn.
    EXPECT_NE(screen->Pixel(hwnd, 18, 65), background);   // the check box mark
    EXPECT_NE(screen->Pixel(hwnd, 28, 108), background);  // the slider's thumb at the start
    EXPECT_NE(screen->Pixel(hwnd, 100, 145), background); // the progress bar
}

TEST_F(Controls, CheckBoxTogglesByClickAndSpaceAndKeepsItsCheckWhileDisabled) {
    // Eight slices of 16 pixels; the checks below use 5 for checked under the pointer and 7 for
    // checked while disabled.
    Strip("btn_checkbox.png", 8, 16);
    auto* check = dialog.CreateControl<CCheckButton>(5, CRect(20, 20, 160, 44), L"");
    ASSERT_EQ(check->SetImage(L"btn_checkbox.png", 8), 1);
    const CPoint box(28, 32);
    Click(hwnd, box);
    DispatchPendingMessages();
    EXPECT_EQ(check->GetCheck(), 1);
    // The click leaves the box checked with the pointer still over it, which gives picture index
    // 5.
    EXPECT_EQ(check->GetPictureIndex(), 5); // checked, hover
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 28, 32), kSliceColors[5].Value());
    Click(hwnd, box);
    DispatchPendingMessages();
    EXPECT_EQ(check->GetCheck(), 0);
    ASSERT_EQ(Codes(5).size(), 2u);
    EXPECT_EQ(Codes(5)[0].code, kNotifyClick);

    // A press inside released outside changes nothing.
    DeliverButton(hwnd, 1, true, box);
    // Released outside, the press changes nothing: the check stays 0 and the state returns to 0.
    DispatchPendingMessages();
    DeliverButton(hwnd, 1, false, CPoint(300, 200));
    DispatchPendingMessages();
    EXPECT_EQ(check->GetCheck(), 0);
    EXPECT_EQ(check->GetState(), 0);
    EXPECT_EQ(Codes(5).size(), 2u);

    // Space while it has the focus (the click gave it) toggles and reports 7 with the new check.
    DeliverKey(hwnd, VK_SPACE, true, L' ');
    // The key-down carries the character ' ', and the box still has the focus from the earlier
    // clicks.
    DispatchPendingMessages();
    DeliverKey(hwnd, VK_SPACE, false);
    DispatchPendingMessages();
    EXPECT_EQ(check->GetCheck(), 1);
    ASSERT_GE(Codes(5).size(), 3u);
    EXPECT_EQ(Codes(5)[2].code, kNotifyKeyToggle);
    EXPECT_EQ(Codes(5)[2].lParam, 1);

    // While disabled, SetCheck(0) leaves the check at 1, drawn with slice 7 as the test name
    // states. The calls after it show the expected returns once enabled and once disabled again.
    check->SetEnabled(0);
    EXPECT_EQ(check->SetCheck(0), 1);
    EXPECT_EQ(check->GetPictureIndex(), 7);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 28, 32), kSliceColors[7].Value());
    check->SetEnabled(1);
    EXPECT_EQ(check->SetCheck(0), 0);
    check->SetEnabled(0);
    EXPECT_EQ(check->SetCheck(1), 0);
}

TEST_F(Controls, RadioGroupsStayExclusive) {
    struct Step {
        int click;                  // index of the radio clicked (or -1)
        int programmatic;           // index given SetCheck(1) (or -1)
        std::array<int, 5> checked; // afterwards
    };
    // Radios 0, 1 and 2 share group "speed", 3 is "Speed" (case matters), 4 is "mode"; radio 2 is disabled.
    const Step steps[] = {
        {0, -1, {1, 0, 0, 0, 0}}, {1, -1, {0, 1, 0, 0, 0}}, {3, -1, {0, 1, 0, 1, 0}},
        {4, -1, {0, 1, 0, 1, 1}}, {1, -1, {0, 1, 0, 1, 1}}, // a release never clears a radio
        {2, -1, {0, 1, 0, 1, 1}},                           // a disabled radio ignores the mouse
        {-1, 0, {1, 0, 0, 1, 1}},                           // setting the check clears the group too
    };
    // The same steps run twice: with the radios directly in the dialog, then inside a panel.
    for (bool inPanel : {false, true}) {
        SCOPED_TRACE(inPanel ? "in a panel" : "in the dialog");
        // The panel covers the whole dialog, so clicks at the radios' centres reach the radios
        // within it.
        MPanel* panel = inPanel ? dialog.CreateControl<MPanel>(50, CRect(0, 0, 400, 300)) : nullptr;
        const wchar_t* groups[] = {L"speed", L"speed", L"speed", L"Speed", L"mode"};
        std::vector<CRadioButton*> radios;
        for (int i = 0; i < 5; ++i) {
            // Radio i spans y 10 + 30i .. 34 + 30i, so the rects never overlap.
            const CRect r(10, 10 + i * 30, 150, 34 + i * 30);
            CRadioButton* radio = panel ? panel->CreateControl<CRadioButton>(60 + i, r, L"")
                                        : dialog.CreateControl<CRadioButton>(60 + i, r, L"");
            radio->SetGroupName(groups[i]);
            radios.push_back(radio);
        }
        // Radio 2 is disabled before any step runs, which the sixth step relies on.
        radios[2]->SetEnabled(0);
        for (const Step& step : steps) {
            if (step.click >= 0) {
                Click(hwnd, radios[step.click]->GetRect().CenterPoint());
                DispatchPendingMessages();
            }
            if (step.programmatic >= 0) {
                radios[step.programmatic]->SetCheck(1);
            }
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(radios[i]->GetCheck(), step.checked[i])
                    << "radio " << i << " after step " << (&step - steps);
            }
        }
        // A disabled member checked from code is still cleared when another one is chosen.
        radios[2]->SetControlCheck(1);
        // SetControlCheck(1) checks the disabled radio anyway, and choosing radio 0 clears it like
        // any other member of the group.
        Click(hwnd, radios[0]->GetRect().CenterPoint());
        DispatchPendingMessages();
        EXPECT_EQ(radios[2]->GetCheck(), 0);
        // Removing the panel, or each radio, lets the second pass reuse the same ids and positions
        // from scratch.
        if (panel) {
            dialog.GetPaintManager().RemoveControl(panel);
        } else {
            for (CRadioButton* radio : radios) {
                dialog.GetPaintManager().RemoveControl(radio);
            }
        }
    }
}

TEST_F(Controls, ColourSwatchesCheckOneOfTheirGroupOnPress) {
    // "a" and "A" are different groups, so upper is unaffected by the two swatches of "a".
    auto* a1 = dialog.CreateControl<CColorButton>(81, CRect(10, 10, 40, 40));
    auto* a2 = dialog.CreateControl<CColorButton>(82, CRect(50, 10, 80, 40));
    auto* upper = dialog.CreateControl<CColorButton>(83, CRect(90, 10, 120, 40));
    a1->SetGroupName(L"a");
    a2->SetGroupName(L"a");
    upper->SetGroupName(L"A");
    a2->SetColor(RGB(0x10, 0x20, 0x30));
    Click(hwnd, CPoint(25, 25));
    DispatchPendingMessages();
    Click(hwnd, CPoint(105, 25));
    DispatchPendingMessages();
    EXPECT_EQ(a1->GetCheck(), 1);
    EXPECT_EQ(upper->GetCheck(), 1);
    // The check moves on the press itself, before any release.
    DeliverButton(hwnd, 1, true, CPoint(65, 25));
    DispatchPendingMessages();
    EXPECT_EQ(a1->GetCheck(), 0);
    EXPECT_EQ(a2->GetCheck(), 1);
    EXPECT_EQ(upper->GetCheck(), 1);
    DeliverButton(hwnd, 1, false, CPoint(65, 25));
    DispatchPendingMessages();
    // The press and the release send press then click.
    ASSERT_EQ(Codes(82).size(), 2u);
    EXPECT_EQ(Codes(82)[0].code, kNotifyPress);
    EXPECT_EQ(Codes(82)[1].code, kNotifyClick);
    Settle();
    // a2 is drawn in the colour given by SetColor, which is RGB(0x10, 0x20, 0x30) made opaque.
    EXPECT_EQ(screen->Pixel(hwnd, 65, 25), 0xFF102030u);
    a1->SetEnabled(0);
    // While disabled, SetCheck(1) leaves the check clear, whereas SetControlCheck(1) sets it.
    EXPECT_EQ(a1->SetCheck(1), 0);
    a1->SetControlCheck(1);
    EXPECT_EQ(a1->GetCheck(), 1);
}

TEST_F(Controls, SliderMapsPointsToValuesWithinItsRange) {
    // 236 wide with the 36-pixel thumb: 200 pixels of free length.
    auto* slider = dialog.CreateControl<MSlider>(30, CRect(10, 10, 246, 60));
    // 190 of the 200 free pixels is 9.5, which is expected as the maximum, 10. The thumb's left
    // edge then sits at the end of its travel, 200 pixels in.
    EXPECT_EQ(slider->MoveThumbPos(CPoint(10 + 190, 20)), 10);
    EXPECT_EQ(slider->GetThumbRect().left, 10 + 200);
    // 100 of 200 pixels is exactly half of 0..10, so 5, with the thumb 100 pixels in.
    EXPECT_EQ(slider->MoveThumbPos(CPoint(10 + 100, 20)), 5);
    EXPECT_EQ(slider->GetThumbRect().left, 10 + 100);
    // A point left of the control gives the minimum.
    EXPECT_EQ(slider->MoveThumbPos(CPoint(0, 20)), 0);
    // 11 clamps to the maximum, 10.
    EXPECT_EQ(slider->SetProgress(11), 10);
    EXPECT_EQ(slider->SetProgress(-1), 10);
    EXPECT_EQ(Codes(30).size(), 3u); // MoveThumbPos reports 8, SetProgress nothing
    EXPECT_EQ(Codes(30)[1].code, kNotifyScroll);
    EXPECT_EQ(Codes(30)[1].wParam, 5u);
}

TEST_F(Controls, SliderRangesIncludingEmptyAndHugeOnesPlaceTheThumbWithinTheTrack) {
    struct Case {
        int minimum;
        int maximum;
        int position;
        int thumbLeft;  // from the control's left edge, free length 200
        int valueAtEnd; // MoveThumbPos at the right end
    };
    // The thumb's left edge is expected at 200 × (position − minimum) / (maximum − minimum). For
    // INT_MAX / 2 that is 99, just under 100. An empty or reversed range puts the thumb at 0, and
    // a position below the minimum stands at 0 too.
    const Case cases[] = {
        {0, 10, 5, 100, 10},
        {5, 5, 5, 0, 5}, // empty range: thumb at the start
        {0, 0, 0, 0, 0}, // empty range at 0
        {8, 3, 4, 0, 8}, // maximum below the minimum
        {1, 4, 0, 0, 4}, // a position below the minimum stands at the start
        {0, INT_MAX, INT_MAX, 200, INT_MAX},
        {0, INT_MAX, INT_MAX / 2, 99, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        // A slider with no parent is enough here: only its geometry and values are read.
        MSlider slider(nullptr, 1, CRect(0, 0, 236, 50));
        slider.SetMinProgress(c.minimum);
        slider.SetMaxProgress(c.maximum);
        slider.SetProgress(c.position);
        EXPECT_EQ(slider.GetThumbRect().left, c.thumbLeft);
        // A point at the right edge gives the maximum, or the minimum when the range is reversed
        // as in 8..3.
        EXPECT_EQ(slider.MoveThumbPos(CPoint(236, 10)), c.valueAtEnd);
        EXPECT_GE(slider.GetThumbRect().left, 0);
        EXPECT_LE(slider.GetThumbRect().right, 236);
        // Dragging over an empty range keeps the thumb at the start.
        slider.OnControlLButtonDown(0, CPoint(5, 10));
        // The drag runs through the handlers directly from x = 5 to x = 150.
        slider.OnControlMouseMove(0, CPoint(150, 10));
        slider.OnControlLButtonUp(0, CPoint(150, 10));
        if (c.maximum <= c.minimum) {
            EXPECT_EQ(slider.GetThumbRect().left, 0);
        }
    }
    // A control no wider than its thumb has no free length either.
    MSlider narrow(nullptr, 1, CRect(0, 0, 20, 50));
    // 20 pixels is less than the 36-pixel thumb, so there is no free length: x = 0 gives 0 and x =
    // 15 gives the maximum, 10.
    EXPECT_EQ(narrow.MoveThumbPos(CPoint(0, 10)), 0);
    EXPECT_EQ(narrow.MoveThumbPos(CPoint(15, 10)), 10);
}

TEST_F(Controls, SliderDrawsWithAnEmptyRange) {
    // A one-slice background and four 20-pixel thumb slices. Slice 0 of the thumb strip is what
    // shows at (15, 15) if the thumb is drawn at the start.
    Strip("img_slider_back.png", 1, 40);
    Strip("img_thumb.png", 4, 20);
    auto* slider = dialog.CreateControl<MSlider>(31, CRect(10, 10, 210, 60));
    ASSERT_EQ(slider->SetImage(L"img_slider_back.png", 1), 1);
    ASSERT_EQ(slider->SetThumbImage(L"img_thumb.png"), 1);
    // Minimum, maximum and position are all 3, a range of zero length.
    slider->SetMinProgress(3);
    slider->SetMaxProgress(3);
    slider->SetProgress(3);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 15, 15), kSliceColors[0].Value()); // the thumb at the start
}

TEST_F(Controls, SliderStepsByWheelAndKeysAndReportsEveryRelease) {
    auto* slider = dialog.CreateControl<MSlider>(32, CRect(10, 10, 246, 60));
    // The range is 0..3, so the steps are easy to count.
    slider->SetMaxProgress(3);
    const CPoint over(150, 30);
    DeliverPointerMove(hwnd, over);
    DispatchPendingMessages();
    DeliverWheel(hwnd, WHEEL_DELTA, over);
    DispatchPendingMessages();
    DeliverWheel(hwnd, WHEEL_DELTA, over);
    DispatchPendingMessages();
    EXPECT_EQ(slider->GetProgress(), 2);
    // Five notches at once move only one step here, from 2 to the maximum, 3.
    DeliverWheel(hwnd, 5 * WHEEL_DELTA, over);
    DispatchPendingMessages();
    EXPECT_EQ(slider->GetProgress(), 3);
    DeliverWheel(hwnd, -WHEEL_DELTA, over);
    DispatchPendingMessages();
    EXPECT_EQ(slider->GetProgress(), 2);
    // Four moves, 0→1, 1→2, 2→3 and 3→2, give four notifications.
    const auto wheelNotes = Codes(32).size();
    EXPECT_EQ(wheelNotes, 4u); // one 2 per step that moved; none at the maximum

    // A click on the thumb that does not move it still reports 2 on release, and gives the focus.
    const CPoint thumb = slider->GetThumbRect().CenterPoint();
    // The click on the thumb gives the slider the focus that the key presses below rely on.
    Click(hwnd, thumb);
    DispatchPendingMessages();
    EXPECT_EQ(Codes(32).back().code, kNotifyClick);
    const int at = slider->GetProgress();
    struct Key {
        UINT vk;
        int expected;
    };
    // Left and Right step by one, and Home and End jump to 0 and 3. Left at 0 and Up at 3 stay
    // put.
    const Key keys[] = {{VK_LEFT, at - 1}, {VK_RIGHT, at}, {VK_HOME, 0},
                        {VK_LEFT, 0},      {VK_END, 3},    {VK_UP, 3}};
    for (const Key& k : keys) {
        DeliverKey(hwnd, k.vk, true);
        DispatchPendingMessages();
        DeliverKey(hwnd, k.vk, false);
        DispatchPendingMessages();
        EXPECT_EQ(slider->GetProgress(), k.expected) << "key " << k.vk;
    }
}

TEST_F(Controls, ScrollBarThumbFollowsLengthVisiblePartAndEndButtons) {
    struct Case {
        int barLength;
        int end;
        int range;
        int visible;
        int position;
        int thumbStart; // -1: no thumb
        int thumbLength;
    };
    // With visible 0 the page is taken as the bar length, so the thumb is T × T / L. 300 × 300 /
    // 1000 = 90 is raised to 100, and at the end it starts at 300 − 100 = 200. For L = 400: 225
    // long, and position 200 of 400 puts it at 75 × 200 / 400 = 37. With 20-pixel end buttons the
    // end is 20 + 260 − 100 = 180.
    const Case cases[] = {
        {300, 0, 1000, 0, 0, 0, 100},            // short thumb raised to 100
        {300, 0, 1000, 0, 1000, 200, 100},       // at the end
        {300, 0, 400, 0, 200, 37, 225},          // long thumb: 300 / 400 of the track
        {100, 0, 400, 0, 200, 25, 50},           // short bar: T - 50
        {300, 20, 1000, 0, 1000, 180, 100},      // end buttons shorten the track
        {300, 0, 0, 0, 0, -1, 0},                // empty content
        {300, 0, 400, 500, 100, -1, 0},          // a page longer than the content
        {300, 0, 300, 0, 0, -1, 0},              // the content fits exactly
        {300, 0, INT_MAX, 0, INT_MAX, 200, 100}, // huge content
        {40, 0, 1000, 0, 1000, 24, 16},          // tiny bar: the thumb keeps a minimum length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.barLength << " " << c.range << " " << c.visible);
        // The bar is 8 wide and c.barLength tall, built with no parent and a step of 10.
        CScrollVertical bar(nullptr, 1, CRect(0, 0, 8, c.barLength), 1);
        bar.SetEndButtonSize(c.end);
        bar.SetScrollInfo(c.range, c.position, c.visible, 10);
        EXPECT_EQ(bar.HasThumb(), c.thumbStart >= 0);
        if (c.thumbStart < 0) {
            EXPECT_TRUE(bar.ThumbRect().IsRectEmpty());
            // With no thumb a press does nothing, and the position is clamped to the range.
            EXPECT_EQ(bar.OnControlLButtonDown(0, CPoint(4, 10)), 0);
            EXPECT_EQ(bar.GetScrollCurrentPos(), c.position > c.range ? c.range : c.position);
            continue;
        }
        EXPECT_EQ(bar.ThumbRect().top, c.thumbStart);
        EXPECT_EQ(bar.ThumbRect().Height(), c.thumbLength);
        // The horizontal bar lays the same out along x.
        CScrollHorizontal across(nullptr, 2, CRect(0, 0, c.barLength, 8), 1);
        // The same numbers must come out along x for the horizontal bar.
        across.SetEndButtonSize(c.end);
        across.SetScrollInfo(c.range, c.position, c.visible, 10);
        EXPECT_EQ(across.ThumbRect().left, c.thumbStart);
        EXPECT_EQ(across.ThumbRect().Width(), c.thumbLength);
    }
}

TEST_F(Controls, ScrollBarPagesStepsAndReportsItsPosition) {
    auto* bar = dialog.CreateControl<CScrollVertical>(1, CRect(380, 0, 388, 300), 1);
    // 1000 of content, position 0, default page, a step of 10.
    bar->SetScrollInfo(1000, 0, 0, 10);
    // A press below the thumb moves it one page (T * V / L = 300 * 300 / 1000 = 90 pixels).
    Click(hwnd, CPoint(384, 250));
    // The 100-pixel thumb travels 200 pixels for positions 0..1000, so a 90-pixel page lands on 90
    // / 200 × 1000 = 450.
    DispatchPendingMessages();
    EXPECT_EQ(bar->ThumbRect().top, 90);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 450);
    ASSERT_FALSE(Codes(1).empty());
    EXPECT_EQ(Codes(1).back().code, kNotifyScroll);
    EXPECT_EQ(Codes(1).back().wParam, 450u);
    // y = 5 is above the thumb, now at 90..190, so one page back returns to 0.
    Click(hwnd, CPoint(384, 5));
    DispatchPendingMessages();
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
    // Rows move by the step and stop at both ends.
    EXPECT_TRUE(bar->ScrollRow(3));
    // Three rows of 10 give 30. Then −100 clamps to 0, and a further −1 moves nothing and returns
    // false.
    EXPECT_EQ(bar->GetScrollCurrentPos(), 30);
    EXPECT_TRUE(bar->ScrollRow(-100));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
    EXPECT_FALSE(bar->ScrollRow(-1));
    EXPECT_TRUE(bar->SetScrollFinalPos());
    EXPECT_EQ(bar->GetScrollCurrentPos(), 1000);
    // At the end a huge step moves nothing and returns false.
    EXPECT_FALSE(bar->ScrollRow(INT_MAX));
    // Dragging marks the bar as changing until the release.
    const CPoint grab = bar->ThumbRect().CenterPoint();
    // At the end the thumb spans 200..300 with its centre at 250. Dragging it up 100 pixels, half
    // the travel, gives 500.
    DeliverPointerMove(hwnd, grab);
    DispatchPendingMessages();
    DeliverButton(hwnd, 1, true, grab);
    DispatchPendingMessages();
    EXPECT_EQ(bar->IsChangeing(), 1);
    EXPECT_EQ(bar->GetThumbState(), 2);
    DeliverPointerMove(hwnd, CPoint(grab.x, grab.y - 100));
    DispatchPendingMessages();
    DeliverButton(hwnd, 1, false, CPoint(grab.x, grab.y - 100));
    DispatchPendingMessages();
    EXPECT_EQ(bar->IsChangeing(), 0);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 500);
}

TEST_F(Controls, ScrollBarDrawsTrackAndThumbInThreePiecesFromTheSkinStrip) {
    // Slices 8 x 30: 0 the track (grey), 1 the hovered thumb (yellow), 2 the thumb with red ends of
    // 6 pixels around a green middle, 3 unused.
    const CairoSurface strip = MakeImageSurface(CAIRO_FORMAT_ARGB32, 32, 30);
    {
        // The scope ends the drawing context before the surface is written out.
        CairoContext context = MakeCairoContext(strip.get());
        MRender::DrawColor(context.get(), CRect(0, 0, 8, 30), ARGB(0xFF808080));
        MRender::DrawColor(context.get(), CRect(8, 0, 16, 30), ARGB(0xFFFFFF00));
        MRender::DrawColor(context.get(), CRect(16, 0, 24, 6), ARGB(0xFFFF0000));
        MRender::DrawColor(context.get(), CRect(16, 6, 24, 24), ARGB(0xFF00FF00));
        MRender::DrawColor(context.get(), CRect(16, 24, 24, 30), ARGB(0xFFFF0000));
    }
    std::filesystem::create_directories(Manager::GetSkinFolder());
    // The strip is written under the name the vertical bar loads from the skin folder.
    ASSERT_EQ(
        cairo_surface_write_to_png(strip.get(), (Manager::GetSkinFolder() / "img_scroll_v.png").c_str()),
        CAIRO_STATUS_SUCCESS);
    auto* bar = dialog.CreateControl<CScrollVertical>(1, CRect(380, 0, 388, 300), 1);
    bar->SetScrollInfo(1000, 0, 0, 10);
    // 1000 of content on a 300-pixel bar gives a thumb raised to 100 pixels, at the top.
    ASSERT_EQ(bar->ThumbRect(), CRect(380, 0, 388, 100));
    Settle();
    // The thumb's 6-pixel ends are kept as they are and only the middle is stretched, so 0..6 and
    // 94..100 show the ends and 10 to 90 shows the middle.
    EXPECT_EQ(screen->Pixel(hwnd, 384, 2), 0xFFFF0000u);
    EXPECT_EQ(screen->Pixel(hwnd, 384, 10), 0xFF00FF00u); // the ends keep their 6 pixels
    EXPECT_EQ(screen->Pixel(hwnd, 384, 50), 0xFF00FF00u);
    EXPECT_EQ(screen->Pixel(hwnd, 384, 90), 0xFF00FF00u);
    EXPECT_EQ(screen->Pixel(hwnd, 384, 97), 0xFFFF0000u);
    EXPECT_EQ(screen->Pixel(hwnd, 384, 200), 0xFF808080u);
    DeliverPointerMove(hwnd, CPoint(384, 50));
    DispatchPendingMessages();
    Settle();
    // Hovering the thumb draws it from slice 1.
    EXPECT_EQ(screen->Pixel(hwnd, 384, 50), 0xFFFFFF00u);
    // Without a thumb the bar draws nothing.
    bar->SetScrollSize(2000, 10);
    // After this change the bar has no thumb, and with the pointer away it draws neither track nor
    // thumb at (384, 200).
    bar->UpdateControl(1, 0);
    DeliverPointerMove(hwnd, CPoint(300, 250));
    DispatchPendingMessages();
    Settle();
    EXPECT_NE(screen->Pixel(hwnd, 384, 200), 0xFF808080u);
}

TEST_F(Controls, DraggingAPanelsBarScrollsItsContent) {
    auto* panel = dialog.CreateControl<MPanel>(70, CRect(0, 0, 200, 100));
    // 400 pixels of content in a panel 100 high makes its own vertical bar appear.
    panel->SetVirtualHeight(400);
    CScrollVertical* bar = panel->GetScrollVertical();
    ASSERT_TRUE(bar->IsVisible());
    // 100 pixels of track, 50 of thumb: 25 pixels of travel are half the range.
    ASSERT_EQ(bar->ThumbRect(), CRect(193, 0, 200, 50));
    // The thumb spans y 0..50. The drag grabs it at 10 and releases at 35, 25 pixels down.
    DeliverPointerMove(hwnd, CPoint(196, 10));
    DispatchPendingMessages();
    DeliverButton(hwnd, 1, true, CPoint(196, 10));
    DispatchPendingMessages();
    DeliverPointerMove(hwnd, CPoint(196, 35));
    DispatchPendingMessages();
    DeliverButton(hwnd, 1, false, CPoint(196, 35));
    DispatchPendingMessages();
    // 200 is half of the 400 range. The offset is half of the 300 pixels the content can move, 400
    // − 100, which is 150.
    EXPECT_EQ(bar->GetScrollCurrentPos(), 200);
    EXPECT_EQ(panel->GetScrollOffset(), CPoint(0, 150));
    ASSERT_FALSE(Codes(1).empty());
    EXPECT_EQ(Codes(1).back().code, kNotifyScroll);
}

TEST_F(Controls, AnimatedPictureStepsEveryFifthTickOnlyWhileRunning) {
    Strip("loading.png", 3, 10);
    auto* picture = dialog.CreateControl<CGifPicture>(90, CRect(10, 10, 30, 30));
    // With no image loaded yet there is nothing to run, so SetRunState returns 0.
    EXPECT_EQ(picture->SetRunState(1, 0), 0); // nothing to animate yet
    ASSERT_EQ(picture->SetImage(L"loading.png", 3), 1);
    EXPECT_EQ(picture->IsRunTimer(), 1);
    // Calls OnTimer directly; the frame moves only on every fifth call.
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            picture->OnTimer();
        }
    };
    tick(20);
    EXPECT_EQ(picture->GetFrame(), 0); // still until started
    // The second argument sets the frame to start from, 1 here; the fifth tick after that moves it
    // to 2.
    ASSERT_EQ(picture->SetRunState(1, 1), 1);
    tick(4);
    EXPECT_EQ(picture->GetFrame(), 1);
    tick(1);
    EXPECT_EQ(picture->GetFrame(), 2);
    tick(5);
    // Three frames: from 2, five more ticks wrap to 0.
    EXPECT_EQ(picture->GetFrame(), 0); // wraps
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 20, 20), kSliceColors[0].Value());
    tick(5);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 20, 20), kSliceColors[1].Value());
    // Ten ticks on a hidden picture leave the frame at 1.
    picture->SetVisible(0);
    tick(10);
    EXPECT_EQ(picture->GetFrame(), 1); // a hidden picture stands still
    picture->SetVisible(1);
    // Stopped with frame 2, the picture stays on 2 however many ticks follow.
    picture->SetRunState(0, 2);
    tick(10);
    EXPECT_EQ(picture->GetFrame(), 2);

    // Hover-driven: entering starts from frame 0, leaving stops at frame 0.
    picture->SetMouseMoveActive(true);
    // With hover control set, entering the picture starts it from frame 0 and leaving stops it
    // back at frame 0.
    DeliverPointerMove(hwnd, CPoint(20, 20));
    DispatchPendingMessages();
    EXPECT_EQ(picture->IsRunning(), 1);
    EXPECT_EQ(picture->GetFrame(), 0);
    tick(5);
    EXPECT_EQ(picture->GetFrame(), 1);
    DeliverPointerMove(hwnd, CPoint(200, 200));
    DispatchPendingMessages();
    EXPECT_EQ(picture->IsRunning(), 0);
    EXPECT_EQ(picture->GetFrame(), 0);
}

TEST_F(Controls, AnimatedGifHoldsEachFrameForItsOwnDelay) {
    // Three whole-canvas frames of 20, 50 and 30 ms in red, green and blue.
    const std::vector<kw::test::GifColor> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    // GIF delays are in hundredths of a second, so 2, 5 and 3 are 20, 50 and 30 ms.
    std::filesystem::create_directories(Manager::GetSkinFolder());
    ASSERT_TRUE(kw::test::WriteGif(Manager::GetSkinFolder() / "turn.gif", 8, 8, palette,
                                   {kw::test::SolidFrame(8, 8, 0, 2), kw::test::SolidFrame(8, 8, 1, 5),
                                    kw::test::SolidFrame(8, 8, 2, 3)}));
    auto* picture = dialog.CreateControl<CGifPicture>(91, CRect(10, 10, 30, 30));
    ASSERT_EQ(picture->SetImage(L"turn.gif", 1), 1);
    EXPECT_EQ(picture->GetFrameCount(), 3);
    PaintManager& paint = dialog.GetPaintManager();
    // Each tick advances the clock 10 ms, ticks the animation and records the frame.
    auto ticks = [&](int n) {
        std::vector<int> frames;
        for (int i = 0; i < n; ++i) {
            clock->Advance(10);
            paint.OnAnimationTick();
            frames.push_back(picture->GetFrame());
        }
        return frames;
    };
    EXPECT_EQ(ticks(5), std::vector<int>(5, 0)); // still until started
    ASSERT_EQ(picture->SetRunState(1, 0), 1);
    // Ticks of 10 ms: 2 ticks of red, 5 of green, 3 of blue, then red again.
    EXPECT_EQ(ticks(12), (std::vector<int>{0, 1, 1, 1, 1, 1, 2, 2, 2, 0, 0, 1}));
    // Trace from the start: frame 0 is held for ticks at 10 ms, frame 1 from 20 to 60, frame 2
    // from 70 to 90, frame 0 at 100 and 110, and frame 1 again at 120. The last frame shown is
    // green.
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 20, 20), 0xFF00FF00u);
    // Stopped, it stays on the frame it was set to.
    picture->SetRunState(0, 2);
    // Stopped with frame 2, twenty ticks stay on frame 2, which is drawn blue.
    EXPECT_EQ(ticks(20), std::vector<int>(20, 2));
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 20, 20), 0xFF0000FFu);
}

TEST_F(Controls, SlidingPictureStepsThroughItsStripOrSlidesAsABand) {
    Strip("strip.png", 3, 10);
    auto* picture = dialog.CreateControl<CSliderPicture>(120, CRect(10, 10, 30, 20));
    // With no image yet there is nothing to move, so SetRun returns 0.
    EXPECT_EQ(picture->SetRun(1, kSliderStep), 0); // nothing to move yet
    ASSERT_EQ(picture->SetImage(L"strip.png", 3), 1);
    picture->SetShowMode(kShowStretched);
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            picture->OnTimer();
        }
    };
    ASSERT_EQ(picture->SetRun(1, kSliderStep), 1);
    // In step mode the slice moves on every fifth tick: 0 for four ticks, then 1.
    tick(4);
    EXPECT_EQ(picture->GetSlice(), 0);
    tick(1);
    EXPECT_EQ(picture->GetSlice(), 1);
    tick(10);
    // Ten more ticks are two steps, 1 to 2 and then a wrap to 0.
    EXPECT_EQ(picture->GetSlice(), 0); // wraps
    tick(5);
    Settle();
    // The 10-pixel slice is stretched over the 20 × 10 control, so (25, 15) shows it too.
    EXPECT_EQ(screen->Pixel(hwnd, 25, 15), kSliceColors[1].Value()); // stretched over the control
    picture->SetRun(0, kSliderStep);
    tick(20);
    EXPECT_EQ(picture->GetSlice(), 1);

    // Sliding: the whole 30-pixel strip as one picture, moving left a pixel a tick and wrapping.
    ASSERT_EQ(picture->SetImage(L"strip.png", 1), 1);
    // Loading with one slice resets the slice and offset to 0 and stops the run.
    EXPECT_EQ(picture->GetSlice(), 0);
    EXPECT_EQ(picture->IsRun(), 0);
    picture->SetShowMode(kShowOwnSize);
    ASSERT_EQ(picture->SetRun(1, kSliderSlide), 1);
    Settle();
    // Drawn at its own size, the 30-pixel strip starts at the control's left edge, x = 10, so x =
    // 15 is 5 pixels into slice 0.
    EXPECT_EQ(screen->Pixel(hwnd, 15, 15), kSliceColors[0].Value());
    tick(10);
    Settle();
    // After 10 ticks the offset is 10, so x = 15 shows strip pixel 15, which is in slice 1.
    EXPECT_EQ(screen->Pixel(hwnd, 15, 15), kSliceColors[1].Value());
    tick(15);
    EXPECT_EQ(picture->GetOffset(), 25);
    Settle();
    // At offset 25, x = 12 shows strip pixel 27 in slice 2. x = 17 would be pixel 32, which wraps
    // to 2, in slice 0.
    EXPECT_EQ(screen->Pixel(hwnd, 12, 15), kSliceColors[2].Value()); // the end, then the start again
    EXPECT_EQ(screen->Pixel(hwnd, 17, 15), kSliceColors[0].Value());
    tick(5);
    // Five more ticks reach 30, the strip's width, which wraps to 0.
    EXPECT_EQ(picture->GetOffset(), 0);
}

TEST_F(Controls, ProgressStaysWithinZeroAndItsMaximum) {
    // A progress bar 200 pixels wide with no parent.
    MProgress progress(nullptr, 1, CRect(0, 0, 200, 10));
    struct Case {
        int maximum;
        int set;
        int expected;
        int doneWidth;
    };
    // DoneWidth is 200 × progress / maximum in whole pixels: 50 of 100 gives 100, and INT_MAX / 2
    // of INT_MAX gives 99. Values clamp to 0..maximum, and a maximum of 0 becomes 1, so 5 fills
    // all 200.
    const Case cases[] = {
        {100, 50, 50, 100},
        {100, 150, 100, 200},
        {100, -5, 0, 0},
        {0, 5, 1, 200}, // a maximum below 1 is 1
        {INT_MAX, INT_MAX, INT_MAX, 200},
        {INT_MAX, INT_MAX / 2, INT_MAX / 2, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " " << c.set);
        progress.SetMaxProgress(c.maximum);
        EXPECT_EQ(progress.SetProgress(c.set), c.expected);
        EXPECT_EQ(progress.GetProgress(), c.expected);
        EXPECT_EQ(progress.DoneWidth(), c.doneWidth);
    }
    // Lowering the maximum below the current progress clamps the progress to it, so 80 becomes 40.
    progress.SetMaxProgress(100);
    progress.SetProgress(80);
    progress.SetMaxProgress(40);
    EXPECT_EQ(progress.GetProgress(), 40);
}

TEST_F(Controls, TextWrapsWhenMultiLineAndPicturesDrawByTheirShowModeOrFrame) {
    auto* text =
        dialog.CreateControl<MText>(40, CRect(10, 10, 90, 200), L"one two three four five six seven");
    // A single line's height is the baseline; wrapped into an 80-pixel width the text must take
    // more than two such lines.
    const int oneLine = text->GetVirtualHeight();
    text->EnableMultiLine(1);
    EXPECT_GT(text->GetVirtualHeight(), 2 * oneLine);

    // A single 10-pixel square in one colour.
    WriteStrip(Manager::GetSkinFolder() / "pic.png", {ARGB(0xFF00FF00)}, 10, 10);
    auto* picture = dialog.CreateControl<MPicture>(41, CRect(100, 10, 160, 70));
    ASSERT_EQ(picture->SetImage(L"pic.png", 1), 1);
    // Right and bottom alignment put the 10-pixel image at 150..160 × 60..70 in the 60-pixel
    // control. (155, 65) is inside it and (105, 15) at the far corner is not.
    picture->SetAlignment(kAlignRight, kVAlignBottom);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 155, 65), 0xFF00FF00u);
    EXPECT_NE(screen->Pixel(hwnd, 105, 15), 0xFF00FF00u);
    // SetShowMode returns 1 when the mode changes and 0 when it is already set.
    EXPECT_EQ(picture->SetShowMode(kShowTiled), 1);
    EXPECT_EQ(picture->SetShowMode(kShowTiled), 0);
    Settle();
    // Tiled, the image also covers the top-left corner.
    EXPECT_EQ(screen->Pixel(hwnd, 105, 15), 0xFF00FF00u);

    // A photo frame lays its frame over the stretched picture and clicks like a button.
    WriteStrip(Manager::GetSkinFolder() / "frame.png", {ARGB(0xFF0000FF)}, 10, 10);
    auto* photo = dialog.CreateControl<CPhotoFrame>(42, CRect(200, 10, 260, 70));
    ASSERT_EQ(photo->SetImage(L"pic.png", 1), 1);
    Settle();
    // The picture is stretched over the frame control, so its centre shows the picture's colour.
    EXPECT_EQ(screen->Pixel(hwnd, 230, 40), 0xFF00FF00u);
    ASSERT_EQ(photo->SetPhotoFrame(L"frame.png"), 1);
    // A missing frame returns 0 and keeps the frame already loaded, which is still drawn below.
    EXPECT_EQ(photo->SetPhotoFrame(L"missing.png"), 0);
    Settle();
    EXPECT_EQ(screen->Pixel(hwnd, 230, 40), 0xFF0000FFu);
    Click(hwnd, CPoint(230, 40));
    DispatchPendingMessages();
    // A click on the photo frame sends two notifications, the second of them a click.
    ASSERT_EQ(Codes(42).size(), 2u);
    EXPECT_EQ(Codes(42)[1].code, kNotifyClick);
}

} // namespace
} // namespace vellum::test
