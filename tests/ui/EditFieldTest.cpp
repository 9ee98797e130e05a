// The edit field on the off-screen window system: caret and selection moves by keys and mouse, words,
// deleting, the clipboard, limits and filtering, password and read-only modes, Esc and Enter, the
// blinking caret, scrolling that keeps the caret in view, multi-line editing and Chinese text.

#include "UiTestSupport.h"

#include "base/clipboard/MemoryClipboard.h"
#include "ui/controls/EditField.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/TextClipboard.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vellum::test {
namespace {

// The field is 200 px wide and 28 px tall, at x 20..220 and y 30..58 in window coordinates.
constexpr unsigned kFieldId = 5;
const CRect kFieldRect(20, 30, 220, 58);
// Used as the field's text and background colours, so the pixel checks can tell caret and
// background apart.
constexpr ARGB kInk(0xFF000000);
constexpr ARGB kPaper(0xFFFFFFFF);

// Counts its blink ticks.
class CountingField : public EditField {
public:
    using EditField::EditField;
    // Counts the tick, then leaves the blinking to the base class unchanged.
    int OnControlTimer() override {
        ++ticks;
        return EditField::OnControlTimer();
    }
    int ticks = 0;
};

class EditFieldTest : public OffscreenUi {
protected:
    // The memory clipboard is installed before the field exists. The text clipboard owns it, and
    // the fixture keeps only a raw pointer for checking and setting its text.
    void SetUp() override {
        OffscreenUi::SetUp();
        auto memory = std::make_unique<kw::MemoryClipboard>();
        clipboard = memory.get();
        InstallTextClipboard(std::move(memory));
        hwnd = dialog.Open(100, 100, 400, 200);
        field = dialog.CreateControl<CountingField>(kFieldId, kFieldRect);
        field->SetColors(kInk, kPaper);
        field->SetFont(TextStyle{L"Sans", 14, 0});
    }
    // Uninstalls the clipboard after the base teardown, so the field never sees it missing.
    void TearDown() override {
        OffscreenUi::TearDown();
        InstallTextClipboard(nullptr);
    }
    // Opens the field with `text`.
    void Start(const std::wstring& text) {
        // Text is set before Open. Settle and the clearing of notes come after, so Count only sees
        // notifications caused by the test's own steps.
        field->SetText(text);
        field->Open();
        Settle();
        dialog.notes.clear();
    }
    // A key with the modifier keys `held` down meanwhile.
    void Key(UINT vk, std::initializer_list<UINT> held = {}, wchar_t ch = 0) {
        // The key state is the one at delivery: each message is handled before the next comes.
        for (UINT h : held) {
            DeliverKey(hwnd, h, true);
            DispatchPendingMessages();
        }
        DeliverKey(hwnd, vk, true, ch);
        DispatchPendingMessages();
        // The release messages are queued and dispatched together at the end of the call.
        DeliverKey(hwnd, vk, false);
        for (UINT h : held) {
            DeliverKey(hwnd, h, false);
        }
        DispatchPendingMessages();
    }
    void Type(const std::wstring& text) {
        DeliverText(hwnd, text);
        DispatchPendingMessages();
    }
    std::pair<int, int> Sel() const {
        int s = 0, e = 0;
        // GetSel returns the selection ordered low to high: anchor 8 with caret 4 reads as (4,8).
        // Which side holds the caret comes from GetCaretIndex.
        field->GetSel(s, e);
        return {s, e};
    }
    // Counts only the notifications whose sender is the field and whose code matches.
    int Count(unsigned code) const {
        int n = 0;
        for (const Notification& note : dialog.notes) {
            n += note.id == kFieldId && note.code == code ? 1 : 0;
        }
        return n;
    }
    std::wstring Clip() const {
        std::wstring text;
        clipboard->GetText(text);
        return text;
    }
    // The left edge of each caret position 0..length, measured by moving the caret.
    std::vector<int> CaretXs() {
        std::vector<int> xs;
        for (int i = 0; i <= field->GetTextLength(); ++i) {
            field->SetSel(i, i);
            // SetSel(i, i) puts the caret at i, so its rect gives that position's x.
            xs.push_back(field->GetCaretRect().left);
        }
        return xs;
    }
    // The field's pixels as shown.
    std::vector<std::uint32_t> Shown(CRect r = kFieldRect) {
        // Settles first, so the pixels include any pending repaint. Pixels are read row by row in
        // window coordinates.
        Settle();
        std::vector<std::uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                pixels.push_back(screen->Pixel(hwnd, x, y));
            }
        }
        return pixels;
    }

    RecordingDialog dialog;
    HWND hwnd = 0;
    CountingField* field = nullptr;
    kw::MemoryClipboard* clipboard = nullptr;
};

