// The lighting tab in the main window, on a real store in a temporary folder: choosing a mode
// stores it as the active one and queues its job, a slider drag queues no more than two jobs while
// the row follows every move, painted keys are stored for the selected slot and queued, modes a
// layout gains later get their rows, a write the store refuses leaves the controls on the stored
// value with one message, the area buttons show each area's own colour, and a keyboard that takes
// no per-key colours is told so instead of being sent them. The music mode: the layer row is
// created and handed to the music picture, its controls store and hand over every change (a
// refused write is reported), the picture runs only in the music mode while the page is shown,
// and a keyboard of types 200 to 299 gets its device music controls instead.

#include "app/lighting/page/LightingPage.h"
#include "app/device/link/DeviceLink.h"
#include "app/lighting/AreaColours.h"
#include "app/shell/Language.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/store/ConfigStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/CColorButton.h"
#include "ui/controls/DListBox.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MEdit.h"
#include "ui/controls/MSlider.h"
#include "ui/framework/ControlNotify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kw {
namespace {

using namespace vellum;

// The worker as the page sees it: posted jobs wait until a test runs them.
struct RecordingQueue : LightingQueue {
    // Only jobs still in `jobs` count as pending. RunJobs empties that list, so once a test has
    // run the worker the page sees an empty queue.
    size_t Pending(int job) const override {
        return static_cast<size_t>(std::count(jobs.begin(), jobs.end(), job));
    }
    // Every post lands in both lists. `jobs` is what the worker has yet to take; `posted` is the
    // tally that tests assert on and may clear between phases.
    void Post(int job) override {
        jobs.push_back(job);
        posted.push_back(job);
    }
    // Nothing blocks here: the job is posted and the wait is only counted, so a test can check
    // that the page asked to wait.
    void PostAndWait(int job) override {
        Post(job);
        ++waits;
    }
    int Posted(int job) const { return static_cast<int>(std::count(posted.begin(), posted.end(), job)); }
    std::vector<int> jobs;   // waiting
    std::vector<int> posted; // every job ever posted
    int waits = 0;
};

struct ScriptedPrompts : PagePrompts {
    // Every message is recorded and answered with true. Tests compare the whole list against one
    // expected text to prove that a failure is told exactly once.
    bool Message(const std::wstring&, const std::wstring& text, bool) override {
        messages.push_back(text);
        return true;
    }
    // The menu callback is never called, so no menu choice happens in these tests.
    void Menu(const std::vector<PromptMenuEntry>&, std::function<void(int)>) override {}
    std::vector<std::wstring> messages;
};

constexpr int kStatic = 1; // brightness, free colour, swatch
constexpr int kWave = 3;   // brightness, speed, left-right, colour set A
constexpr int kCustom = 5; // per-key
constexpr int kAreas = 7;  // brightness, areas
// The three key codes of the view. colourIndex maps them to indices 0, 1 and 2, and the stored key
// rows are read back in that order.
constexpr int kKeyA = 4;
constexpr int kKeyB = 5;
constexpr int kKeyC = 6;

DeviceDefinition Layout() {
    DeviceDefinition layout;
    layout.menuFlags = 0x04;
    layout.defaultMode = kStatic;
    // Brightness and speed run from 1 to 4 on the sliders. Default brightness 3 is what fresh rows
    // and the brightness slider show.
    layout.defaultBrightness = 3;
    layout.defaultSpeed = 2;
    layout.brightnessMax = 4;
    layout.speedMax = 4;
    layout.lightModes = {{L"1001", kStatic, 0x031},
                         {L"1003", kWave, 0x047},
                         {L"1006", kCustom, 0x100},
                         {L"1010", kAreas, 0x801}};
    layout.keys = {{L"A", L"A", kKeyA, {10, 10, 50, 50}, L""},
                   {L"B", L"B", kKeyB, {60, 10, 100, 50}, L""},
                   {L"C", L"C", kKeyC, {110, 10, 150, 50}, L""}};
    layout.colourIndex = {{kKeyA, 0}, {kKeyB, 1}, {kKeyC, 2}};
    return layout;
}

class LightingPages : public vellum::test::OffscreenUi {
protected:
    // The store is opened and the layout set before the window opens, and the view's keys are
    // added before Connect(101). That connection is the one the first test expects to create the
    // rows and show the default mode.
    void SetUp() override {
        OffscreenUi::SetUp();
        SetLanguageId(kLanguageEnglish);
        ASSERT_TRUE(store.OpenStore(dir.path(), L"KW-Test"));
        page.SetLayout(&layout);
        window.SetPage(PageSlot::Lighting, &page, mainwindow::kTabLighting);
        window.AddDevice(L"KW-Test", 101);
        ASSERT_TRUE(window.Open());
        window.ShowWindow(SW_SHOWNORMAL);
        // The key list is cleared first, so the view holds only this layout's three keys.
        page.ClearKeys();
        page.SetPicture({200, 150, 400, 100, L"keyboard/kw104.png"});
        for (const KeyItem& key : layout.keys) {
            page.AddKey(key);
        }
        Connect(101);
    }
    void TearDown() override {
        window.DestroyWindow();
        OffscreenUi::TearDown();
        SetLanguageId(kLanguageEnglish);
    }
    void Connect(int deviceType) {
        // The connection carries the device type. Tests reconnect with 201 to switch to a
        // type-200-to-299 keyboard, or with 101 to reload rows.
        window.ShowConnection({ConnectionState::Connected, 0, deviceType});
        Settle();
    }
    LightRecord Row(int mode) {
        LightRecord row;
        // Reads the row of the fixed lighting profile. A missing row fails the test, but a default
        // record is still returned so the test can carry on.
        EXPECT_EQ(store.GetLightMode(LightingState::kProfile, mode, row), RowRead::Found);
        return row;
    }
    void ClickMode(int mode) {
        // The item is found by its data, the mode number, not by its position. It is selected
        // first and then the list's click notification is sent with that index.
        DListBox& list = *page.List();
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemData(i) == mode) {
                list.SetCurSel(i);
                window.OnMessage(LightingPage::kModeList, kNotifyClick, static_cast<unsigned>(i), 0);
                return;
            }
        }
        ADD_FAILURE() << "mode " << mode << " is not in the list";
    }
    // The user drags a slider: each move reports its new position.
    void Drag(unsigned id, int position, unsigned code = kNotifyScroll) {
        // The slider is moved before its notification is sent with the same position, as a real
        // move does. kNotifyScroll is a move in progress; a kNotifyClick code marks the end of a
        // drag.
        auto* slider = dynamic_cast<MSlider*>(page.Control(id));
        ASSERT_NE(slider, nullptr);
        slider->SetProgress(position);
        window.OnMessage(id, code, static_cast<unsigned>(position), 0);
    }
    void Click(unsigned id) { window.OnMessage(id, kNotifyClick, 0, 0); }
    bool Shown(unsigned id) { return page.Control(id) && page.Control(id)->IsVisible(); }
    int SliderAt(unsigned id) { return dynamic_cast<MSlider*>(page.Control(id))->GetProgress(); }
    bool Checked(unsigned id) { return dynamic_cast<CColorButton*>(page.Control(id))->GetCheck() != 0; }
    // A job the worker took: job 7 reads the row as it starts.
    void RunJobs() {
        // Stands in for the worker taking every waiting job. Each lighting download lowers
        // lightingWaiting while it is above zero and sets modeSent; then the waiting list is
        // emptied.
        for (int job : queue.jobs) {
            if (job == kJobDownloadLighting && state.lightingWaiting.load() > 0) {
                --state.lightingWaiting;
            }
            if (job == kJobDownloadLighting) {
                state.modeSent = true;
            }
        }
        queue.jobs.clear();
    }

    test::TempDir dir;
    // Points the product folder variable at the source tree's product folder for the fixture's
    // lifetime.
    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    ConfigStore store;
    DeviceDefinition layout = Layout();
    LightingState state;
    RecordingQueue queue;
    ScriptedPrompts prompts;
    MainWindowActions actions;
    KeyboardDlg window{actions};
    // Members are built in declaration order, so the store, state, queue and prompts exist before
    // the page that is given them.
    LightingPage page{store, state, queue, prompts};
};

