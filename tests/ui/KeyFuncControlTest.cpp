// The key function picker: its 122 items against the keyboard and function tables, picking by click,
// the check mark, descriptions and their tooltips, wheel scrolling and painting only what shows.
// Driven through injected input on the off-screen window system and checked on the presented pixels.

#include "UiTestSupport.h"

#include "ui/controls/KeyFuncControl.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/ToolTipWindow.h"

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace vellum::test {
namespace {

// The slice colours are solid, so one presented pixel tells which slice of the item strip was
// drawn at that point; the three must differ from each other and from the icon colour.
constexpr ARGB kRed(0xFFFF0000);   // slice 0: normal
constexpr ARGB kGreen(0xFF00FF00); // slice 1: hovered
constexpr ARGB kBlue(0xFF0000FF);  // slice 2: checked or pressed
// Only the icon image is filled with this colour, so finding it proves an icon was drawn over the
// strip.
constexpr ARGB kYellow(0xFFFFFF00);
// MakePicker creates the picker under this id, and Presses filters notifications by it.
constexpr unsigned kPickerId = 40;

// One expected item: its label, the value the picker reports, its rectangle in content coordinates
// before any scrolling, and whether it is a function icon rather than a key.
struct ExpectedItem {
    std::wstring text;
    int value;
    CRect rect;
    bool icon;
};

// A key given by its horizontal span only; the row supplies the top, and bottom stays 0 except for
// keys taller than one row.
struct KeyCell {
    const wchar_t* text;
    int usage;
    int left;
    int right;
    int bottom = 0;
};

// The picker's items as the user sees them: the function icons, then the keyboard row by row.
std::vector<ExpectedItem> ExpectedItems() {
    std::vector<ExpectedItem> out;
    // The 18 function-icon values in the order the picker places them, left to right.
    const int icons[] = {249, 242, 240, 232, 238, 236, 237, 239, 233,
                         234, 235, 241, 246, 245, 243, 244, 248, 247};
    // Icons share one row at a 50-pixel pitch, each 43 × 28 like one strip slice; e.g. icon 3
    // spans x 150 to 193.
    for (int i = 0; i < 18; ++i) {
        out.push_back({L"", icons[i], CRect(i * 50, 0, i * 50 + 43, 28), true});
    }
    // Each pair is a row's top edge and its keys; the second key row starts 38 below the first,
    // and the later rows are 33 apart.
    const std::vector<std::pair<int, std::vector<KeyCell>>> rows = {
        {38,
         {{L"Esc", 41, 0, 36},
          {L"F1", 58, 78, 114},
          {L"F2", 59, 117, 153},
          {L"F3", 60, 156, 192},
          {L"F4", 61, 195, 231},
          {L"F5", 62, 260, 296},
          {L"F6", 63, 299, 335},
          {L"F7", 64, 338, 374},
          {L"F8", 65, 377, 413},
          {L"F9", 66, 442, 478},
          {L"F10", 67, 481, 517},
          {L"F11", 68, 520, 556},
          {L"F12", 69, 559, 595},
          {L"Print", 70, 616, 652},
          {L"Scroll Lock", 71, 655, 691},
          {L"Pause", 72, 694, 730}}},
        {76, {{L"~", 53, 0, 36},       {L"1", 30, 39, 75},      {L"2", 31, 78, 114},
              {L"3", 32, 117, 153},    {L"4", 33, 156, 192},    {L"5", 34, 195, 231},
              {L"6", 35, 234, 270},    {L"7", 36, 273, 309},    {L"8", 37, 312, 348},
              {L"9", 38, 351, 387},    {L"0", 39, 390, 426},    {L"-", 45, 429, 465},
              {L"=", 46, 468, 504},    {L"Back", 42, 507, 595}, {L"Ins", 73, 616, 652},
              {L"Home", 74, 655, 691}, {L"PgUp", 75, 694, 730}, {L"Num Lock", 83, 750, 786},
              {L"/", 84, 789, 825},    {L"*", 85, 828, 864},    {L"-", 86, 867, 903}}},
        {109,
         {{L"Tab", 43, 0, 75},      {L"Q", 20, 78, 114},   {L"W", 26, 117, 153},   {L"E", 8, 156, 192},
          {L"R", 21, 195, 231},     {L"T", 23, 234, 270},  {L"Y", 28, 273, 309},   {L"U", 24, 312, 348},
          {L"I", 12, 351, 387},     {L"O", 18, 390, 426},  {L"P", 19, 429, 465},   {L"[", 47, 468, 503},
          {L"]", 48, 507, 542},     {L"\\", 49, 546, 595}, {L"Del", 76, 616, 652}, {L"End", 77, 655, 691},
          {L"PgDn", 78, 694, 730},  {L"7", 95, 750, 786},  {L"8", 96, 789, 825},   {L"9", 97, 828, 864},
          {L"+", 87, 867, 903, 170}}},
        {142,
         {{L"Caps", 57, 0, 85},
          {L"A", 4, 88, 124},
          {L"S", 22, 127, 163},
          {L"D", 7, 166, 202},
          {L"F", 9, 205, 241},
          {L"G", 10, 244, 280},
          {L"H", 11, 283, 319},
          {L"J", 13, 322, 358},
          {L"K", 14, 361, 397},
          {L"L", 15, 400, 436},
          {L";", 51, 439, 475},
          {L"'", 52, 478, 514},
          {L"Enter", 40, 517, 595},
          {L"4", 92, 750, 786},
          {L"5", 93, 789, 825},
          {L"6", 94, 828, 864}}},
        {175,
         {{L"Shift", 225, 0, 101},
          {L"Z", 29, 104, 140},
          {L"X", 27, 143, 179},
          {L"C", 6, 182, 218},
          {L"V", 25, 221, 257},
          {L"B", 5, 260, 296},
          {L"N", 17, 299, 335},
          {L"M", 16, 338, 374},
          {L",<", 54, 377, 413},
          {L".>", 55, 416, 452},
          {L"/?", 56, 455, 491},
          {L"Shift", 229, 494, 595},
          {L"Up", 82, 655, 691},
          {L"1", 89, 750, 786},
          {L"2", 90, 789, 825},
          {L"3", 91, 828, 864},
          {L"Enter", 88, 867, 903, 236}}},
        {208,
         {{L"Ctrl", 224, 0, 50},
          {L"Win", 227, 53, 103},
          {L"Alt", 226, 106, 156},
          {L"Space", 44, 159, 383},
          {L"Alt", 230, 386, 436},
          {L"Win", 231, 439, 489},
          {L"App", 101, 492, 542},
          {L"Ctrl", 228, 545, 595},
          {L"Left", 80, 616, 652},
          {L"Down", 81, 655, 691},
          {L"Right", 79, 694, 730},
          {L"0", 98, 750, 786},
          {L".", 99, 789, 864}}},
    };
    for (const auto& [top, cells] : rows) {
        for (const KeyCell& cell : cells) {
            // Bottom defaults to top + 28 unless the key gives its own; e.g. the keypad "+" in the
            // row at 109 ends at 170, covering two rows.
            out.push_back({cell.text, cell.usage,
                           CRect(cell.left, top, cell.right, cell.bottom ? cell.bottom : top + 28), false});
        }
    }
    // 18 icons plus 16 + 21 + 21 + 16 + 17 + 13 keys make the 122 items the first test asserts.
    return out;
}

// A 960 × 300 recording dialog whose skin folder holds the item strip (red, green, blue slices of
// 43 × 28) and a yellow icon for "My computer" only; a picker at (10, 10) of `size`, filled.
class KeyFuncUi : public OffscreenUi {
protected:
    // The program folder is pointed at the temp directory before the images are written, so the
    // skin folder resolves inside it; the dialog opens only after both images exist.
    void SetUp() override {
        OffscreenUi::SetUp();
        Manager::SetProgramFolder(dir.path());
        WriteStrip(Manager::GetSkinFolder() / "img_customkey.png", {kRed, kGreen, kBlue}, 43, 28);
        // Only one icon file is written, so the tests expect item 0 alone to end up with an icon.
        WriteStrip(Manager::GetSkinFolder() / "icon" / "icon_pc.png", {kYellow}, 20, 20);
        hwnd = dialog.Open(0, 0, 960, 300);
    }
    // The program folder is reset after the base teardown so the setting does not carry into later
    // tests.
    void TearDown() override {
        OffscreenUi::TearDown();
        Manager::SetProgramFolder({});
    }
    // The default 910 × 240 is larger than the 903 × 236 content, so a default picker needs no
    // scrolling; the strip is cut into 3 slices matching the three colours written in SetUp.
    KeyFuncControl* MakePicker(CSize size = CSize(910, 240)) {
        auto* picker =
            dialog.CreateControl<KeyFuncControl>(kPickerId, CRect(10, 10, 10 + size.cx, 10 + size.cy), 1);
        picker->InitItemInfo();
        EXPECT_EQ(picker->SetImage(L"img_customkey.png", 3), 1);
        picker->SetFont(L"DejaVu Sans", 12, 0);
        picker->SetTextColor(ARGB(0xFFFFFFFF));
        return picker;
    }
    // The window point `(dx, dy)` inside item `index` as placed unscrolled.
    CPoint In(KeyFuncControl* picker, int index, int dx = 3, int dy = 3) {
        const CRect r = picker->GetItemRect(index);
        return CPoint(10 + r.left + dx, 10 + r.top + dy);
    }
    // Settling first lets pending paints reach the presented surface before the pixel is read.
    std::uint32_t PixelAt(CPoint p) {
        Settle();
        return screen->Pixel(hwnd, p.x, p.y);
    }
    void Move(CPoint p) {
        DeliverPointerMove(hwnd, p);
        DispatchPendingMessages();
    }
    // Moving first puts hover on the press point as a real pointer would; button 1 then goes down
    // and up before the queue is dispatched.
    void Press(CPoint p) {
        Move(p);
        DeliverButton(hwnd, 1, true, p);
        DeliverButton(hwnd, 1, false, p);
        DispatchPendingMessages();
    }
    // A linear search that returns the first item carrying the value, or -1 if none does.
    int IndexOfValue(KeyFuncControl* picker, int value) {
        for (int i = 0; i < picker->GetItemCount(); ++i) {
            if (picker->GetItemValue(i) == value) {
                return i;
            }
        }
        return -1;
    }
    // The wParam of each press notification from the picker, in arrival order; tests clear
    // dialog.notes before a press so only that press is seen.
    std::vector<unsigned> Presses() const {
        std::vector<unsigned> out;
        for (const Notification& n : dialog.NotesFrom(kPickerId, kNotifyPress)) {
            out.push_back(n.wParam);
        }
        return out;
    }

    kw::test::TempDir dir;
    RecordingDialog dialog;
    HWND hwnd = 0;
};

TEST_F(KeyFuncUi, ItemsAreTheFunctionIconsThenTheKeyboardWithTheirUsages) {
    KeyFuncControl* picker = MakePicker();
    const std::vector<ExpectedItem> expected = ExpectedItems();
    ASSERT_EQ(picker->GetItemCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(picker->GetItemCount(), 122);
    for (int i = 0; i < picker->GetItemCount(); ++i) {
        const ExpectedItem& e = expected[i];
        EXPECT_EQ(picker->GetItemText(i), e.text) << "item " << i;
        EXPECT_EQ(picker->GetItemValue(i), e.value) << "item " << i;
        EXPECT_EQ(picker->GetItemRect(i), e.rect) << "item " << i;
        // Only the icon the skin has is loaded; key items never have one.
        EXPECT_EQ(picker->HasItemIcon(i), e.icon && i == 0) << "item " << i;
        if (e.icon) {
            // Every function icon has a non-empty default description, whether or not its icon
            // loaded.
            EXPECT_STRNE(KeyFuncControl::DefaultDescription(e.value), L"") << "item " << i;
        }
    }
    // The largest right and bottom over all items: 903 from the keypad column and 236 from the
    // keypad Enter.
    EXPECT_EQ(picker->GetContentSize(), CSize(903, 236));

    // A rebuild gives the same list and forgets the check mark.
    picker->SetItemCheckByItemData(74, 0, 0);
    picker->InitItemInfo();
    EXPECT_EQ(picker->GetItemCount(), 122);
    EXPECT_EQ(picker->GetCheckedItem(), -1);
    picker->ClearItems();
    EXPECT_EQ(picker->GetItemCount(), 0);
}

TEST_F(KeyFuncUi, FactoryMakesThePickerOnlyInAPanel) {
    // The panel's factory builds the picker by class name, and the result keeps the rectangle it
    // was asked for.
    MControl* made = dialog.CreateControl<MPanel>(90, CRect(0, 0, 300, 200))
                         ->CreateControl(L"KeyFuncControl", 91, CRect(0, 0, 100, 50), L"", 1, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<KeyFuncControl*>(made), nullptr);
    EXPECT_EQ(made->GetRect(), CRect(0, 0, 100, 50));
}

TEST_F(KeyFuncUi, ClickReportsTheItemAndItsDataOnlyWhenOnAnItem) {
    KeyFuncControl* picker = MakePicker();
    // Sentinels show which outputs GetCurItemData writes: with nothing pressed, value and text
    // stay as they are, and first stays 77 in every case.
    int first = 77, value = -5, data2 = -5, data3 = -5;
    std::wstring text = L"untouched";
    EXPECT_FALSE(picker->GetCurItemData(first, value, data2, data3, text));
    EXPECT_EQ(value, -5);
    EXPECT_EQ(text, L"untouched");

    struct Case {
        int value;
        const wchar_t* text;
    };
    // The second of each doubled label is a different key.
    const Case cases[] = {{41, L"Esc"},   {229, L"Shift"}, {86, L"-"},
                          {88, L"Enter"}, {44, L"Space"},  {234, L""}};
    // Each press must send exactly one notification carrying the item index; GetCurItemData then
    // gives the value, zero data2 and data3, and the label, which is empty for the icon 234.
    for (const Case& c : cases) {
        const int index = IndexOfValue(picker, c.value);
        ASSERT_GE(index, 0);
        dialog.notes.clear();
        Press(In(picker, index));
        EXPECT_EQ(Presses(), std::vector<unsigned>{static_cast<unsigned>(index)}) << c.value;
        ASSERT_TRUE(picker->GetCurItemData(first, value, data2, data3, text));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(data2, 0);
        EXPECT_EQ(data3, 0);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(first, 77);
    }

    // The pressed item is what is reported even when the pointer has left it since.
    Move(CPoint(950, 290));
    ASSERT_TRUE(picker->GetCurItemData(first, value, data2, data3, text));
    // 234 comes from the last case pressed above.
    EXPECT_EQ(value, 234);

    // A press between keys reports -1 and leaves nothing pressed.
    dialog.notes.clear();
    // Window point (50, 60) is content (40, 50): inside the first key row's height, but between
    // Esc, which ends at x 36, and F1, which starts at 78.
    Press(CPoint(10 + 40, 10 + 50));
    EXPECT_EQ(Presses(), std::vector<unsigned>{static_cast<unsigned>(-1)});
    EXPECT_FALSE(picker->GetCurItemData(first, value, data2, data3, text));

    // A disabled picker swallows the press without reporting.
    picker->SetEnabled(0);
    dialog.notes.clear();
    // Item 18 is Esc, the first key after the 18 icons.
    Press(In(picker, 18));
    EXPECT_TRUE(Presses().empty());
}

TEST_F(KeyFuncUi, CheckMarkHoverAndPressShowTheirSlices) {
    KeyFuncControl* picker = MakePicker();
    const int home = IndexOfValue(picker, 74);
    const int esc = IndexOfValue(picker, 41);
    const int space = IndexOfValue(picker, 44);
    // Unchecked and not hovered, Home shows the normal slice.
    EXPECT_EQ(PixelAt(In(picker, home)), kRed.Value());

    picker->SetItemCheckByItemData(74, 0, 0);
    EXPECT_EQ(picker->GetCheckedItem(), home);
    EXPECT_EQ(PixelAt(In(picker, home)), kBlue.Value());

    // data2 and data3 are 0 on every item; out-of-range values check nothing.
    for (const auto& [value, data2, data3] :
         {std::tuple{74, 1, 0}, {74, 0, 1}, {999, 0, 0}, {-1, 0, 0}, {0, 0, 0}}) {
        // Home is checked again before each case, so the -1 proves the unmatched call cleared an
        // existing check mark.
        picker->SetItemCheckByItemData(74, 0, 0);
        picker->SetItemCheckByItemData(value, data2, data3);
        EXPECT_EQ(picker->GetCheckedItem(), -1) << value << "," << data2 << "," << data3;
    }
    // After the loop nothing is checked, so Home is back to the normal slice.
    EXPECT_EQ(PixelAt(In(picker, home)), kRed.Value());

    // Hover follows the pointer; the wide space bar is drawn as a frame, its middle is the slice too.
    Move(In(picker, esc));
    EXPECT_EQ(picker->GetHoveredItem(), esc);
    EXPECT_EQ(PixelAt(In(picker, esc)), kGreen.Value());
    // Offset 100, 14 lies well inside the space bar, which is 224 wide, while the colour is
    // sampled near its corner.
    Move(In(picker, space, 100, 14));
    EXPECT_EQ(PixelAt(In(picker, esc)), kRed.Value());
    EXPECT_EQ(PixelAt(In(picker, space, 2, 2)), kGreen.Value());
    // (950, 290) lies outside the picker, which covers window x 10 to 920 and y 10 to 250.
    Move(CPoint(950, 290));
    EXPECT_EQ(picker->GetHoveredItem(), -1);
    EXPECT_EQ(PixelAt(In(picker, space, 2, 2)), kRed.Value());

    // A press shows the pressed slice until the owner sets the check mark.
    Press(In(picker, esc));
    // Moving away rules out hover as the source of the blue; the pressed look stays after the
    // pointer leaves.
    Move(CPoint(950, 290));
    EXPECT_EQ(PixelAt(In(picker, esc)), kBlue.Value());
    // Checking Home replaces the pressed look on Esc with the normal slice.
    picker->SetItemCheckByItemData(74, 0, 0);
    EXPECT_EQ(PixelAt(In(picker, esc)), kRed.Value());
    EXPECT_EQ(PixelAt(In(picker, home)), kBlue.Value());

    // The icon sits centred on its item.
    const CRect pc = picker->GetItemRect(0);
    EXPECT_EQ(PixelAt(CPoint(10 + pc.left + 21, 10 + pc.top + 14)), kYellow.Value());
    EXPECT_EQ(PixelAt(CPoint(10 + pc.left + 3, 10 + pc.top + 14)), kRed.Value());
}

TEST_F(KeyFuncUi, DescriptionsAddressItemsByValueAndShowAsIconTooltips) {
    KeyFuncControl* picker = MakePicker();
    PaintManager& manager = dialog.GetPaintManager();
    // 235 is one of the function-icon values, so the item can show a tooltip.
    const int mute = IndexOfValue(picker, 235);

    // No description yet: no tooltip.
    Move(In(picker, mute));
    EXPECT_EQ(picker->GetTooltipItem(), -1);
    EXPECT_NE(manager.GetTooltipOwner(), kPickerId);

    // Descriptions are matched by value; 12345 matches no item and changes nothing.
    picker->SetItemDesc(235, L"静音");
    picker->SetItemDesc(229, L"Right Shift");
    picker->SetItemDesc(12345, L"nobody");
    // A description replaces the item's text. Left Shift (225) keeps its label while right Shift
    // (229) changes, showing the match is by value, not by label.
    EXPECT_EQ(picker->GetItemText(mute), L"静音");
    EXPECT_EQ(picker->GetItemText(IndexOfValue(picker, 225)), L"Shift");
    EXPECT_EQ(picker->GetItemText(IndexOfValue(picker, 229)), L"Right Shift");
    for (int i = 0; i < picker->GetItemCount(); ++i) {
        EXPECT_NE(picker->GetItemText(i), L"nobody");
    }

    // Once the description exists, a move inside the icon shows the tooltip with that text and
    // makes the picker the tooltip owner.
    Move(In(picker, mute, 5, 5));
    EXPECT_EQ(picker->GetTooltipItem(), mute);
    EXPECT_EQ(manager.GetTooltipOwner(), kPickerId);
    ASSERT_NE(manager.GetToolTipWnd(), nullptr);
    EXPECT_EQ(manager.GetToolTipWnd()->Text(), L"静音");

    // Keys have no tooltip even with a text: moving onto one hides the icon's.
    Move(In(picker, IndexOfValue(picker, 41)));
    EXPECT_EQ(picker->GetTooltipItem(), -1);
    EXPECT_NE(manager.GetTooltipOwner(), kPickerId);
    // A further move within the same key still does not claim the tooltip.
    Move(In(picker, IndexOfValue(picker, 41), 6, 6));
    EXPECT_NE(manager.GetTooltipOwner(), kPickerId);

    picker->UseDefaultDescriptions();
    // The default description replaces the custom text set earlier.
    EXPECT_EQ(picker->GetItemText(mute), KeyFuncControl::DefaultDescription(235));
}

TEST_F(KeyFuncUi, WheelScrollsASmallPickerAndOnlyShownItemsArePainted) {
    // 300 × 100: the icons and the first key row show, the rest lies below.
    KeyFuncControl* picker = MakePicker(CSize(300, 100));
    Settle();
    ASSERT_TRUE(picker->GetScrollVertical()->IsVisible());
    // Only items meeting the visible 100 pixels are painted, far fewer than the 122 in all.
    const int shownBefore = picker->GetPaintedItemCount();
    EXPECT_GT(shownBefore, 0);
    EXPECT_LT(shownBefore, 40);
    const int esc = IndexOfValue(picker, 41);
    const int tilde = IndexOfValue(picker, 53);
    const CPoint escPoint = In(picker, esc, 3, 3);
    EXPECT_EQ(PixelAt(escPoint), kRed.Value());

    // One notch moves one key row up: the key below Esc now shows where Esc was.
    DeliverWheel(hwnd, -120, escPoint);
    DispatchPendingMessages();
    // One notch of -120 moves the offset by exactly kWheelPixels.
    EXPECT_EQ(picker->GetScrollOffset().y, KeyFuncControl::kWheelPixels);
    dialog.notes.clear();
    // The tilde key lies 38 below Esc (row tops 38 and 76), so after scrolling it shows 38 -
    // kWheelPixels below Esc's old point; the press reports its index, so hit testing accounts for
    // the offset.
    Press(CPoint(escPoint.x, escPoint.y + 38 - KeyFuncControl::kWheelPixels));
    EXPECT_EQ(Presses(), std::vector<unsigned>{static_cast<unsigned>(tilde)});
    // The check mark is drawn at the scrolled position of the item.
    picker->SetItemCheckByItemData(53, 0, 0);
    EXPECT_EQ(PixelAt(CPoint(escPoint.x, escPoint.y + 38 - KeyFuncControl::kWheelPixels)), kBlue.Value());
    // Items below the first shown ones are painted now; the count stays what fits.
    EXPECT_LT(picker->GetPaintedItemCount(), 40);

    // Scrolling stops at the end and the start.
    for (int i = 0; i < 20; ++i) {
        DeliverWheel(hwnd, -120, escPoint);
    }
    DispatchPendingMessages();
    EXPECT_EQ(picker->GetScrollOffset().y, picker->GetVirtualHeight() - 100);
    // Reading a pixel forces a paint at the bottom extreme before scrolling back, where the offset
    // clamps at 0.
    PixelAt(escPoint);
    for (int i = 0; i < 20; ++i) {
        DeliverWheel(hwnd, 120, escPoint);
    }
    DispatchPendingMessages();
    EXPECT_EQ(picker->GetScrollOffset().y, 0);

    // Nothing is painted outside the control however it is scrolled.
    const std::uint32_t outside = PixelAt(CPoint(10 + 20, 10 + 100 + 5));
    EXPECT_NE(outside, kRed.Value());
    EXPECT_NE(outside, kBlue.Value());

    // The bar's own thumb moves the items too; pressing on the bar reports nothing.
    dialog.notes.clear();
    const CRect bar = picker->GetScrollVertical()->GetRect();
    // At offset 0 the press lands low on the bar, 5 pixels above one scroll thickness from its
    // bottom; the offset grows, and the picker sends no press notification.
    Press(CPoint(bar.left + 3, bar.bottom - MPanel::kScrollThickness - 5));
    EXPECT_GT(picker->GetScrollOffset().y, 0);
    EXPECT_TRUE(Presses().empty());
}

TEST_F(KeyFuncUi, WheelOverAFittingPickerChangesNothing) {
    KeyFuncControl* picker = MakePicker();
    Settle();
    // 910 × 240 holds the 903 × 236 content, so no bar shows and all 122 items paint; the wheel
    // leaves the offset at 0, and item 20 (F2) keeps its normal slice.
    EXPECT_FALSE(picker->GetScrollVertical()->IsVisible());
    EXPECT_EQ(picker->GetPaintedItemCount(), 122);
    DeliverWheel(hwnd, -120, In(picker, 20));
    DispatchPendingMessages();
    EXPECT_EQ(picker->GetScrollOffset().y, 0);
    EXPECT_EQ(PixelAt(In(picker, 20)), kRed.Value());
}

TEST_F(KeyFuncUi, AWorkerMayRebuildAndDescribeWhileTheWindowPaintsAndPicks) {
    KeyFuncControl* picker = MakePicker();
    std::atomic<bool> done = false;
    // The worker rebuilds, describes, checks and clears the items while the main thread presses,
    // reads and paints, so both sides touch the item list at once.
    std::thread worker([&] {
        for (int round = 0; round < 60; ++round) {
            picker->InitItemInfo();
            // The described value cycles through 235, 234 and 233, all function icons.
            picker->SetItemDesc(235 - round % 3, L"说明");
            // The checked value cycles through 41 to 45.
            picker->SetItemCheckByItemData(41 + round % 5, 0, 0);
            // Rounds 19, 39 and 59 clear the items, so the main thread can briefly see zero items
            // until the next InitItemInfo refills them.
            if (round % 20 == 19) {
                picker->ClearItems();
            }
        }
        // The final rebuild leaves the full list for the count check after join.
        picker->InitItemInfo();
        done = true;
    });
    while (!done) {
        // The pressed index follows the current count: 122 % 7 is 3, giving item 21, and an empty
        // list gives item 18.
        Press(In(picker, 18 + picker->GetItemCount() % 7));
        int first = 0, value = 0, data2 = 0, data3 = 0;
        std::wstring text;
        // The result is ignored; the call only has to run alongside the worker's changes.
        picker->GetCurItemData(first, value, data2, data3, text);
        Settle();
    }
    worker.join();
    EXPECT_EQ(picker->GetItemCount(), KeyFuncControl::kItemCount);
    // Every press reported during the rebuilds carries -1 or an index within the full list.
    for (const Notification& n : dialog.NotesFrom(kPickerId, kNotifyPress)) {
        EXPECT_TRUE(static_cast<int>(n.wParam) >= -1 &&
                    static_cast<int>(n.wParam) < KeyFuncControl::kItemCount);
    }
}

} // namespace
} // namespace vellum::test