// Ctrl+Left from 14 goes to 9, the start of "three", and from 9 to 7, the comma. Ctrl+Right goes 0
// to 4, 4 to 7, and 7 to 9, skipping the comma and the space. Ctrl+A selects 0..14 with the caret
// at the end.
TEST_F(EditFieldTest, KeysMoveTheCaretAndExtendTheSelection) {
    // Indices: "one" 0-2, space 3, "two" 4-6, ',' 7, space 8, "three" 9-13; length 14.
    const std::wstring text = L"one two, three";
    struct Case {
        int anchor, caret;
        UINT vk;
        std::initializer_list<UINT> held;
        int selStart, selEnd, caretAfter;
    };
    const Case cases[] = {
        {5, 5, VK_LEFT, {}, 4, 4, 4},
        {0, 0, VK_LEFT, {}, 0, 0, 0},
        {14, 14, VK_RIGHT, {}, 14, 14, 14},
        {5, 5, VK_LEFT, {VK_SHIFT}, 4, 5, 4},
        {5, 5, VK_RIGHT, {VK_SHIFT}, 5, 6, 6},
        {2, 6, VK_LEFT, {}, 2, 2, 2},  // a selection collapses to its start
        {2, 6, VK_RIGHT, {}, 6, 6, 6}, // and to its end
        {5, 5, VK_HOME, {}, 0, 0, 0},
        {5, 5, VK_END, {}, 14, 14, 14},
        {5, 5, VK_END, {VK_SHIFT}, 5, 14, 14},
        {5, 5, VK_HOME, {VK_SHIFT}, 0, 5, 0},
        {14, 14, VK_LEFT, {VK_CONTROL}, 9, 9, 9},
        {9, 9, VK_LEFT, {VK_CONTROL}, 7, 7, 7}, // punctuation is a word of its own
        {0, 0, VK_RIGHT, {VK_CONTROL}, 4, 4, 4},
        {4, 4, VK_RIGHT, {VK_CONTROL}, 7, 7, 7},
        {7, 7, VK_RIGHT, {VK_CONTROL}, 9, 9, 9},
        {4, 4, VK_RIGHT, {VK_CONTROL, VK_SHIFT}, 4, 7, 7},
        {3, 3, 'A', {VK_CONTROL}, 0, 14, 14},
        {5, 5, VK_UP, {}, 5, 5, 5}, // one line: up and down move nothing
    };
    Start(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vk " << c.vk << " from " << c.anchor << ".." << c.caret);
        field->SetSel(c.anchor, c.caret);
        Key(c.vk, c.held);
        EXPECT_EQ(Sel(), std::make_pair(c.selStart, c.selEnd));
        EXPECT_EQ(field->GetCaretIndex(), c.caretAfter);
    }
    // Only the caret and the selection moved, so the text is unchanged and no change was notified.
    EXPECT_EQ(field->GetText(), text);
    EXPECT_EQ(Count(kNotifyTextChanged), 0);
}