TEST_F(LightingPages, TheFirstConnectionCreatesTheRowsAndShowsTheDefaultMode) {
    // One list item per layout mode. With English selected, the first item reads "Static".
    ASSERT_EQ(page.List()->GetItemCount(), 4);
    EXPECT_EQ(page.List()->GetItemText(0), L"Static");
    // The selected item, the store's active mode and the shared state all agree on the layout
    // default.
    EXPECT_EQ(page.List()->GetItemData(page.List()->GetCurSel()), kStatic);
    EXPECT_EQ(store.GetActiveLightMode(LightingState::kProfile), kStatic);
    EXPECT_EQ(state.selectedMode.load(), kStatic);
    // The static mode: brightness, the free colour and the swatch; no speed, direction or sets.
    EXPECT_TRUE(Shown(LightingPage::kBrightnessSlider));
    EXPECT_EQ(SliderAt(LightingPage::kBrightnessSlider), 3);
    EXPECT_TRUE(Shown(LightingPage::kWheel));
    EXPECT_TRUE(Shown(LightingPage::kSwatch));
    EXPECT_FALSE(Shown(LightingPage::kSpeedSlider));
    EXPECT_FALSE(Shown(LightingPage::kLeft));
    EXPECT_FALSE(Shown(LightingPage::kSetAFirst));
    EXPECT_FALSE(Shown(LightingPage::kAreaLabelFirst + 1));
    EXPECT_TRUE(queue.posted.empty()) << "showing the stored mode sends nothing";
}

