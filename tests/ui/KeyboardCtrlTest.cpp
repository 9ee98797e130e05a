// The keyboard view: keys addressed by index and by code, clicks and rubber-band frames with their
// notifications, colour toggling, the tip over the hovered key, light preview frames and their
// animation, what each mode paints where the key rectangles say, rendering only after changes, and
// worker threads changing the keys while the window paints.
// Driven through injected input on the off-screen window system and checked on the presented pixels.

#include "UiTestSupport.h"

#include "ui/controls/KeyboardCtrl.h"
#include "ui/framework/Image.h"
#include "ui/framework/MPanel.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vellum::test {
namespace {

constexpr ARGB kPicture(0xFF404040);
constexpr ARGB kPlainFill(0xFF007ACC);
constexpr ARGB kRed(0xFFFF0000);
constexpr ARGB kCyan(0xFF00FFFF);
constexpr ARGB kIconColour(0xFF00FF00);
constexpr unsigned kViewId = 50;
// A 320 × 140 view showing a 300 × 120 picture: the picture is centred, so key rectangles move by
// (10, 0) into the view and by (20, 10) into the window.
const CRect kViewRect(10, 10, 330, 150);
constexpr CPoint kShift(20, 10);
constexpr CPoint kWindowAt(200, 200);

struct KeyRow {
    const wchar_t* label;
    const wchar_t* name;
    unsigned code;
    CRect rect;
};

const KeyRow kKeys[] = {
    {L"A", L"Key A", 0x04, CRect(10, 10, 50, 50)},
    {L"B", L"Key B", 0x05, CRect(60, 10, 100, 50)},
    {L"A2", L"Second A", 0x04, CRect(110, 10, 150, 50)}, // the same code as the first key
    {L"Space", L"Space bar", 0x2C, CRect(10, 60, 150, 100)},
};
constexpr int kKeyCount = 4;

class KeyboardUi : public OffscreenUi {
protected:
    // Device pixels per logical pixel of the screen.
    virtual int Scale() const { return 1; }
    void SetUp() override {
        OffscreenUi::SetUp();
        if (Scale() != 1) {
            screen->SetScale(Scale());
        }
        Manager::SetProgramFolder(dir.path());
        WriteStrip(Manager::GetSkinFolder() / "keyboard" / "board.png", {kPicture}, 300, 120);
        WriteStrip(Manager::GetSkinFolder() / "icon" / "key.png", {kIconColour}, 10, 10);
        hwnd = dialog.Open(kWindowAt.x, kWindowAt.y, 400, 250);
    }
    void TearDown() override {
        OffscreenUi::TearDown();
        Manager::SetProgramFolder({});
    }
    KeyboardCtrl* MakeView(int mode = KeyboardCtrl::kModeCustom) {
        auto* view = dialog.CreateControl<KeyboardCtrl>(kViewId, kViewRect, 1);
        view->SetKeyboardImage(L"keyboard\\board.png");
        view->SetWidthAndHeight(300, 120);
        for (const KeyRow& k : kKeys) {
            view->AddKeyItem(k.label, k.name, k.code, k.rect);
        }
        view->SetKeyboardCtrlMode(mode);
        return view;
    }
    // The window point (dx, dy) inside key `index`.
    static CPoint In(int index, int dx = 5, int dy = 5) {
        const CRect r = kKeys[index].rect;
        return CPoint(r.left + kShift.x + dx, r.top + kShift.y + dy);
    }
    // A point of the view on no key.
    static CPoint Gap() { return CPoint(kShift.x + 55, kShift.y + 55); }
    static CPoint Outside() { return CPoint(380, 220); }
    std::uint32_t PixelAt(CPoint p) {
        Settle();
        return screen->Pixel(hwnd, p.x, p.y);
    }
    void Move(CPoint p) {
        DeliverPointerMove(hwnd, p);
        DispatchPendingMessages();
    }
    // Presses `button` (1 left, 3 right) at `from`, moves through `path` and releases at its end.
    void Drag(int button, CPoint from, const std::vector<CPoint>& path) {
        Advance(1000);
        DeliverPointerMove(hwnd, from);
        DeliverButton(hwnd, button, true, from);
        DispatchPendingMessages();
        CPoint last = from;
        for (CPoint p : path) {
            DeliverPointerMove(hwnd, p);
            DispatchPendingMessages();
            last = p;
        }
        DeliverButton(hwnd, button, false, last);
        DispatchPendingMessages();
    }
    void Click(CPoint p, int button = 1) { Drag(button, p, {}); }
    std::vector<Notification> Notes(unsigned code) const { return dialog.NotesFrom(kViewId, code); }
    static std::vector<int> Checks(KeyboardCtrl* view) {
        std::vector<int> out;
        for (const KeyInfo& k : view->GetKeyItems()) {
            out.push_back(k.check);
        }
        return out;
    }