// In "one two three", Ctrl+Back at 13 removes "three", leaving the caret at 8. Ctrl+Back at 7
// removes "two" but keeps both spaces, leaving the caret at 4. Ctrl+Delete at 4 removes "two "
// together with its trailing space. A selection of 4..8 in either direction removes "two ".
TEST_F(EditFieldTest, BackspaceAndDeleteRemoveACharacterAWordOrTheSelection) {
    struct Case {
        int anchor, caret;
        UINT vk;
        std::initializer_list<UINT> held;
        const wchar_t* after;
        int caretAfter;
    };
    const Case cases[] = {
        {13, 13, VK_BACK, {}, L"one two thre", 12},       {0, 0, VK_BACK, {}, L"one two three", 0},
        {13, 13, VK_DELETE, {}, L"one two three", 13},    {3, 3, VK_DELETE, {}, L"onetwo three", 3},
        {13, 13, VK_BACK, {VK_CONTROL}, L"one two ", 8},  {7, 7, VK_BACK, {VK_CONTROL}, L"one  three", 4},
        {4, 4, VK_DELETE, {VK_CONTROL}, L"one three", 4}, {4, 8, VK_BACK, {}, L"one three", 4},
        {8, 4, VK_DELETE, {}, L"one three", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vk " << c.vk << " at " << c.anchor << ".." << c.caret);
        // Each case starts from the full text, since the previous case deleted from it.
        Start(L"one two three");
        field->SetSel(c.anchor, c.caret);
        Key(c.vk, c.held);
        EXPECT_EQ(field->GetText(), c.after);
        EXPECT_EQ(field->GetCaretIndex(), c.caretAfter);
        // A key that changes the text notifies once; a key that changes nothing, such as Back at
        // 0, does not notify.
        EXPECT_EQ(Count(kNotifyTextChanged), field->GetText() == L"one two three" ? 0 : 1);
    }
}

// Typing four characters notifies once per character. Three Shift+Left presses from 4 select 1..4,
// "盘ab". Typing "中文" replaces that selection, leaving "键中文" with the caret at 3.
TEST_F(EditFieldTest, TypingReplacesTheSelectionAndChineseCountsInCharacters) {
    Start(L"");
    Type(L"键盘ab");
    EXPECT_EQ(field->GetText(), L"键盘ab");
    EXPECT_EQ(field->GetCaretIndex(), 4);
    EXPECT_EQ(Count(kNotifyTextChanged), 4);
    Key(VK_LEFT, {VK_SHIFT});
    Key(VK_LEFT, {VK_SHIFT});
    Key(VK_LEFT, {VK_SHIFT});
    EXPECT_EQ(field->GetSelText(), L"盘ab");
    Type(L"中文");
    EXPECT_EQ(field->GetText(), L"键中文");
    EXPECT_EQ(field->GetCaretIndex(), 3);

    // Every caret position of mixed text maps back to its index through the pixels (character
    // indexes, not UTF-8 bytes, on both ways), and moves right as the index grows.
    field->SetText(L"a中b文😀c");
    const std::vector<int> xs = CaretXs();
    // Six characters give seven caret positions, so the emoji counts as one character.
    ASSERT_EQ(xs.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_GT(xs[i], xs[i - 1]);
        }
        // A point 1 px right of each caret edge must map back to that index.
        EXPECT_EQ(field->CharFromPos(CPoint(xs[i] + 1, kFieldRect.CenterPoint().y)), i);
    }
    // Points at the field's far right and far left map to the text's end and start.
    EXPECT_EQ(field->CharFromPos(CPoint(kFieldRect.right - 1, kFieldRect.top)), 6);
    EXPECT_EQ(field->CharFromPos(CPoint(kFieldRect.left, kFieldRect.bottom - 1)), 0);
}