TEST_F(LightingPages, ChoosingAModeStoresItAsActiveAndQueuesItsJob) {
    ClickMode(kWave);
    EXPECT_EQ(store.GetActiveLightMode(LightingState::kProfile), kWave);
    // Choosing another mode is expected to leave the previous mode's row with status 0.
    EXPECT_EQ(Row(kStatic).status, 0);
    EXPECT_EQ(state.selectedMode.load(), kWave);
    // The feature bits are the chosen mode's value from the layout, 0x047 for the wave mode.
    EXPECT_EQ(state.featureBits.load(), 0x047);
    EXPECT_FALSE(state.modeSent.load()) << "the job carries the mode itself";
    EXPECT_EQ(queue.Posted(kJobDownloadLighting), 1);
    // The mode change posts a single lighting job, and posts it through PostAndWait.
    EXPECT_EQ(queue.waits, 1);
    EXPECT_TRUE(Shown(LightingPage::kSpeedSlider));
    EXPECT_TRUE(Shown(LightingPage::kLeft));
    EXPECT_TRUE(Shown(LightingPage::kSetAFirst));
    EXPECT_FALSE(Shown(LightingPage::kWheel));
    // In the wave mode the keyboard view is only a preview; it is not used for painting.
    EXPECT_EQ(page.Keyboard()->GetKeyboardCtrlMode(), KeyboardCtrl::kModePreview);

    // The direction and colour index clicks are stored with the device type's values.
    RunJobs();
    Click(LightingPage::kRight);
    // The direction value depends on the device type; 101 is the type connected in SetUp.
    EXPECT_EQ(Row(kWave).direction, RightDirection(101));
    // The fourth button of colour set A stores colour index 3.
    Click(LightingPage::kSetAFirst + 3);
    EXPECT_EQ(Row(kWave).colorindex, 3);
}

TEST_F(LightingPages, ASliderDragQueuesAtMostTwoJobsAndTheRowHoldsTheLastMove) {
    ClickMode(kWave); // the mode job waits; a family-A keyboard takes its parameters with the next
    // Clearing the tally means only the drag's own jobs are counted.
    queue.posted.clear();
    for (int move = 0; move < 100; ++move) {
        // Positions cycle 1, 2, 3, 4, 1 and so on, inside the slider range. The end-of-drag click
        // at 2 comes last, so the row must hold 2.
        Drag(LightingPage::kBrightnessSlider, 1 + move % 4);
    }
    Drag(LightingPage::kBrightnessSlider, 2, kNotifyClick); // the end of the drag
    // A hundred moves plus the end post at most one job while the mode job is still waiting.
    EXPECT_LE(queue.Posted(kJobDownloadLighting), 1);
    EXPECT_EQ(Row(kWave).brightness, 2);

    // Once the worker has taken them, the next move needs a job of its own, and only one.
    RunJobs();
    queue.posted.clear();
    // Move 99 puts speed at 1 + 99 % 4 = 4, so the row holds 4. The red slider moves in between
    // must add no job, because red is not part of the wave mode.
    for (int move = 0; move < 100; ++move) {
        Drag(LightingPage::kSpeedSlider, 1 + move % 4);
        Drag(LightingPage::kRedSlider, move); // not shown in this mode; no colour job either
    }
    // Exactly one job after the worker emptied the queue, however many moves follow.
    EXPECT_EQ(queue.Posted(kJobDownloadLighting), 1);
    EXPECT_EQ(Row(kWave).speed, 4);
}