    kw::test::TempDir dir;
    RecordingDialog dialog;
    HWND hwnd = 0;
};

TEST_F(KeyboardUi, FactoryMakesTheViewInAWindowAndInAPanel) {
    MControl* inWindow =
        dialog.GetPaintManager().CreateControl(&dialog, L"KeyboardCtrl", 70, CRect(0, 0, 100, 50), L"", 1, 1);
    ASSERT_NE(dynamic_cast<KeyboardCtrl*>(inWindow), nullptr);
    MControl* inPanel = dialog.CreateControl<MPanel>(71, CRect(0, 0, 300, 200))
                            ->CreateControl(L"KeyboardCtrl", 72, CRect(0, 0, 100, 50), L"", 1, 1);
    ASSERT_NE(dynamic_cast<KeyboardCtrl*>(inPanel), nullptr);
    EXPECT_EQ(inPanel->GetRect(), CRect(0, 0, 100, 50));
    EXPECT_EQ(static_cast<KeyboardCtrl*>(inPanel)->GetKeyboardCtrlMode(), KeyboardCtrl::kModePlain);
}

TEST_F(KeyboardUi, KeysKeepTheirOrderAndStartUncheckedInTheDefaultColour) {
    KeyboardCtrl* view = MakeView();
    const std::vector<KeyInfo> keys = view->GetKeyItems();
    ASSERT_EQ(keys.size(), std::size_t(kKeyCount));
    for (int i = 0; i < kKeyCount; ++i) {
        EXPECT_EQ(keys[i].index, i);
        EXPECT_EQ(keys[i].keyCode, kKeys[i].code);
        EXPECT_EQ(keys[i].label, kKeys[i].label);
        EXPECT_EQ(keys[i].name, kKeys[i].name);
        EXPECT_EQ(keys[i].rect, kKeys[i].rect);
        EXPECT_EQ(keys[i].check, 0);
        EXPECT_EQ(keys[i].color, COLORREF(0x0000E1FF));
        EXPECT_TRUE(keys[i].tipTitle.empty() && keys[i].tipText.empty());
        EXPECT_EQ(keys[i].icon, nullptr);
    }
    EXPECT_EQ(view->AddKeyItem(L"C", L"Key C", 0x06, CRect(160, 10, 200, 50), L"icon/key.png"), kKeyCount);
    EXPECT_EQ(view->AddKeyItem(L"D", L"Key D", 0x07, CRect(210, 10, 250, 50), L"icon/none.png"),
              kKeyCount + 1);
    const std::vector<KeyInfo> more = view->GetKeyItems();
    ASSERT_NE(more[kKeyCount].icon, nullptr);
    EXPECT_EQ(more[kKeyCount].iconWidth, 10);
    EXPECT_EQ(more[kKeyCount].iconHeight, 10);
    EXPECT_EQ(more[kKeyCount + 1].icon, nullptr);

    // The picture is centred across the view, at its top; a new rect places it again.
    EXPECT_EQ(view->GetPictureOrigin(), CPoint(10, 0));
    view->SetRect(CRect(10, 10, 410, 150));
    EXPECT_EQ(view->GetPictureOrigin(), CPoint(50, 0));
}

TEST_F(KeyboardUi, CopiesOfTheKeysOutliveClearItem) {
    KeyboardCtrl* view = MakeView();
    view->AddKeyItem(L"C", L"Key C", 0x06, CRect(160, 10, 200, 50), L"icon/key.png");
    view->SetTipKey(0x05, L"Macro", L"Copy");
    const std::vector<KeyInfo> held = view->GetKeyItems();
    view->ClearItem();
    EXPECT_EQ(view->GetKeyCount(), 0);
    EXPECT_TRUE(view->GetKeyItems().empty());
    ASSERT_EQ(held.size(), std::size_t(kKeyCount + 1));
    EXPECT_EQ(held[1].name, L"Key B");
    EXPECT_EQ(held[1].tipText, L"Copy");
    ASSERT_NE(held[kKeyCount].icon, nullptr);
    EXPECT_EQ(held[kKeyCount].icon->Width(), 10);
    EXPECT_NE(held[kKeyCount].icon->Surface(), nullptr);

    // A copy is a snapshot: later changes to the view do not reach it, nor the other way round.
    view->AddKeyItem(L"B", L"Key B", 0x05, CRect());
    std::vector<KeyInfo> copy = view->GetKeyItems();
    copy[0].color = COLORREF(0x123456);
    view->SetKeyColor(0x05, COLORREF(0x00FF00));
    EXPECT_EQ(copy[0].color, COLORREF(0x123456));
    EXPECT_EQ(view->GetKeyColor(0x05), COLORREF(0x00FF00));
    // The indexes of the new list start again at 0; old hover and selection are forgotten.
    EXPECT_EQ(copy[0].index, 0);
    EXPECT_EQ(view->GetSelectItem(), -1);
    EXPECT_EQ(view->GetHoverItem(), -1);
}

TEST_F(KeyboardUi, PerCodeOperationsReachOnlyTheFirstKeyOfTheCode) {
    KeyboardCtrl* view = MakeView();
    struct Case {
        const char* what;
        unsigned long code;
        int changed; // index of the changed key, -1 for none
    };
    const Case cases[] = {
        {"first of two with the code", 0x04, 0},
        {"single key", 0x2C, 3},
        {"unknown code", 0x99, -1},
        {"code beyond 32 bits", 0x100000004ul, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<KeyInfo> before = view->GetKeyItems();
        view->ResetAllItemCheck();
        view->ResetAllItemsColor(COLORREF(0x0000E1FF));
        view->ResetTipKey();
        view->SetKeyCheck(c.code, 1);
        view->SetKeyColor(c.code, COLORREF(0x00112233));
        view->SetTipKey(c.code, L"标题", L"说明");
        view->SetKeyDesc(c.code, L"新名字");
        EXPECT_EQ(view->GetCheckItemCount(), c.changed >= 0 ? 1 : 0);
        EXPECT_EQ(view->GetKeyCheck(c.code), c.changed >= 0 ? 1 : 0);
        EXPECT_EQ(view->GetKeyColor(c.code), c.changed >= 0 ? COLORREF(0x00112233) : COLORREF(0));
        const std::vector<KeyInfo> keys = view->GetKeyItems();
        for (int i = 0; i < kKeyCount; ++i) {
            const bool hit = i == c.changed;
            EXPECT_EQ(keys[i].check, hit ? 1 : 0) << i;
            EXPECT_EQ(keys[i].color, hit ? COLORREF(0x00112233) : COLORREF(0x0000E1FF)) << i;
            EXPECT_EQ(keys[i].tipTitle, hit ? L"标题" : L"") << i;
            EXPECT_EQ(keys[i].tipText, hit ? L"说明" : L"") << i;
            EXPECT_EQ(keys[i].label, hit ? L"新名字" : before[i].label) << i;
            EXPECT_EQ(keys[i].name, hit ? L"新名字" : before[i].name) << i;
        }
    }

    // Colours of all keys, of the checked and selected ones, and the lighting-mode colours.
    view->ResetAllItemCheck(1);
    EXPECT_EQ(view->GetCheckItemCount(), kKeyCount);
    view->ResetAllItemCheck(0);
    view->SetKeyCheck(0x05, 1);
    view->SetSelectItem(3);
    view->SetAllSelectColor(COLORREF(0x00ABCDEF));
    std::vector<KeyInfo> keys = view->GetKeyItems();
    EXPECT_EQ(keys[0].color, COLORREF(0x0000E1FF));
    EXPECT_EQ(keys[1].color, COLORREF(0x00ABCDEF));
    EXPECT_EQ(keys[2].color, COLORREF(0x0000E1FF));
    EXPECT_EQ(keys[3].color, COLORREF(0x00ABCDEF));
    view->SetLightModeColor(1, COLORREF(0x000000FF));
    EXPECT_EQ(view->GetKeyColor(0x2C), COLORREF(0x00FFFFFF));
    view->SetLightModeColor(0, COLORREF(0x000000FF));
    EXPECT_EQ(view->GetKeyColor(0x2C), COLORREF(0x000000FF));
    view->SetMusicBrightness(255); // unchanged: nothing happens
    EXPECT_EQ(view->GetKeyColor(0x2C), COLORREF(0x000000FF));
    view->SetMusicBrightness(100);
    EXPECT_EQ(view->GetKeyColor(0x2C), COLORREF(0x00FFFF00));

    // Indexes from outside are checked.
    for (int index : {-1, -7, kKeyCount, 1000}) {
        view->SetSelectItem(2);
        view->SetSelectItem(index);
        EXPECT_EQ(view->GetSelectItem(), -1) << index;
    }
    // Nothing selected now: only the checked key takes the colour.
    const COLORREF a = view->GetKeyColor(0x04);
    view->SetAllSelectColor(COLORREF(0x00000001));
    EXPECT_EQ(view->GetKeyColor(0x04), a);
    EXPECT_EQ(view->GetKeyColor(0x05), COLORREF(0x00000001));
}

TEST_F(KeyboardUi, LeftClicksReportTheKeyReleasedInsideAndNothingOutside) {
    KeyboardCtrl* view = MakeView();
    struct Case {
        const char* what;
        CPoint press;
        CPoint release;
        bool sent;
        int index;
        unsigned code;
    };
    const Case cases[] = {
        {"on a key", In(1), In(1), true, 1, 0x05},
        {"on the second key of a code", In(2), In(2), true, 2, 0x04},
        {"on the wide key", In(3, 100, 20), In(3, 100, 20), true, 3, 0x2C},
        {"on no key", Gap(), Gap(), true, -1, 0},
        {"pressed on a key, released outside", In(0), Outside(), false, 0, 0},
        {"pressed on a key, released on no key", In(0), Gap(), true, 0, 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.notes.clear();
        Drag(1, c.press, c.press == c.release ? std::vector<CPoint>{} : std::vector<CPoint>{c.release});
        const std::vector<Notification> notes = Notes(KeyboardCtrl::kNotifyClick);
        if (!c.sent) {
            EXPECT_TRUE(notes.empty());
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(static_cast<int>(notes[0].wParam), c.index);
        EXPECT_EQ(static_cast<unsigned>(notes[0].lParam), c.code);
        EXPECT_EQ(view->GetSelectItem(), c.index);
        EXPECT_EQ(static_cast<unsigned>(view->GetCurrentKeyValue()), c.code);
    }
    EXPECT_TRUE(Notes(KeyboardCtrl::kNotifyRightClick).empty());

    // A disabled view takes the press and reports nothing.
    view->SetEnabled(0);
    dialog.notes.clear();
    Click(In(1));
    EXPECT_TRUE(Notes(KeyboardCtrl::kNotifyClick).empty());
}

TEST_F(KeyboardUi, RightClicksReportTheKeyUnderThePointer) {
    KeyboardCtrl* view = MakeView();
    struct Case {
        CPoint at;
        int index;
        unsigned code;
    };
    for (const Case& c : {Case{In(3), 3, 0x2C}, Case{Gap(), -1, 0}, Case{In(0), 0, 0x04}}) {
        dialog.notes.clear();
        Click(c.at, 3);
        const std::vector<Notification> notes = Notes(KeyboardCtrl::kNotifyRightClick);
        ASSERT_EQ(notes.size(), 1u) << c.index;
        EXPECT_EQ(static_cast<int>(notes[0].wParam), c.index);
        EXPECT_EQ(static_cast<unsigned>(notes[0].lParam), c.code);
        EXPECT_EQ(view->GetSelectItem(), c.index);
        EXPECT_EQ(static_cast<unsigned>(view->GetCurrentKeyValue()), c.code);
        EXPECT_TRUE(Notes(KeyboardCtrl::kNotifyClick).empty());
    }
}

TEST_F(KeyboardUi, ClicksInTheColourModeToggleTheKeyColour) {
    KeyboardCtrl* view = MakeView(KeyboardCtrl::kModeColours);
    view->SetCustomColor(COLORREF(0x00336699));
    view->SetKeyColor(0x05, COLORREF(0));
    // 0 takes the paint colour, anything else goes to 0: the same key twice ends where it began.
    Click(In(1));
    EXPECT_EQ(view->GetKeyColor(0x05), COLORREF(0x00336699));
    Click(In(1));
    EXPECT_EQ(view->GetKeyColor(0x05), COLORREF(0));
    Click(In(0));
    EXPECT_EQ(view->GetKeyColor(0x04), COLORREF(0));
    // The second key of a code is toggled by its own click.
    Click(In(2));
    EXPECT_EQ(view->GetKeyItems()[2].color, COLORREF(0));
    EXPECT_EQ(view->GetKeyColor(0x04), COLORREF(0));
    EXPECT_EQ(Notes(KeyboardCtrl::kNotifyClick).size(), 4u);

    // Other modes leave colours alone.
    for (int mode : {KeyboardCtrl::kModePlain, KeyboardCtrl::kModeCustom, KeyboardCtrl::kModePreview,
                     KeyboardCtrl::kModeMusic}) {
        view->SetKeyboardCtrlMode(mode);
        Click(In(3));
        EXPECT_EQ(view->GetKeyColor(0x2C), COLORREF(0x0000E1FF)) << mode;
    }
}

TEST_F(KeyboardUi, FrameSelectionChecksTheKeysTheFrameTouches) {
    KeyboardCtrl* view = MakeView();
    view->EnableFrameSelect(1);
    // Drags start in the gap below key A (window coordinates); the frame spans the start and the end.
    const CPoint start(kShift.x + 5, kShift.y + 55);
    struct Case {
        const char* what;
        int button;
        CPoint from;
        std::vector<CPoint> path;
        int checkedBefore;
        std::vector<int> checks;
    };
    const std::vector<Case> cases = {
        {"up over A and B", 1, start, {CPoint(start.x + 60, start.y - 30)}, 0, {1, 1, 0, 0}},
        {"down over the space bar", 3, start, {CPoint(start.x + 30, start.y + 30)}, 0, {0, 0, 0, 1}},
        {"over the whole top row", 1, start, {CPoint(start.x + 140, start.y - 50)}, 0, {1, 1, 1, 0}},
        // The frame follows the pointer: keys it no longer touches are unchecked.
        {"up, then down",
         3,
         start,
         {CPoint(start.x + 60, start.y - 30), CPoint(start.x + 60, start.y + 30)},
         0,
         {0, 0, 0, 1}},
        // Over key A, tall enough to pass the move threshold but 4 pixels wide: an empty frame, which
        // unchecks every key.
        {"narrow", 3, CPoint(start.x + 15, start.y), {CPoint(start.x + 19, start.y - 30)}, 1, {0, 0, 0, 0}},
        // Moves within 20 pixels of the start do not update the frame.
        {"short moves",
         1,
         start,
         {CPoint(start.x + 15, start.y - 15), CPoint(start.x + 20, start.y - 20)},
         0,
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->ResetAllItemCheck(c.checkedBefore);
        dialog.notes.clear();
        Drag(c.button, c.from, c.path);
        EXPECT_EQ(Checks(view), c.checks);
        EXPECT_FALSE(view->IsFrameActive());
        const bool framed = c.what != std::string("short moves");
        if (c.button == 3) {
            // A right-button frame ends with 24 and no right click.
            EXPECT_EQ(Notes(KeyboardCtrl::kNotifyFrameSelected).size(), framed ? 1u : 0u);
            EXPECT_EQ(Notes(KeyboardCtrl::kNotifyRightClick).size(), framed ? 0u : 1u);
        } else {
            EXPECT_TRUE(Notes(KeyboardCtrl::kNotifyFrameSelected).empty());
            EXPECT_EQ(Notes(KeyboardCtrl::kNotifyClick).size(), 1u);
        }
    }

    // Without frame selection a drag checks nothing and a right drag is a right click.
    view->EnableFrameSelect(0);
    view->ResetAllItemCheck(0);
    dialog.notes.clear();
    Drag(1, start, {CPoint(start.x + 60, start.y - 30)});
    Drag(3, start, {CPoint(start.x + 60, start.y - 30)});
    EXPECT_EQ(Checks(view), std::vector<int>(kKeyCount, 0));
    EXPECT_TRUE(Notes(KeyboardCtrl::kNotifyFrameSelected).empty());
    EXPECT_EQ(Notes(KeyboardCtrl::kNotifyRightClick).size(), 1u);
}

TEST_F(KeyboardUi, TheFrameIsDrawnWhileDraggingInTheCustomMode) {
    KeyboardCtrl* view = MakeView();
    view->EnableFrameSelect(1);
    const CPoint start(kShift.x + 160, kShift.y + 5);
    const CPoint end(kShift.x + 260, kShift.y + 100);
    Advance(1000);
    DeliverPointerMove(hwnd, start);
    DeliverButton(hwnd, 1, true, start);
    DeliverPointerMove(hwnd, end);
    DispatchPendingMessages();
    ASSERT_TRUE(view->IsFrameActive());
    // A dotted green line along the frame's left edge: some pixels green, none outside the frame.
    int green = 0;
    for (int y = start.y + 2; y < end.y - 2; ++y) {
        green += PixelAt(CPoint(start.x, y)) == 0xFF4CFF29u ? 1 : 0;
    }
    EXPECT_GT(green, 10);
    EXPECT_EQ(PixelAt(CPoint(start.x - 4, start.y + 40)), kPicture.Value());
    DeliverButton(hwnd, 1, false, end);
    DispatchPendingMessages();
    EXPECT_FALSE(view->IsFrameActive());
    EXPECT_EQ(PixelAt(CPoint(start.x, start.y + 40)), kPicture.Value());
}

TEST_F(KeyboardUi, TheTipShowsOnTheSecondMoveInsideAKey) {
    KeyboardCtrl* view = MakeView();
    view->SetTitle(L"自定义按键");
    view->SetTipKey(0x05, L"Macro", L"Copy and paste");

    // Tips are off at first.
    Move(In(0));
    Move(In(0, 6, 6));
    EXPECT_FALSE(view->IsTipShown());

    view->EnableKBTips(true);
    Move(Gap());
    struct Case {
        int key;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        // Without tip texts: the name, the view's title and the name again.
        {0, {L"Key A", L"自定义按键", L"Key A"}},
        {1, {L"Key B", L"Macro", L"Copy and paste"}},
        {3, {L"Space bar", L"自定义按键", L"Space bar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Move(In(c.key));
        EXPECT_EQ(view->GetHoverItem(), c.key);
        EXPECT_FALSE(view->IsTipShown());
        Move(In(c.key, 7, 7));
        ASSERT_TRUE(view->IsTipShown());
        EXPECT_EQ(view->GetTipLines(), c.lines);
        // Centred above the key, its bottom on the key's top edge (screen coordinates).
        const CRect key = kKeys[c.key].rect;
        const int centre = kWindowAt.x + kShift.x + key.left + key.Width() / 2;
        const int top = kWindowAt.y + kShift.y + key.top;
        EXPECT_EQ(view->GetTipRect(), CRect(centre - 95, top - 100, centre + 95, top));
        // Leaving the key for no key hides it.
        Move(Gap());
        EXPECT_FALSE(view->IsTipShown());
        EXPECT_EQ(view->GetHoverItem(), -1);
    }

    // Moving straight from one key onto another hides the first key's tip until the second move.
    Move(In(0));
    Move(In(0, 8, 8));
    ASSERT_TRUE(view->IsTipShown());
    Move(In(1));
    EXPECT_FALSE(view->IsTipShown());
    Move(In(1, 8, 8));
    EXPECT_EQ(view->GetTipLines()[0], L"Key B");
    // Leaving the view hides it too; disabling tips hides a shown one.
    Move(Outside());
    EXPECT_FALSE(view->IsTipShown());
    Move(In(1));
    Move(In(1, 9, 9));
    ASSERT_TRUE(view->IsTipShown());
    view->EnableKBTips(false);
    EXPECT_FALSE(view->IsTipShown());
    // Hiding the view (another page shows) hides its tip.
    view->EnableKBTips(true);
    Move(In(1, 10, 10));
    ASSERT_TRUE(view->IsTipShown());
    view->SetVisible(0);
    EXPECT_FALSE(view->IsTipShown());
}

TEST_F(KeyboardUi, LightFramesFollowTheKeyCountAndTheSpeedDivisor) {
    KeyboardCtrl* view = MakeView(KeyboardCtrl::kModePreview);
    struct FrameCase {
        int length;
        int frames;
    };
    std::vector<unsigned char> data(64, 0x80);
    for (const FrameCase& c : {FrameCase{16, 4}, FrameCase{19, 4}, FrameCase{4, 1}, FrameCase{3, 0},
                               FrameCase{0, 0}, FrameCase{-5, 0}}) {
        view->SetLightModeData(data.data(), c.length);
        EXPECT_EQ(view->GetLightFrameCount(), c.frames) << c.length;
        EXPECT_EQ(view->GetLightFrame(), 0) << c.length;
    }
    view->SetLightModeData(nullptr, 16);
    EXPECT_EQ(view->GetLightFrameCount(), 0);

    struct SpeedCase {
        int speed;
        int divisor;
    };
    for (const SpeedCase& c : {SpeedCase{0, 5}, SpeedCase{1, 4}, SpeedCase{2, 3}, SpeedCase{3, 2},
                               SpeedCase{4, 1}, SpeedCase{7, 1}, SpeedCase{-1, 1}}) {
        SCOPED_TRACE(c.speed);
        view->SetLightSpeed(c.speed);
        EXPECT_EQ(view->GetTickDivisor(), c.divisor);
        view->SetLightModeData(data.data(), 12); // three frames
        // A frame every `divisor` ticks, wrapping after the last.
        std::vector<int> seen;
        for (int tick = 0; tick < 3 * c.divisor; ++tick) {
            view->OnControlTimer();
            seen.push_back(view->GetLightFrame());
        }
        std::vector<int> expected;
        for (int tick = 1; tick <= 3 * c.divisor; ++tick) {
            expected.push_back((tick / c.divisor) % 3);
        }
        EXPECT_EQ(seen, expected);
    }

    // Fewer bytes than keys: no frames, nothing moves. Other modes do not animate either.
    view->SetLightSpeed(4);
    view->SetLightModeData(data.data(), kKeyCount - 1);
    view->OnControlTimer();
    EXPECT_EQ(view->GetLightFrame(), 0);
    view->SetLightModeData(data.data(), 12);
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    view->OnControlTimer();
    EXPECT_EQ(view->GetLightFrame(), 0);
}

TEST_F(KeyboardUi, LightFramesWithoutKeysMakeNoFramesAndKeysAddedLaterReadNothingBeyondTheData) {
    auto* view = dialog.CreateControl<KeyboardCtrl>(kViewId, kViewRect, 1);
    view->SetKeyboardImage(L"keyboard/board.png");
    view->SetWidthAndHeight(300, 120);
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    const unsigned char data[] = {0, 0, 0, 0, 255, 255, 255, 255};
    view->SetLightModeData(data, 8);
    EXPECT_EQ(view->GetLightFrameCount(), 0);
    view->OnControlTimer();
    EXPECT_EQ(view->GetLightFrame(), 0);

    // Two frames for one key, then more keys come: the frames were for one key, the others show full.
    view->AddKeyItem(L"A", L"Key A", 0x04, kKeys[0].rect);
    view->SetLightModeData(data, 2);
    EXPECT_EQ(view->GetLightFrameCount(), 2);
    for (int i = 1; i < kKeyCount; ++i) {
        view->AddKeyItem(kKeys[i].label, kKeys[i].name, kKeys[i].code, kKeys[i].rect);
    }
    const CRect b = kKeys[1].rect;
    EXPECT_EQ(PixelAt(CPoint(kShift.x + b.left, kShift.y + b.top + 20)), kCyan.Value());
    // Key A's opacity 0 draws no outline.
    EXPECT_EQ(PixelAt(CPoint(kShift.x + kKeys[0].rect.left, kShift.y + 30)), kPicture.Value());
}

TEST_F(KeyboardUi, OutlinesArePaintedWhereTheKeyRectanglesSay) {
    KeyboardCtrl* view = MakeView(KeyboardCtrl::kModeColours);
    const COLORREF colours[kKeyCount] = {COLORREF(0x000000FF), COLORREF(0x0000FF00), COLORREF(0x00FF0000),
                                         COLORREF(0x00336699)};
    for (int i = 0; i < kKeyCount; ++i) {
        // Key 2 shares key 0's code: it takes its colour from clicks below.
        if (i != 2) {
            view->SetKeyColor(kKeys[i].code, colours[i]);
        }
    }
    view->SetCustomColor(colours[2]);
    Click(In(2)); // colour 0x0000E1FF is not 0: goes to 0
    Click(In(2)); // 0: takes the custom colour
    ASSERT_EQ(view->GetKeyItems()[2].color, colours[2]);
    Move(Outside());

    for (int i = 0; i < kKeyCount; ++i) {
        SCOPED_TRACE(i);
        const CRect r = kKeys[i].rect;
        const ARGB expected = ColorRefToARGB(colours[i]);
        const int midY = kShift.y + (r.top + r.bottom) / 2;
        const int midX = kShift.x + (r.left + r.right) / 2;
        // The pen of 2 pixels straddles the rectangle's edge: one pixel outside it, one inside.
        EXPECT_EQ(PixelAt(CPoint(kShift.x + r.left, midY)), expected.Value());
        EXPECT_EQ(PixelAt(CPoint(kShift.x + r.left - 1, midY)), expected.Value());
        EXPECT_EQ(PixelAt(CPoint(kShift.x + r.right, midY)), expected.Value());
        EXPECT_EQ(PixelAt(CPoint(midX, kShift.y + r.top)), expected.Value());
        EXPECT_EQ(PixelAt(CPoint(midX, kShift.y + r.bottom)), expected.Value());
        // Inside and just beyond the pen: the picture. Not filled.
        EXPECT_EQ(PixelAt(CPoint(midX, midY)), kPicture.Value());
        EXPECT_EQ(PixelAt(CPoint(kShift.x + r.left + 2, midY)), kPicture.Value());
        EXPECT_EQ(PixelAt(CPoint(kShift.x + r.left - 3, midY)), kPicture.Value());
        // The corners are rounded: the rectangle's own corner pixel is not on the outline.
        EXPECT_NE(PixelAt(CPoint(kShift.x + r.left, kShift.y + r.top)), expected.Value());
    }
    // Outside the picture, left of its origin, lies the window's background.
    EXPECT_NE(PixelAt(CPoint(kViewRect.left + 5, kViewRect.top + 30)), kPicture.Value());
}

class KeyboardUiHighDensity : public KeyboardUi {
protected:
    int Scale() const override { return 2; }
};

TEST_F(KeyboardUiHighDensity, OutlinesAreSharpAtTwiceTheDensity) {
    KeyboardCtrl* view = MakeView(KeyboardCtrl::kModeColours);
    view->SetKeyColor(0x05, COLORREF(0x000000FF));
    view->SetKeyColor(0x2C, COLORREF(0x00FF0000));
    Settle();
    struct Case {
        int key;
        std::uint32_t colour;
    };
    for (const Case& c : {Case{1, 0xFFFF0000u}, Case{3, 0xFF0000FFu}}) {
        SCOPED_TRACE(c.key);
        const CRect r = kKeys[c.key].rect;
        const int y = 2 * (kShift.y + (r.top + r.bottom) / 2);
        // The 2-pixel pen covers 4 device pixels across each edge, the picture starts right after.
        for (const int edge : {2 * (kShift.x + r.left), 2 * (kShift.x + r.right)}) {
            for (int x = edge - 2; x < edge + 2; ++x) {
                EXPECT_EQ(screen->Pixel(hwnd, x, y), c.colour) << x;
            }
            EXPECT_EQ(screen->Pixel(hwnd, edge - 3, y), kPicture.Value()) << edge;
            EXPECT_EQ(screen->Pixel(hwnd, edge + 2, y), kPicture.Value()) << edge;
        }
    }
}

TEST_F(KeyboardUi, EachModePaintsItsOwnKind) {
    KeyboardCtrl* view = MakeView();
    view->SetKeyCheck(0x05, 1);
    const CRect a = kKeys[0].rect;
    const CRect b = kKeys[1].rect;
    const CRect s = kKeys[3].rect;
    auto edge = [](const CRect& r) { return CPoint(kShift.x + r.left, kShift.y + (r.top + r.bottom) / 2); };
    auto centre = [](const CRect& r) {
        return CPoint(kShift.x + (r.left + r.right) / 2, kShift.y + (r.top + r.bottom) / 2);
    };

    // Custom: red on checked, hovered and selected keys only.
    Move(Outside());
    EXPECT_EQ(PixelAt(edge(b)), kRed.Value());
    EXPECT_EQ(PixelAt(edge(a)), kPicture.Value());
    Move(In(0));
    EXPECT_EQ(PixelAt(edge(a)), kRed.Value());
    Move(Outside());
    EXPECT_EQ(PixelAt(edge(a)), kPicture.Value());
    Click(In(3));
    Move(Outside());
    EXPECT_EQ(PixelAt(edge(s)), kRed.Value());

    // Preview: cyan at each key's frame opacity.
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    const unsigned char frames[] = {255, 0, 255, 0, /* second frame */ 0, 255, 0, 255};
    view->SetLightModeData(frames, 8);
    EXPECT_EQ(PixelAt(edge(a)), kCyan.Value());
    EXPECT_EQ(PixelAt(edge(b)), kPicture.Value());
    view->SetLightSpeed(4);
    view->OnControlTimer();
    EXPECT_EQ(PixelAt(edge(a)), kPicture.Value());
    EXPECT_EQ(PixelAt(edge(b)), kCyan.Value());
    EXPECT_EQ(PixelAt(edge(s)), kCyan.Value());

    // Music: each key's colour.
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeMusic);
    view->SetMusicBrightness(10);
    EXPECT_EQ(PixelAt(edge(s)), 0xFF00FFFFu);
    view->SetKeyColor(0x2C, COLORREF(0x000080FF));
    view->UpdateControl(1, 0);
    EXPECT_EQ(PixelAt(edge(s)), 0xFFFF8000u);

    // Plain: no picture, blue keys inset by a pixel.
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePlain);
    EXPECT_EQ(PixelAt(CPoint(kShift.x + a.left + 1, kShift.y + a.top + 1)), kPlainFill.Value());
    EXPECT_NE(PixelAt(CPoint(kShift.x + a.left, kShift.y + a.top + 1)), kPlainFill.Value());
    EXPECT_NE(PixelAt(CPoint(kShift.x + 55, kShift.y + 55)), kPicture.Value());
    EXPECT_EQ(PixelAt(CPoint(kShift.x + s.left + 3, kShift.y + s.top + 3)), kPlainFill.Value());
    // The label is drawn on the key: some pixels of the space bar's middle are not the fill.
    int other = 0;
    for (int x = centre(s).x - 20; x < centre(s).x + 20; ++x) {
        for (int y = centre(s).y - 5; y < centre(s).y + 5; ++y) {
            other += PixelAt(CPoint(x, y)) != kPlainFill.Value() ? 1 : 0;
        }
    }
    EXPECT_GT(other, 5);

    // An unknown mode, or a picture that cannot be loaded, leaves only what lies beneath.
    view->SetKeyboardCtrlMode(105);
    EXPECT_NE(PixelAt(centre(a)), kPicture.Value());
    EXPECT_NE(PixelAt(centre(a)), kPlainFill.Value());
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeColours);
    view->SetKeyboardImage(L"keyboard/missing.png");
    EXPECT_NE(PixelAt(centre(a)), kPicture.Value());
    EXPECT_NE(PixelAt(edge(b)), 0xFFFFE100u);
}

TEST_F(KeyboardUi, IconsSitOnTheirKeysInThePlainMode) {
    KeyboardCtrl* view = MakeView(KeyboardCtrl::kModePlain);
    view->AddKeyItem(L"", L"icon only", 0x06, CRect(160, 10, 200, 50), L"icon/key.png");
    view->AddKeyItem(L"Fn", L"icon and label", 0x07, CRect(210, 10, 250, 60), L"icon/key.png");
    view->UpdateControl(1, 0);
    // Icon only: centred. Icon with a label: centred across, its top 20 pixels above the bottom.
    EXPECT_EQ(PixelAt(CPoint(kShift.x + 180, kShift.y + 30)), kIconColour.Value());
    EXPECT_EQ(PixelAt(CPoint(kShift.x + 180, kShift.y + 22)), kPlainFill.Value());
    EXPECT_EQ(PixelAt(CPoint(kShift.x + 230, kShift.y + 60 - 20 + 2)), kIconColour.Value());
    EXPECT_EQ(PixelAt(CPoint(kShift.x + 230, kShift.y + 60 - 20 - 2)), kPlainFill.Value());
}

TEST_F(KeyboardUi, OnlyChangesThatShowRenderTheKeyboardAgain) {
    KeyboardCtrl* view = MakeView();
    Move(Outside());
    Settle();
    const int base = view->GetRenderCount();
    EXPECT_GT(base, 0);
    // Nothing changed: the cached picture is shown again.
    view->InvalidateRect(nullptr, 0);
    Settle();
    EXPECT_EQ(view->GetRenderCount(), base);

    // Hover shows in the custom mode: entering a key renders, moving inside it does not.
    Move(In(0));
    Settle();
    EXPECT_EQ(view->GetRenderCount(), base + 1);
    Move(In(0, 9, 9));
    Move(In(0, 10, 10));
    Settle();
    EXPECT_EQ(view->GetRenderCount(), base + 1);

    // In the colour mode hover does not show: no rendering for it.
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeColours);
    Settle();
    const int colours = view->GetRenderCount();
    Move(In(1));
    Move(Gap());
    Settle();
    EXPECT_EQ(view->GetRenderCount(), colours);

    // The preview renders only when a frame advances.
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    const unsigned char frames[8] = {};
    view->SetLightModeData(frames, 8);
    view->SetLightSpeed(1); // every 4 ticks
    Settle();
    const int preview = view->GetRenderCount();
    for (int tick = 0; tick < 3; ++tick) {
        view->OnControlTimer();
        Settle();
    }
    EXPECT_EQ(view->GetRenderCount(), preview);
    view->OnControlTimer();
    Settle();
    EXPECT_EQ(view->GetRenderCount(), preview + 1);
}

TEST_F(KeyboardUi, AnimationCanBeTurnedOffAndIsOnByDefault) {
    KeyboardCtrl* view = MakeView(KeyboardCtrl::kModePreview);
    EXPECT_TRUE(view->GetAnimate());
    EXPECT_TRUE(view->IsRunTimer());
    const unsigned char frames[8] = {};
    view->SetLightModeData(frames, 8);
    view->SetLightSpeed(4);
    dialog.GetPaintManager().OnAnimationTick();
    EXPECT_EQ(view->GetLightFrame(), 1);
    view->SetAnimate(false);
    EXPECT_FALSE(view->IsRunTimer());
    dialog.GetPaintManager().OnAnimationTick();
    EXPECT_EQ(view->GetLightFrame(), 1);
    view->SetAnimate(true);
    dialog.GetPaintManager().OnAnimationTick();
    EXPECT_EQ(view->GetLightFrame(), 0);
}

TEST_F(KeyboardUi, WorkersChangeTheKeysWhileTheWindowPaintsClicksAndAnimates) {
    KeyboardCtrl* view = MakeView(KeyboardCtrl::kModePreview);
    view->SetLightSpeed(4);
    view->EnableKBTips(true);
    std::atomic<bool> done = false;
    std::thread worker([&] {
        std::vector<unsigned char> data(kKeyCount * 5, 0x40);
        for (int round = 0; round < 200; ++round) {
            if (round % 25 == 0) {
                view->ClearItem();
                for (const KeyRow& k : kKeys) {
                    view->AddKeyItem(k.label, k.name, k.code, k.rect);
                }
            }
            view->SetKeyColor(kKeys[round % kKeyCount].code, COLORREF(round * 0x010203));
            view->SetLightModeData(data.data(), static_cast<int>(data.size()) - round % 7);
            view->SetKeyCheck(0x05, round % 2);
            view->SetTipKey(0x2C, L"标题", std::to_wstring(round));
            view->SetKeyboardCtrlMode(round % 3 == 0 ? KeyboardCtrl::kModeColours
                                                     : KeyboardCtrl::kModePreview);
            for (const KeyInfo& k : view->GetKeyItems()) {
                EXPECT_LT(k.index, kKeyCount);
            }
        }
        done = true;
    });
    // The animation tick runs on a thread of its own.
    std::thread ticker([&] {
        while (!done) {
            view->OnControlTimer();
            std::this_thread::yield();
        }
    });
    int round = 0;
    while (!done) {
        Click(In(round % kKeyCount));
        Move(In(round % kKeyCount, 6, 6));
        Settle();
        ++round;
    }
    worker.join();
    ticker.join();
    EXPECT_EQ(view->GetKeyCount(), kKeyCount);
    for (const Notification& n : Notes(KeyboardCtrl::kNotifyClick)) {
        EXPECT_TRUE(static_cast<int>(n.wParam) >= -1 && static_cast<int>(n.wParam) < kKeyCount);
    }
}

} // namespace
} // namespace vellum::test