TEST_F(EditFieldTest, TheMouseSetsTheCaretExtendsWithShiftDragsAndSelectsAWordOnDoubleClick) {
    Start(L"one two three");
    const std::vector<int> xs = CaretXs();
    const int y = kFieldRect.CenterPoint().y;
    // A point 1 px right of caret position index, on the field's middle row.
    auto at = [&](int index) { return CPoint(xs[index] + 1, y); };
    field->SetSel(13, 13);

    Click(hwnd, at(5));
    DispatchPendingMessages();
    EXPECT_EQ(Sel(), std::make_pair(5, 5));
    // Letting the double-click time pass keeps the next click from counting as a double click.
    Advance(kDoubleClickMs + 1);

    // Shift is held through the click, so the selection extends from the anchor at 5 to 10.
    DeliverKey(hwnd, VK_SHIFT, true);
    DispatchPendingMessages();
    Click(hwnd, at(10));
    DispatchPendingMessages();
    DeliverKey(hwnd, VK_SHIFT, false);
    DispatchPendingMessages();
    EXPECT_EQ(Sel(), std::make_pair(5, 10));
    EXPECT_EQ(field->GetCaretIndex(), 10);
    Advance(kDoubleClickMs + 1);

    DeliverPointerMove(hwnd, at(9));
    // The press at 9 sets the anchor, and dragging to 2 moves the caret there. All of this is
    // queued and handled at the dispatch below.
    DeliverButton(hwnd, 1, true, at(9));
    DeliverPointerMove(hwnd, at(6));
    DeliverPointerMove(hwnd, at(2));
    DeliverButton(hwnd, 1, false, at(2));
    DispatchPendingMessages();
    EXPECT_EQ(Sel(), std::make_pair(2, 9));
    EXPECT_EQ(field->GetCaretIndex(), 2);
    Advance(kDoubleClickMs + 1);

    // Two clicks without advancing the clock form a double click at index 5, inside "two", which
    // selects that word.
    Click(hwnd, at(5));
    Click(hwnd, at(5));
    DispatchPendingMessages();
    EXPECT_EQ(field->GetSelText(), L"two");
    EXPECT_TRUE(field->IsOpen()) << "pressing inside keeps the field open";
    EXPECT_EQ(Count(kNotifyTextChanged), 0);
}