TEST_F(LightingPages, ColourControlsFollowEachOtherAndClampTheEdits) {
    RunJobs();
    auto* red = dynamic_cast<MEdit*>(page.Control(LightingPage::kRedEdit));
    ASSERT_NE(red, nullptr);
    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
        int value;
    } cases[] = {{L"300", L"255", 255}, {L"abc", L"0", 0}, {L"17", L"17", 17}};
    for (const auto& c : cases) {
        red->SetEditText(c.typed);
        window.OnMessage(LightingPage::kRedEdit, kNotifyTextChanged, 0, 0);
        EXPECT_EQ(red->GetEditText(), c.shown);
        EXPECT_EQ(SliderAt(LightingPage::kRedSlider), c.value);
        // Red sits in the low byte of color_value; the pure colours checked below are 0x0000FF for
        // red and 0x00FF00 for green.
        EXPECT_EQ(Row(kStatic).color_value & 0xFF, c.value);
        EXPECT_EQ(Row(kStatic).colorful, 0) << "a picked colour ends the colourful effect";
    }
    // Three edits post at most one lighting job in all.
    EXPECT_LE(queue.Posted(kJobDownloadLighting), 1);

    // Unchecking the colourful box by a click starts again from red.
    Click(LightingPage::kPresetFirst + 2); // green
    EXPECT_EQ(Row(kStatic).color_value, 0x00FF00);
    auto* box = dynamic_cast<CCheckButton*>(page.Control(LightingPage::kColourful));
    // The check state is set before each click, as the box changes before it notifies. Checked
    // stores colorful 1. Unchecked stores 0 and resets the colour to red, 0x0000FF, with the red
    // slider at 255.
    box->SetCheck(1);
    Click(LightingPage::kColourful);
    EXPECT_EQ(Row(kStatic).colorful, 1);
    box->SetCheck(0);
    Click(LightingPage::kColourful);
    EXPECT_EQ(Row(kStatic).colorful, 0);
    EXPECT_EQ(Row(kStatic).color_value, 0x0000FF);
    EXPECT_EQ(SliderAt(LightingPage::kRedSlider), 255);
}

TEST_F(LightingPages, PaintedKeysAreStoredForTheSelectedSlotAndQueued) {
    ClickMode(kCustom);
    RunJobs();
    KeyboardCtrl& view = *page.Keyboard();
    // The custom mode turns the keyboard view into a painting surface.
    EXPECT_EQ(view.GetKeyboardCtrlMode(), KeyboardCtrl::kModeColours);
    EXPECT_TRUE(Shown(LightingPage::kWheel)) << "the paint colour is picked from the free colour group";

    Click(LightingPage::kPresetFirst + 3); // blue becomes the paint colour, nothing is sent
    // Still only the job from choosing the mode: picking a paint colour sends nothing.
    EXPECT_EQ(queue.Posted(kJobDownloadLighting), 1);
    // A paint is two steps, as in the view: the key's colour is set, then the click is sent with
    // the key's index and key code.
    view.SetKeyColor(kKeyB, COLORREF(0xFF0000)); // as a click in the view paints it
    window.OnMessage(LightingPage::kKeyboard, KeyboardCtrl::kNotifyClick, 1, kKeyB);

    std::vector<KeyLightRecord> rows;
    // In these tests custom slot 0 is stored under 128 and slot 1 under 129. Each slot has one row
    // per view key, in colourIndex order, so rows[1] is key B.
    ASSERT_EQ(store.ListKeyLights(128, rows), 3) << "one row per key of the view";
    EXPECT_EQ(rows[1].key_code, kKeyB);
    EXPECT_EQ(rows[1].key_rgb, 0xFF0000);
    EXPECT_EQ(rows[0].key_rgb, 0) << "an unpainted key";
    EXPECT_EQ(queue.Posted(kJobDownloadKeyColours), 1);

    // Fill all paints every key with the paint colour; another slot keeps colours of its own.
    Click(LightingPage::kFillAll);
    ASSERT_EQ(store.ListKeyLights(128, rows), 3);
    EXPECT_TRUE(
        std::all_of(rows.begin(), rows.end(), [](const KeyLightRecord& r) { return r.key_rgb == 0xFF0000; }));
    page.SelectCustomSlot(1);
    // Switching to an empty slot redraws every key as 0, which means off.
    EXPECT_EQ(view.GetKeyColor(kKeyA), COLORREF(0)) << "an empty slot shows every key off";
    view.SetKeyColor(kKeyC, COLORREF(0x00FF00));
    window.OnMessage(LightingPage::kKeyboard, KeyboardCtrl::kNotifyClick, 2, kKeyC);
    ASSERT_EQ(store.ListKeyLights(129, rows), 3);
    EXPECT_EQ(rows[2].key_rgb, 0x00FF00);
    ASSERT_EQ(store.ListKeyLights(128, rows), 3);
    EXPECT_EQ(rows[2].key_rgb, 0xFF0000) << "slot 0 is left as it was";
    page.SelectCustomSlot(0);
    // Returning to slot 0 redraws the fill colour it kept.
    EXPECT_EQ(view.GetKeyColor(kKeyC), COLORREF(0xFF0000));
}

TEST_F(LightingPages, PaintedKeysTheStoreRefusesLeaveTheStoredColoursShown) {
    ClickMode(kCustom);
    KeyboardCtrl& view = *page.Keyboard();
    view.SetKeyColor(kKeyA, COLORREF(0x0000FF));
    // The first paint of key A is stored before the trigger exists. After that, the trigger aborts
    // every insert into the key table.
    window.OnMessage(LightingPage::kKeyboard, KeyboardCtrl::kNotifyClick, 0, kKeyA);
    {
        // The raw SQL runs under the store's own lock.
        std::lock_guard lock(store.StoreLock());
        ASSERT_EQ(store.Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_key_light_data "
                             "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
                  0);
    }
    // Two refused paints of key B. Key B must stay 0 in both the store and the view, and only one
    // message may be shown for both.
    for (int click = 0; click < 2; ++click) {
        view.SetKeyColor(kKeyB, COLORREF(0x00FF00));
        window.OnMessage(LightingPage::kKeyboard, KeyboardCtrl::kNotifyClick, 1, kKeyB);
    }
    std::vector<KeyLightRecord> rows;
    ASSERT_EQ(store.ListKeyLights(128, rows), 3) << "the earlier colours stay stored";
    EXPECT_EQ(rows[0].key_rgb, 0x0000FF);
    EXPECT_EQ(rows[1].key_rgb, 0);
    EXPECT_EQ(view.GetKeyColor(kKeyB), COLORREF(0)) << "the view shows what is stored";
    EXPECT_EQ(view.GetKeyColor(kKeyA), COLORREF(0x0000FF));
    EXPECT_EQ(prompts.messages, std::vector<std::wstring>{LoadText(551)});
    // Only key A's stored paint was queued.
    EXPECT_EQ(queue.Posted(kJobDownloadKeyColours), 1) << "only the stored change was queued";
}

TEST_F(LightingPages, AKeyboardWithoutPerKeyColoursIsToldSoAndSentNothing) {
    Connect(201); // family B
    ClickMode(kCustom);
    KeyboardCtrl& view = *page.Keyboard();
    view.SetKeyColor(kKeyA, COLORREF(0x0000FF));
    window.OnMessage(LightingPage::kKeyboard, KeyboardCtrl::kNotifyClick, 0, kKeyA);
    std::vector<KeyLightRecord> rows;
    // A type-201 keyboard gets no key rows and no key-colour job. It gets one message, and the
    // painted key is drawn off again.
    EXPECT_EQ(store.ListKeyLights(128, rows), 0);
    EXPECT_EQ(queue.Posted(kJobDownloadKeyColours), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], LoadText(552));
    EXPECT_EQ(view.GetKeyColor(kKeyA), COLORREF(0)) << "the view shows what the keyboard keeps";
}

TEST_F(LightingPages, AModeTheLayoutGainsLaterGetsItsRow) {
    ClickMode(kWave);
    // Speed 1 is stored before the layout changes, so the test can check that the existing row
    // survives the reload.
    Drag(LightingPage::kSpeedSlider, 1);
    // The page was given the fixture's layout by address in SetUp. This test appends mode 9 to
    // that layout, then reconnects and expects the new mode to appear.
    layout.lightModes.push_back({L"1005", 9, 0x003});
    Connect(101);
    ASSERT_EQ(page.List()->GetItemCount(), 5);
    EXPECT_EQ(page.List()->GetItemData(4), 9);
    // The new row takes the layout default brightness 3, and the active mode stays on the wave
    // mode.
    EXPECT_EQ(Row(9).brightness, 3);
    EXPECT_EQ(Row(kWave).speed, 1) << "rows that exist keep their values";
    EXPECT_EQ(store.GetActiveLightMode(LightingState::kProfile), kWave);
    ClickMode(9);
    EXPECT_EQ(store.GetActiveLightMode(LightingState::kProfile), 9);
}