// Ctrl+C copies the whole text, and Ctrl+V at the end appends it, leaving the caret at 14. Ctrl+X
// cuts "copy ". Ctrl+Insert copies "me". Shift+Insert pastes "me" at 9. Shift+Delete removes the
// first "me". The four notifications come from two pastes and two cuts.
TEST_F(EditFieldTest, CopyCutAndPasteGoThroughTheClipboard) {
    Start(L"copy me");
    Key('A', {VK_CONTROL});
    Key('C', {VK_CONTROL});
    EXPECT_EQ(Clip(), L"copy me");
    Key(VK_END);
    Key('V', {VK_CONTROL});
    EXPECT_EQ(field->GetText(), L"copy mecopy me");
    EXPECT_EQ(field->GetCaretIndex(), 14);
    field->SetSel(0, 5);
    Key('X', {VK_CONTROL});
    EXPECT_EQ(Clip(), L"copy ");
    EXPECT_EQ(field->GetText(), L"mecopy me");
    field->SetSel(0, 2);
    Key(VK_INSERT, {VK_CONTROL});
    EXPECT_EQ(Clip(), L"me");
    field->SetSel(9, 9);
    Key(VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(field->GetText(), L"mecopy meme");
    field->SetSel(0, 2);
    Key(VK_DELETE, {VK_SHIFT});
    EXPECT_EQ(field->GetText(), L"copy meme");
    EXPECT_EQ(Clip(), L"me");
    EXPECT_EQ(Count(kNotifyTextChanged), 4);

    // Nothing selected: copy and cut leave the clipboard alone.
    field->SetSel(3, 3);
    // Copy and Cut report false, since nothing is selected.
    EXPECT_FALSE(field->Copy());
    EXPECT_FALSE(field->Cut());
    EXPECT_EQ(Clip(), L"me");
    // An empty clipboard pastes nothing.
    clipboard->Clear();
    // Paste reports false and leaves the text as it was.
    EXPECT_FALSE(field->Paste());
    EXPECT_EQ(field->GetText(), L"copy meme");
}

// With limit 5 and digits only, "12ab3" gives "123". "12" plus "3456789" is cut to "12345".
// Selection 1..3 removes "bc", leaving room for two characters, so "axyde". A limit of 0 sets no
// limit. Digits-only refuses all of "ab" and leaves the selection's text in place. One-line mode
// keeps only "line1". Multi-line mode turns both "\r\n" and "\r" into "\n".
TEST_F(EditFieldTest, LimitsAndNumberOnlyFilterTypingAndPasting) {
    struct Case {
        const char* name;
        int limit;
        bool numbers;
        bool multi;
        const wchar_t* initial;
        int anchor, caret;
        const wchar_t* pasted;
        const wchar_t* after;
    };
    const std::wstring longText(300, L'x');
    const Case cases[] = {
        {"digits of a mixed paste", 5, true, false, L"", 0, 0, L"12ab3", L"123"},
        {"cut to the limit", 5, true, false, L"12", 2, 2, L"3456789", L"12345"},
        {"full: nothing goes in", 5, false, false, L"abcde", 5, 5, L"f", L"abcde"},
        {"the selection makes room", 5, false, false, L"abcde", 1, 3, L"xyz12", L"axyde"},
        {"refused input keeps the selection", 0, true, false, L"12345", 1, 3, L"ab", L"12345"},
        {"one line keeps the first", 0, false, false, L"", 0, 0, L"line1\r\nline2", L"line1"},
        {"multi-line keeps the breaks", 0, false, true, L"", 0, 0, L"a\r\nb\rc", L"a\nb\nc"},
        {"control characters go", 0, false, false, L"", 0, 0,
         L"a\tb\x01"
         L"c\x7f",
         L"a\tbc"},
        {"no limit", 0, false, false, L"", 0, 0, longText.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings are applied before Start, and the field is closed after each case, so every
        // case opens afresh.
        field->SetLimitText(c.limit);
        field->SetNumberOnly(c.numbers);
        field->SetMultiLine(c.multi);
        Start(c.initial);
        field->SetSel(c.anchor, c.caret);
        clipboard->SetText(c.pasted);
        Key('V', {VK_CONTROL});
        // A null after means the 300-character text must go in whole.
        const std::wstring expected = c.after ? c.after : longText;
        EXPECT_EQ(field->GetText(), expected);
        EXPECT_EQ(Count(kNotifyTextChanged), expected == c.initial ? 0 : 1);
        field->Close();
    }

    // Typing goes through the same checks; SetText cuts and filters too.
    field->SetMultiLine(0);
    field->SetLimitText(3);
    field->SetNumberOnly(1);
    Start(L"9");
    Type(L"a1b2c3");
    EXPECT_EQ(field->GetText(), L"912");
    field->SetText(L"4x5y6z7");
    EXPECT_EQ(field->GetText(), L"456");
}

// Two six-character texts show the same pixels while masked, and different pixels once unmasked.
TEST_F(EditFieldTest, PasswordModeMasksTheTextAndNeverCopiesIt) {
    field->SetPassword(1);
    Start(L"secret");
    const std::vector<std::uint32_t> secret = Shown();
    field->SetText(L"abcdef");
    const std::vector<std::uint32_t> other = Shown();
    EXPECT_EQ(secret, other) << "the same mask for any text of that length";
    field->SetPassword(0);
    EXPECT_NE(Shown(), other);
    field->SetPassword(1);

    clipboard->SetText(L"before");
    // Select all still works, but Copy and Cut leave the clipboard at "before" and the text
    // untouched.
    Key('A', {VK_CONTROL});
    EXPECT_EQ(Sel(), std::make_pair(0, 6));
    Key('C', {VK_CONTROL});
    Key('X', {VK_CONTROL});
    EXPECT_EQ(Clip(), L"before");
    EXPECT_EQ(field->GetText(), L"abcdef");
    // The whole text is one word.
    field->SetSel(3, 3);
    Key(VK_LEFT, {VK_CONTROL});
    EXPECT_EQ(field->GetCaretIndex(), 0);
    Key(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(field->GetCaretIndex(), 6);
    // Typing and pasting still work.
    Key('V', {VK_CONTROL});
    Type(L"!");
    EXPECT_EQ(field->GetText(), L"abcdefbefore!");
}

// Typing, Back, Delete, Paste and Cut change nothing. Home followed by Ctrl+Shift+Right selects
// "fixed " with its trailing space. Only Copy takes effect.
TEST_F(EditFieldTest, ReadOnlyMovesSelectsAndCopiesButChangesNothing) {
    field->SetReadOnly(1);
    Start(L"fixed text");
    clipboard->SetText(L"paste");
    Type(L"x");
    Key(VK_BACK);
    Key(VK_DELETE);
    Key('V', {VK_CONTROL});
    Key(VK_HOME);
    Key(VK_RIGHT, {VK_CONTROL, VK_SHIFT});
    Key('X', {VK_CONTROL});
    EXPECT_EQ(field->GetText(), L"fixed text");
    EXPECT_EQ(field->GetSelText(), L"fixed ");
    EXPECT_EQ(Clip(), L"paste");
    Key('C', {VK_CONTROL});
    EXPECT_EQ(Clip(), L"fixed ");
    EXPECT_EQ(Count(kNotifyTextChanged), 0);
}

// Esc restores the text the field had at Open and ends with wParam 1. Enter keeps the edit and
// ends with wParam 0. Either way the field closes and hides, the text input is cleared, and
// exactly one kNotifyEditEnded is sent, as the last notification.
TEST_F(EditFieldTest, EscRestoresTheTextEnterKeepsItAndEachEndsOnce) {
    struct Case {
        UINT vk;
        const wchar_t* after;
        unsigned wParam;
    };
    const Case cases[] = {{VK_ESCAPE, L"before", 1}, {VK_RETURN, L"beforeX", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        Start(L"before");
        Type(L"X");
        Key(c.vk);
        EXPECT_EQ(field->GetText(), c.after);
        EXPECT_FALSE(field->IsOpen());
        EXPECT_FALSE(field->IsVisible());
        ASSERT_EQ(Count(kNotifyEditEnded), 1);
        EXPECT_EQ(dialog.notes.back().code, unsigned(kNotifyEditEnded));
        EXPECT_EQ(dialog.notes.back().wParam, c.wParam);
        EXPECT_EQ(dialog.GetPaintManager().GetTextInput(), nullptr);
        // Keys after the end reach the field no more.
        Type(L"Y");
        EXPECT_EQ(field->GetText(), c.after);
    }
    // Close ends it too, once.
    Start(L"x");
    field->Close();
    field->Close();
    EXPECT_EQ(Count(kNotifyEditEnded), 1);
}

// The probe pixel is the caret's spot in an empty field: the left edge, middle row. It shows paper
// while closed and ink once open. It turns off after 600 ms and comes back after another 600.
TEST_F(EditFieldTest, TheCaretBlinksOnlyWhileOpen) {
    field->SetText(L"");
    Settle();
    const int x = kFieldRect.left;
    const int y = kFieldRect.CenterPoint().y;
    EXPECT_EQ(screen->Pixel(hwnd, x, y), kPaper.Value()) << "no caret while closed";
    field->Open();
    Settle();
    EXPECT_TRUE(field->IsCaretShown());
    EXPECT_EQ(screen->Pixel(hwnd, x, y), kInk.Value());
    Advance(600);
    Settle();
    EXPECT_FALSE(field->IsCaretShown());
    EXPECT_EQ(screen->Pixel(hwnd, x, y), kPaper.Value());
    Advance(600);
    EXPECT_TRUE(field->IsCaretShown());
    // Typing shows it at once, after the new character.
    Advance(600);
    Type(L"i");
    EXPECT_TRUE(field->IsCaretShown());
    EXPECT_GT(field->GetCaretRect().left, x);
    EXPECT_GE(field->ticks, 3);

    // After Close, 5000 ms of clock time brings no tick, and the caret stays off.
    field->Close();
    const int ticks = field->ticks;
    AdvanceBy(5000, 100);
    EXPECT_EQ(field->ticks, ticks) << "no timer while closed";
    EXPECT_FALSE(field->IsCaretShown());
}

// After Start, the text is wider than the field and the view is scrolled right (x > 0) with the
// caret visible. Home scrolls back to 0, and each of 40 Right presses keeps the caret in view.
TEST_F(EditFieldTest, LongTextScrollsToKeepTheCaretInView) {
    Start(std::wstring(80, L'w') + L"中文");
    auto inView = [&] {
        const CRect c = field->GetCaretRect();
        return c.left >= kFieldRect.left && c.right <= kFieldRect.right;
    };
    EXPECT_TRUE(inView());
    EXPECT_GT(field->GetScrollPos().x, 0);
    Key(VK_HOME);
    EXPECT_TRUE(inView());
    EXPECT_EQ(field->GetScrollPos().x, 0);
    EXPECT_EQ(field->GetCaretRect().left, kFieldRect.left);
    for (int i = 0; i < 40; ++i) {
        Key(VK_RIGHT);
        ASSERT_TRUE(inView()) << i;
    }
    Key(VK_END);
    Type(L"xyz");
    EXPECT_TRUE(inView());
    // The text's end stays at the right edge: no empty space is scrolled in.
    Key(VK_BACK, {VK_CONTROL});
    EXPECT_TRUE(inView());
    EXPECT_GE(field->GetCaretRect().right, kFieldRect.right - 2);
    // Short again: back to the start.
    Key('A', {VK_CONTROL});
    Type(L"ok");
    EXPECT_EQ(field->GetScrollPos().x, 0);
    // What is shown follows: the field's left edge now shows the text's start.
    EXPECT_EQ(field->CharFromPos(CPoint(kFieldRect.left, kFieldRect.CenterPoint().y)), 0);
}

TEST_F(EditFieldTest, AlignmentAndMarginsPlaceTheText) {
    struct Case {
        unsigned align;
        int left, right;
        int caretAtStart; // expected caret x of an empty field
    };
    const int width = kFieldRect.Width();
    // The field is 199 px across from its left edge to its last pixel. Centred: 20 + 199/2 = 119.
    // Right-aligned: 219. A right margin of 12 gives 207. A left margin of 10 gives 30.
    const Case cases[] = {
        {kAlignLeft, 0, 0, kFieldRect.left},
        {kAlignLeft, 10, 0, kFieldRect.left + 10},
        {kAlignCenter, 0, 0, kFieldRect.left + (width - 1) / 2},
        {kAlignRight, 0, 0, kFieldRect.right - 1},
        {kAlignRight, 0, 12, kFieldRect.right - 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.align << " " << c.left << " " << c.right);
        field->SetTextAlignment(c.align);
        field->SetMargins(c.left, c.right);
        Start(L"");
        EXPECT_EQ(field->GetCaretRect().left, c.caretAtStart);
        field->Close();
    }
}

// The field is 60 px tall. "first\nsecond" puts the second line at index 6. Up moves the caret
// onto the first line, at most index 5. Home gives 0 and End gives 5. Down goes past 6. Ctrl+End
// gives 12, the length.
TEST_F(EditFieldTest, MultiLineBreaksOnEnterWrapsAndScrollsVertically) {
    field->SetMultiLine(1);
    field->SetRect(CRect(20, 30, 220, 90));
    Start(L"");
    Type(L"first");
    Key(VK_RETURN);
    Type(L"second");
    EXPECT_EQ(field->GetText(), L"first\nsecond");
    EXPECT_TRUE(field->IsOpen()) << "Enter breaks the line";
    const CRect second = field->GetCaretRect();
    Key(VK_UP);
    EXPECT_LT(field->GetCaretRect().top, second.top);
    EXPECT_LE(field->GetCaretIndex(), 5);
    Key(VK_HOME);
    EXPECT_EQ(field->GetCaretIndex(), 0);
    Key(VK_END);
    EXPECT_EQ(field->GetCaretIndex(), 5);
    Key(VK_DOWN);
    EXPECT_GT(field->GetCaretIndex(), 6);
    Key(VK_END, {VK_CONTROL});
    EXPECT_EQ(field->GetCaretIndex(), 12);

    // A long line wraps inside the width; many lines scroll and keep the caret in view.
    Type(L" " + std::wstring(60, L'm'));
    EXPECT_GT(field->GetCaretRect().top, second.top);
    for (int i = 0; i < 8; ++i) {
        Key(VK_RETURN);
        Type(L"line");
    }
    const CRect caret = field->GetCaretRect();
    EXPECT_GT(field->GetScrollPos().y, 0);
    EXPECT_GE(caret.top, 30);
    EXPECT_LE(caret.bottom, 90);
    Key(VK_HOME, {VK_CONTROL});
    EXPECT_EQ(field->GetScrollPos().y, 0);
    // Ctrl+Enter ends a multi-line field.
    Key(VK_RETURN, {VK_CONTROL});
    EXPECT_FALSE(field->IsOpen());
}

} // namespace
} // namespace vellum::test