TEST_F(LightingPages, AWriteTheStoreRefusesShowsTheStoredValueAndIsReportedOnce) {
    ClickMode(kWave);
    // The waiting job is run and the tally cleared, so any job posted while the trigger is in
    // place would show.
    RunJobs();
    queue.posted.clear();
    // The guard lasts to the end of the test, so each later Exec also runs under the store's lock.
    std::lock_guard lock(store.StoreLock());
    ASSERT_EQ(store.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON t_light_data "
                         "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
              0);
    for (int move = 1; move <= 4; ++move) {
        // Moves to 1, 1, 4 and 1 are all refused. After each one the slider returns to the stored
        // brightness 3.
        Drag(LightingPage::kBrightnessSlider, move == 3 ? 4 : 1);
        EXPECT_EQ(SliderAt(LightingPage::kBrightnessSlider), 3) << "the stored brightness";
    }
    // The direction click is refused too, so the left button stays checked, as stored.
    Click(LightingPage::kRight);
    EXPECT_EQ(Row(kWave).brightness, 3);
    // Five refused writes produce a single message.
    EXPECT_EQ(prompts.messages, std::vector<std::wstring>{LoadText(551)});
    EXPECT_NE(dynamic_cast<CCheckButton*>(page.Control(LightingPage::kLeft))->GetCheck(), 0)
        << "the stored direction";
    EXPECT_EQ(queue.Posted(kJobDownloadLighting), 0) << "nothing new to send";

    // Once writes succeed again, a later failure is reported again.
    ASSERT_EQ(store.Exec("DROP TRIGGER refuse"), 0);
    Drag(LightingPage::kBrightnessSlider, 2);
    EXPECT_EQ(Row(kWave).brightness, 2);
    ASSERT_EQ(store.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON t_light_data "
                         "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
              0);
    Drag(LightingPage::kBrightnessSlider, 4);
    EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST_F(LightingPages, EachAreaButtonShowsItsOwnStoredColour) {
    ClickMode(kAreas);
    EXPECT_TRUE(Shown(LightingPage::kAreaLabelFirst + 1));
    const int colours[kAreaCount] = {5, 1, 2, 3, 4, 6};
    for (int area = 1; area <= kAreaCount; ++area) {
        // Each area owns a block of 8 ids after kAreaLabelFirst, and its colour buttons start one
        // id into the block. For example, area 2 with colour 1 is kAreaLabelFirst + 8 + 1 + 1.
        Click(LightingPage::kAreaLabelFirst + 8 * static_cast<unsigned>(area - 1) + 1 +
              static_cast<unsigned>(colours[area - 1]));
    }
    const LightRecord row = Row(kAreas);
    for (int area = 1; area <= kAreaCount; ++area) {
        // All areas share one row; AreaColour reads each area's colour back out of it.
        EXPECT_EQ(AreaColour(row, area), colours[area - 1]) << "area " << area;
    }
    // Applied again (another mode, then this one), every area checks its own button.
    ClickMode(kStatic);
    ClickMode(kAreas);
    for (int area = 1; area <= kAreaCount; ++area) {
        for (int k = 0; k < kAreaColourCount; ++k) {
            EXPECT_EQ(Checked(LightingPage::kAreaLabelFirst + 8 * static_cast<unsigned>(area - 1) + 1 +
                              static_cast<unsigned>(k)),
                      k == colours[area - 1])
                << "area " << area << " button " << k;
        }
    }
}

// The music picture as the page sees it.
struct RecordingMusic : MusicControl {
    // Every call is recorded. Enabled reports the last state that was set, and false if none was
    // ever set.
    void SetMusicEnabled(bool on) override { enabled.push_back(on); }
    void SetMusicSettings(const MusicSettings& given) override { settings.push_back(given); }
    bool Enabled() const { return !enabled.empty() && enabled.back(); }
    std::vector<bool> enabled;
    std::vector<MusicSettings> settings;
};

constexpr int kMusic = 8;

class MusicControls : public LightingPages {
protected:
    void SetUp() override {
        // The music mode, the RGB flag and the music control are set before the base SetUp, so the
        // first connection already sees them. OnShown(true) comes afterwards, as when the tab is
        // shown.
        layout.lightModes.push_back({L"1007", kMusic, 0x200});
        layout.rgbKeyboard = true;
        page.SetMusicControl(&music);
        LightingPages::SetUp();
        page.OnShown(true);
    }
    MusicLayerRecord Layer() {
        MusicLayerRecord row;
        EXPECT_EQ(store.GetMusicLayer(1, row), RowRead::Found);
        return row;
    }
    MComboBox& List(unsigned id) { return *dynamic_cast<MComboBox*>(page.Control(id)); }
    void Choose(unsigned id, long data) {
        // Chooses the item whose data is `data`, then sends the list's click. A missing item fails
        // the step.
        ASSERT_GE(List(id).SelectData(data), 0) << "no item " << data << " in list " << id;
        window.OnMessage(id, kNotifyClick, 0, 0);
    }
    RecordingMusic music;
};

TEST_F(MusicControls, LoadingCreatesTheLayerRowAndHandsItToThePicture) {
    EXPECT_EQ(store.CountMusicLayers(), 1);
    const MusicLayerRecord row = Layer();
    EXPECT_EQ(row.name, L"Layer 1");
    EXPECT_EQ(row.foremode, 17) << "rotating colours on an RGB keyboard";
    EXPECT_EQ(row.fore_amplitude, 300);
    EXPECT_EQ(row.backmode, 0);
    EXPECT_EQ(row.backb_right, 100);
    EXPECT_EQ(List(LightingPage::kForegroundList).GetCurData(), 17);
    EXPECT_EQ(List(LightingPage::kBackgroundList).GetCurData(), 0);
    // The amplitude slider shows the stored amplitude divided by 5: 300 shows 60, and 450 shows 90
    // after the reload.
    EXPECT_EQ(SliderAt(LightingPage::kAmplitudeSlider), 60);
    EXPECT_EQ(SliderAt(LightingPage::kBackgroundBrightnessSlider), 100);
    ASSERT_FALSE(music.settings.empty());
    // The settings read as gain, foreground type, 100 (the same in every case here), background
    // type and background brightness.
    EXPECT_EQ(music.settings.back(), (MusicSettings{300, 17, 100, 0, 100}));
    EXPECT_FALSE(Shown(LightingPage::kForegroundList)) << "not in the static mode";
    EXPECT_FALSE(music.Enabled());

    // A stored row is shown as it is, not created again.
    MusicLayerRecord changed = row;
    changed.foremode = 13;
    changed.fore_amplitude = 450;
    changed.backmode = 7;
    changed.backb_right = 40;
    ASSERT_TRUE(store.UpdateMusicLayer(changed));
    // Reconnecting reloads the stored layer instead of adding one, so the count stays 1 and the
    // edited values show.
    Connect(101);
    EXPECT_EQ(store.CountMusicLayers(), 1);
    EXPECT_EQ(List(LightingPage::kForegroundList).GetCurData(), 13);
    EXPECT_EQ(List(LightingPage::kBackgroundList).GetCurData(), 7);
    EXPECT_EQ(SliderAt(LightingPage::kAmplitudeSlider), 90);
    EXPECT_EQ(SliderAt(LightingPage::kBackgroundBrightnessSlider), 40);
    EXPECT_EQ(music.settings.back(), (MusicSettings{450, 13, 100, 7, 40}));

    // A keyboard without RGB lights starts with white.
    std::lock_guard lock(store.StoreLock());
    // A fresh store: no layer, and the next one is layer 1 again.
    ASSERT_EQ(store.Exec("DELETE FROM t_musiclayer_data"), 0);
    // Resetting SQLite's sequence row lets the next autoincrement id start at 1 again, so Layer()
    // finds the recreated row.
    ASSERT_EQ(store.Exec("DELETE FROM sqlite_sequence WHERE name = 't_musiclayer_data'"), 0);
    // With no RGB lights, the recreated layer starts with foreground type 1.
    layout.rgbKeyboard = false;
    page.LoadMusicSettings();
    EXPECT_EQ(Layer().foremode, 1);
    EXPECT_EQ(List(LightingPage::kForegroundList).GetCurData(), 1);
}

TEST_F(MusicControls, EachControlStoresTheRowAndHandsTheSettingsOver) {
    ClickMode(kMusic);
    const struct {
        const char* what;
        unsigned control; // a slider is dragged to `value`, in a list the item of `value` is chosen
        int value;
        MusicSettings settings;
    } steps[] = {
        {"amplitude 200 is gain 1000", LightingPage::kAmplitudeSlider, 200, {1000, 17, 100, 0, 100}},
        {"foreground", LightingPage::kForegroundList, 13, {1000, 13, 100, 0, 100}},
        {"background", LightingPage::kBackgroundList, 7, {1000, 13, 100, 7, 100}},
        {"background brightness", LightingPage::kBackgroundBrightnessSlider, 35, {1000, 13, 100, 7, 35}},
        {"amplitude 0", LightingPage::kAmplitudeSlider, 0, {0, 13, 100, 7, 35}},
    };
    for (const auto& step : steps) {
        // A slider step is dragged; any other control is a list, and its item is chosen.
        if (dynamic_cast<MSlider*>(page.Control(step.control))) {
            Drag(step.control, step.value);
        } else {
            Choose(step.control, step.value);
        }
        const MusicLayerRecord row = Layer();
        // Dragging amplitude to 200 stores gain 1000, five times the slider value, and hands the
        // same numbers to the picture.
        EXPECT_EQ(row.fore_amplitude, step.settings.gain) << step.what;
        EXPECT_EQ(row.foremode, step.settings.foregroundType) << step.what;
        EXPECT_EQ(row.backmode, step.settings.backgroundType) << step.what;
        EXPECT_EQ(row.backb_right, step.settings.backgroundBrightness) << step.what;
        EXPECT_EQ(music.settings.back(), step.settings) << step.what;
    }
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(queue.Posted(kJobDownloadLighting), 0) << "the music picture needs no lighting job";
}

TEST_F(MusicControls, AWriteTheStoreRefusesIsReportedAndChangesNothing) {
    ClickMode(kMusic);
    const size_t handed = music.settings.size();
    std::lock_guard lock(store.StoreLock());
    // The trigger refuses every update of the music layer table.
    ASSERT_EQ(store.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON t_musiclayer_data "
                         "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
              0);
    // Both changes are refused. The controls go back to the stored values, the picture gets no new
    // settings, and a single message covers both.
    Drag(LightingPage::kAmplitudeSlider, 150);
    Choose(LightingPage::kBackgroundList, 2);
    EXPECT_EQ(Layer().fore_amplitude, 300);
    EXPECT_EQ(SliderAt(LightingPage::kAmplitudeSlider), 60) << "the stored amplitude";
    EXPECT_EQ(List(LightingPage::kBackgroundList).GetCurData(), 0) << "the stored background";
    EXPECT_EQ(music.settings.size(), handed) << "the picture keeps the stored settings";
    EXPECT_EQ(prompts.messages, std::vector<std::wstring>{LoadText(551)}) << "told once";
}

TEST_F(MusicControls, ThePictureRunsInTheMusicModeWhileThePageIsShown) {
    ClickMode(kMusic);
    EXPECT_TRUE(state.musicRunning.load());
    EXPECT_TRUE(music.Enabled());
    // In the picture's music mode, controls 126 to 133 are shown and 134 to 139 are hidden.
    for (unsigned id = 126; id <= 133; ++id) {
        EXPECT_TRUE(Shown(id)) << id;
    }
    for (unsigned id = 134; id <= 139; ++id) {
        EXPECT_FALSE(Shown(id)) << id;
    }
    EXPECT_EQ(page.Keyboard()->GetKeyboardCtrlMode(), KeyboardCtrl::kModeMusic);

    // Hiding the page switches the picture off. Showing it again switches it back on, because the
    // music mode is still chosen.
    page.OnShown(false);
    EXPECT_FALSE(music.Enabled()) << "another tab";
    page.OnShown(true);
    EXPECT_TRUE(music.Enabled());

    // Leaving the music mode stops the picture and hides its controls.
    ClickMode(kWave);
    EXPECT_FALSE(state.musicRunning.load());
    EXPECT_FALSE(music.Enabled());
    EXPECT_FALSE(Shown(LightingPage::kForegroundList));
}

TEST_F(MusicControls, TypesFrom200To299GetTheDeviceMusicControls) {
    Connect(201);
    // What the controls hold when the mode is chosen becomes the device music settings.
    dynamic_cast<MSlider*>(page.Control(LightingPage::kSensitivitySlider))->SetProgress(150);
    List(LightingPage::kMusicModeList).SelectData(2);
    ClickMode(kMusic);
    EXPECT_FALSE(state.musicRunning.load());
    EXPECT_FALSE(music.Enabled()) << "the keyboard animates by itself";
    // For type 201 the picture's controls 126 to 133 are hidden and 134 to 137 are shown.
    for (unsigned id = 126; id <= 133; ++id) {
        EXPECT_FALSE(Shown(id)) << id;
    }
    for (unsigned id = 134; id <= 137; ++id) {
        EXPECT_TRUE(Shown(id)) << id;
    }
    EXPECT_FALSE(Shown(LightingPage::kIntervalList)) << "the level interval has no place";
    EXPECT_EQ(state.musicMode.load(), 2);
    EXPECT_FLOAT_EQ(state.sensitivity.load(), 3.0f);
    EXPECT_EQ(state.pollInterval.load(), 33);

    // Once the mode is chosen, each later change reaches the shared state at once.
    Choose(LightingPage::kMusicModeList, 1);
    Drag(LightingPage::kSensitivitySlider, 25);
    Choose(LightingPage::kIntervalList, 66);
    EXPECT_EQ(state.musicMode.load(), 1);
    EXPECT_FLOAT_EQ(state.sensitivity.load(), 0.5f);
    EXPECT_EQ(state.pollInterval.load(), 66);
}

} // namespace
} // namespace kw
