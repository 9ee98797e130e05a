/*
 * A text field that edits one line, or wrapping lines, inside a control. State holds the text, the
 * selection as anchor and caret, the options, the scroll position and a Pango layout of the shown
 * text that is rebuilt only when needed. Each method takes lock_ around State. After releasing it,
 * the method tells the input method where the caret is (TellCaretSpot) and asks for a repaint.
 * Edits go through Filter, Replace and Erase, which apply the limit, the number-only rule and the
 * single-line rule. Open makes the field the manager's text input and starts the caret blink.
 * Close or OnTextInputEnd hides the field and sends kNotifyEditEnded, with wParam 1 when Escape
 * restored the text. Key, character and mouse handlers act only while the field is open.
 */
#include "ui/controls/EditField.h"

#include "base/TextConvert.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/InputEvents.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/TextClipboard.h"
#include "ui/framework/TextLayouts.h"
#include "ui/framework/WindowSystem.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace vellum {

namespace {

constexpr unsigned kBlinkKey = 1;
constexpr unsigned kBlinkMs = 530;
constexpr ARGB kSelectionColor = palette::kAccent;

// Rejects UTF-16 surrogate halves (0xD800 to 0xDFFF), and values above 0x10FFFF where wchar_t is
// wider than 16 bits.
bool IsValidCodePoint(wchar_t ch) {
    const auto c = static_cast<std::uint32_t>(ch);
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// What word movement and word selection group together.
enum class CharClass { Space, Break, Punct, Word, Ideograph };

// The checks run in order: line break first, then the spaces, then ASCII, then the punctuation
// ranges, then CJK. Anything left counts as a word character. The 0x20000 bound can only match
// where wchar_t holds more than 16 bits.
CharClass ClassOf(wchar_t ch) {
    if (ch == L'\n') {
        return CharClass::Break;
    }
    if (ch == L' ' || ch == L'\t' || ch == 0xA0 || ch == 0x3000) {
        return CharClass::Space;
    }
    if (ch < 0x80) {
        const bool word = (ch >= L'0' && ch <= L'9') || (ch >= L'a' && ch <= L'z') ||
                          (ch >= L'A' && ch <= L'Z') || ch == L'_';
        return word ? CharClass::Word : CharClass::Punct;
    }
    // CJK symbols and punctuation, full-width punctuation, general punctuation.
    if ((ch >= 0x3001 && ch <= 0x303F) || (ch >= 0xFF01 && ch <= 0xFF0F) || (ch >= 0xFF1A && ch <= 0xFF20) ||
        (ch >= 0x2000 && ch <= 0x206F)) {
        return CharClass::Punct;
    }
    // Chinese, Japanese and Korean script: a run of it is a word apart from Latin letters beside it.
    if ((ch >= 0x2E80 && ch <= 0x2FFF) || (ch >= 0x3040 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
        (ch >= 0xF900 && ch <= 0xFAFF) || ch >= 0x20000) {
        return CharClass::Ideograph;
    }
    return CharClass::Word;
}

// The rectangle's offset inside scrolled panels, to turn it into window client coordinates.
CPoint ScrollOffsetAbove(const MControl* control) {
    // Adds the scroll offset of each MPanel ancestor while walking up through MControl parents.
    // The walk stops at the first parent that is not an MControl, after counting that parent if it
    // is a panel.
    CPoint total;
    for (MObject* parent = control->GetParantObject(); parent;) {
        if (const auto* panel = dynamic_cast<const MPanel*>(parent)) {
            const CPoint offset = panel->GetScrollOffset();
            total.x += offset.x;
            total.y += offset.y;
        }
        const auto* above = dynamic_cast<const MControl*>(parent);
        parent = above ? above->GetParantObject() : nullptr;
    }
    return total;
}

} // namespace

// Everything the field edits and shows, guarded by the owner's lock_. Its methods assume that lock
// is held.
struct EditField::State {
    std::wstring text;
    // The text at Open; Escape restores it.
    std::wstring openedWith;
    // The selection runs between the anchor and the caret; they are equal when nothing is selected.
    int anchor = 0;
    int caret = 0;
    // A limit of 0 or less means no limit, since Replace and Accept apply it only when it is
    // positive.
    int limit = kDefaultLimit;
    bool numberOnly = false;
    bool readOnly = false;
    bool charInput = true;
    bool password = false;
    bool multiLine = false;
    wchar_t mask = kDefaultPasswordChar;
    unsigned align = kAlignLeft;
    int marginLeft = 0;
    int marginRight = 0;
    bool open = false;
    // Set by Escape and read when editing ends, to pick the end notification's wParam.
    bool escaped = false;
    bool dragging = false;
    // Toggled by the blink timer, and set back to true by every edit and caret move so that the
    // caret shows at once.
    bool caretShown = true;
    TextStyle font{Manager::GetFontName(), Manager::GetFontWidth(), 0};
    ARGB textColor = ARGB(0xFFFFFFFF);
    ARGB backColor = ARGB(0);
    CRect rect;
    // Pixels of the text scrolled out of view to the left and to the top.
    int scrollX = 0;
    int scrollY = 0;
    // Where the input method was last told the caret is (window client coordinates).
    CRect spot;

    // The shaped text: made for one thread (Pango's contexts are per thread), reshaped on change.
    PangoLayout* layout = nullptr;
    // The thread the layout was made on. A call from another thread drops it and makes a new one.
    std::thread::id layoutThread;
    // remake rebuilds the layout (font, wrapping, alignment); reshape only reloads its text. A
    // rebuild always implies a reload.
    bool remake = true;
    bool reshape = true;
    std::string utf8;
    std::vector<int> byteAt; // byte offset of each character index, one more than the characters

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (layout) {
            g_object_unref(layout);
        }
    }

    int Length() const { return static_cast<int>(text.size()); }
    int SelStart() const { return std::min(anchor, caret); }
    int SelEnd() const { return std::max(anchor, caret); }
    bool HasSelection() const { return anchor != caret; }

    // The text area inside the margins. Its right edge never falls left of its left edge, so the
    // width is never negative. Example: rect 0..100 with margins 60 and 60 gives 60..60.
    CRect View() const {
        return CRect(rect.left + marginLeft, rect.top,
                     std::max(rect.left + marginLeft, rect.right - marginRight), rect.bottom);
    }

    void TextChanged() { reshape = true; }
    void LookChanged() { remake = true; }

    PangoLayout* Layout() {
        if (layout && (remake || layoutThread != std::this_thread::get_id())) {
            g_object_unref(layout);
            layout = nullptr;
        }
        if (!layout) {
            // A copy of the thread's empty layout in this style: the font, attributes and context.
            layout = pango_layout_copy(TextLayouts::Get(font, L""));
            layoutThread = std::this_thread::get_id();
            if (multiLine) {
                // Multi-line text wraps at the view width, at least 1 pixel, so Pango never
                // receives 0 or -1 (which means no wrapping) from a collapsed view.
                pango_layout_set_width(layout, std::max(1, View().Width()) * PANGO_SCALE);
                pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
                pango_layout_set_alignment(layout, align == kAlignCenter  ? PANGO_ALIGN_CENTER
                                                   : align == kAlignRight ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_LEFT);
            } else {
                // A single line never wraps. Single-paragraph mode keeps line breaks from starting
                // new lines.
                pango_layout_set_width(layout, -1);
                pango_layout_set_single_paragraph_mode(layout, TRUE);
            }
            remake = false;
            reshape = true;
        }
        if (reshape) {
            utf8.clear();
            byteAt.assign(1, 0);
            byteAt.reserve(text.size() + 1);
            for (wchar_t ch : text) {
                // In password mode every character is shaped as the mask, so byteAt maps indexes
                // to the masked bytes, one entry per character. Example: for text "aé", utf8 has 3
                // bytes and byteAt is {0,1,3}.
                const wchar_t shown = password ? mask : ch;
                kw::AppendUtf8(utf8, static_cast<char32_t>(shown));
                byteAt.push_back(static_cast<int>(utf8.size()));
            }
            pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
            reshape = false;
        }
        return layout;
    }

    int Byte(int index) {
        Layout();
        // Layout() first brings byteAt up to date; the clamp makes any index safe, with index
        // Length() giving the total byte count.
        return byteAt[static_cast<std::size_t>(std::clamp(index, 0, Length()))];
    }
    int IndexOfByte(int byte) {
        Layout();
        // upper_bound finds the first offset above the byte, and stepping back one gives the
        // character that holds it. Example: with byteAt {0,1,3}, byte 2 gives 1 and byte 3 gives
        // 2.
        const auto it = std::upper_bound(byteAt.begin(), byteAt.end(), byte);
        return std::clamp(static_cast<int>(it - byteAt.begin()) - 1, 0, Length());
    }

    // The layout's size in pixels.
    CSize TextSize() {
        int w = 0, h = 0;
        pango_layout_get_pixel_size(Layout(), &w, &h);
        return {w, h};
    }

    // Where the layout's top-left corner is drawn.
    CPoint Origin() {
        // Multi-line text is top-aligned and scrolled vertically. A single line is centred
        // vertically and aligned horizontally only when it is narrower than the view less one
        // caret pixel. Example: view 100, text 60 gives free 39, so centring shifts it by 19.
        const CRect view = View();
        const CSize size = TextSize();
        if (multiLine) {
            return {view.left, rect.top - scrollY};
        }
        int offset = 0;
        if (const int free = view.Width() - 1 - size.cx; free > 0) {
            offset = align == kAlignCenter ? free / 2 : align == kAlignRight ? free : 0;
        }
        return {view.left + offset - scrollX, rect.top + (rect.Height() - size.cy) / 2};
    }

    // The caret of character index `index` in layout coordinates (one pixel wide).
    CRect CaretInLayout(int index) {
        PangoRectangle strong{};
        pango_layout_get_cursor_pos(Layout(), Byte(index), &strong, nullptr);
        // The position is rounded down and the height rounded up, at least 1 pixel, so the caret
        // is always visible.
        const int x = PANGO_PIXELS_FLOOR(strong.x);
        const int y = PANGO_PIXELS_FLOOR(strong.y);
        return CRect(x, y, x + 1, y + std::max(1, PANGO_PIXELS_CEIL(strong.height)));
    }

    CRect CaretRect() {
        CRect c = CaretInLayout(caret);
        const CPoint o = Origin();
        c.OffsetRect(o.x, o.y);
        return c;
    }

    // Scrolls so that the caret is in view, and no further than the text needs.
    void KeepCaretVisible() {
        const CRect view = View();
        const CSize size = TextSize();
        const CRect c = CaretInLayout(caret);
        // Multi-line text wraps, so it only ever scrolls vertically: the minimum that brings the
        // caret's line into view, clamped to the text's height.
        if (multiLine) {
            scrollX = 0;
            if (c.top < scrollY) {
                scrollY = c.top;
            } else if (c.bottom > scrollY + view.Height()) {
                scrollY = c.bottom - view.Height();
            }
            scrollY = std::clamp(scrollY, 0, std::max(0, size.cy - view.Height()));
            return;
        }
        scrollY = 0;
        const int width = view.Width();
        // The +1 leaves room for the caret after the last character; text that fits together with
        // it is not scrolled.
        if (size.cx + 1 <= width) {
            scrollX = 0;
            return;
        }
        // Scrolls only as far as needed to show the caret. Example: view 100, text 300, caret at
        // 250..251 gives scrollX 151; the clamp keeps it within 0..201.
        if (c.left < scrollX) {
            scrollX = c.left;
        } else if (c.right > scrollX + width) {
            scrollX = c.right - width;
        }
        scrollX = std::clamp(scrollX, 0, std::max(0, size.cx + 1 - width));
    }

    // The character index under a point (window coordinates).
    int HitTest(CPoint pt) {
        PangoLayout* l = Layout();
        const CPoint o = Origin();
        int x = pt.x - o.x;
        int y = pt.y - o.y;
        const CSize size = TextSize();
        // The clamp on y makes points above or below the text hit the first or last line; x is
        // kept no lower than -1, so points left of the text map to the start of their line.
        y = std::clamp(y, 0, std::max(0, size.cy - 1));
        x = std::max(x, -1);
        int byte = 0, trailing = 0;
        pango_layout_xy_to_index(l, x * PANGO_SCALE, y * PANGO_SCALE, &byte, &trailing);
        // trailing counts the characters to step past when the point lies on the right half of a
        // character.
        return std::clamp(IndexOfByte(byte) + trailing, 0, Length());
    }

    // Skips the spaces left of i, then one run of a single class. Example: "foo bar" from 7 gives
    // 4, and "foo  " from 5 gives 0. In password mode the start of the text is returned, so word
    // motion reveals nothing about the hidden text.
    int PrevWordStart(int i) const {
        if (password) {
            return 0;
        }
        while (i > 0 && ClassOf(text[i - 1]) == CharClass::Space) {
            --i;
        }
        if (i > 0) {
            const CharClass c = ClassOf(text[i - 1]);
            while (i > 0 && ClassOf(text[i - 1]) == c) {
                --i;
            }
        }
        return i;
    }
    // Skips the rest of the run at i, then the spaces after it. Example: "foo bar" from 0 gives 4.
    // In password mode it goes straight to the end.
    int NextWordStart(int i) const {
        const int n = Length();
        if (password) {
            return n;
        }
        if (i < n && ClassOf(text[i]) != CharClass::Space) {
            const CharClass c = ClassOf(text[i]);
            while (i < n && ClassOf(text[i]) == c) {
                ++i;
            }
        }
        while (i < n && ClassOf(text[i]) == CharClass::Space) {
            ++i;
        }
        return i;
    }
    // The run of characters of one class around index `i`.
    std::pair<int, int> WordAt(int i) const {
        const int n = Length();
        if (n == 0) {
            return {0, 0};
        }
        // Masked text is selected whole.
        if (password) {
            return {0, n};
        }
        int k = std::clamp(i, 0, n - 1);
        // Past the end of a word (its right edge, or the end of a line): that word.
        if (k > 0 && (i == n || ClassOf(text[k]) == CharClass::Break) &&
            ClassOf(text[k - 1]) != CharClass::Break) {
            // Example: in "ab" a hit at 2 gives k = 1 and the word (0,2); in "ab\ncd" a hit on the
            // break at 2 also selects "ab".
            k = i == n ? n - 1 : k - 1;
        }
        const CharClass c = ClassOf(text[k]);
        int s = k, e = k + 1;
        while (s > 0 && ClassOf(text[s - 1]) == c) {
            --s;
        }
        while (e < n && ClassOf(text[e]) == c) {
            ++e;
        }
        return {s, e};
    }

    // The start and end of the layout line holding the caret, and the line above or below.
    std::pair<int, int> LineOf(int index) {
        // Finds the layout line of the index and returns its first index and the index at its end
        // byte. When Pango has no such line, the whole text is returned.
        int line = 0, x = 0;
        pango_layout_index_to_line_x(Layout(), Byte(index), FALSE, &line, &x);
        PangoLayoutLine* l = pango_layout_get_line_readonly(layout, line);
        if (!l) {
            return {0, Length()};
        }
        return {IndexOfByte(l->start_index), IndexOfByte(l->start_index + l->length)};
    }
    // The index on the line `delta` lines away at the caret's x; -1 when there is no such line.
    int VerticalMove(int index, int delta) {
        int line = 0, x = 0;
        pango_layout_index_to_line_x(Layout(), Byte(index), FALSE, &line, &x);
        PangoLayoutLine* l = pango_layout_get_line_readonly(layout, line + delta);
        // Pango returns no line past the last one. Callers treat -1 as a move to the start or the
        // end of the text.
        if (!l || line + delta < 0) {
            return -1;
        }
        int byte = 0, trailing = 0;
        // The caret's x within its line is looked up on the target line, and the result is kept no
        // further than that line's end.
        pango_layout_line_x_to_index(l, x, &byte, &trailing);
        const int end = IndexOfByte(l->start_index + l->length);
        return std::min(IndexOfByte(byte) + trailing, end);
    }

    // What typing or pasting `in` may put in: valid code points, one line unless multi-line,
    // digits only in number-only mode.
    std::wstring Filter(const std::wstring& in) const {
        std::wstring out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            wchar_t ch = in[i];
            // A single line keeps only what comes before the first break. In multi-line mode CR LF
            // and a lone CR both become LF.
            if (ch == L'\r' || ch == L'\n') {
                if (!multiLine) {
                    break; // a single line keeps what comes before the first line break
                }
                if (ch == L'\r' && i + 1 < in.size() && in[i + 1] == L'\n') {
                    ++i;
                }
                ch = L'\n';
            } else if (!IsValidCodePoint(ch) || (ch < 0x20 && ch != L'\t') || (ch >= 0x7F && ch < 0xA0)) {
                continue;
            }
            // Number-only mode keeps digits and line breaks. Example: "12a\r\n3" gives "12\n3" in
            // multi-line mode and "12" on a single line.
            if (numberOnly && (ch < L'0' || ch > L'9') && ch != L'\n') {
                continue;
            }
            out += ch;
        }
        return out;
    }

    // Replaces the selection with `in` after filtering and the limit. Input that has nothing left
    // after that changes nothing (the selection stays). True when the text changed.
    bool Replace(const std::wstring& in) {
        std::wstring add = Filter(in);
        const int start = SelStart();
        const int selected = SelEnd() - start;
        if (limit > 0) {
            // The room left after the selection is removed. Example: limit 10, length 8, selection
            // 3 gives room 5.
            const int room = std::max(0, limit - (Length() - selected));
            if (static_cast<int>(add.size()) > room) {
                add.resize(static_cast<std::size_t>(room));
            }
        }
        // Input that filtering or the limit empties changes nothing, even with a selection. Only
        // an empty argument deletes the selection.
        if (!in.empty() && add.empty()) {
            return false;
        }
        if (add.empty() && selected == 0) {
            return false;
        }
        const std::wstring before = text;
        text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(selected), add);
        caret = anchor = start + static_cast<int>(add.size());
        caretShown = true;
        TextChanged();
        // Compared with the old text, so replacing a selection with the same characters returns
        // false although the caret moves.
        return text != before;
    }

    bool Erase(int from, int to) {
        // Out-of-range or reversed bounds are accepted; an empty range changes nothing and returns
        // false.
        from = std::clamp(from, 0, Length());
        to = std::clamp(to, 0, Length());
        if (from == to) {
            return false;
        }
        if (from > to) {
            std::swap(from, to);
        }
        text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        caret = anchor = from;
        caretShown = true;
        TextChanged();
        return true;
    }

    // With extend the anchor stays put, so the selection grows or shrinks (shift movement);
    // without it the selection collapses to the caret.
    void MoveCaret(int to, bool extend) {
        caret = std::clamp(to, 0, Length());
        if (!extend) {
            anchor = caret;
        }
        caretShown = true;
    }

    // The text as SetText takes it: filtered, cut to the limit.
    std::wstring Accept(const std::wstring& in) const {
        // The same filtering as typing, and the limit cuts the text to its first limit characters.
        std::wstring kept = Filter(in);
        if (limit > 0 && static_cast<int>(kept.size()) > limit) {
            kept.resize(static_cast<std::size_t>(limit));
        }
        return kept;
    }
};

EditField::EditField(MObject* parent, unsigned id, CRect rect, int visible)
    : MControl(parent, id, rect, visible), state_(std::make_unique<State>()) {
    state_->rect = rect;
    SetDblClk(1);
}

EditField::~EditField() {
    // The blink timer may still be set if the field is destroyed while open.
    if (PaintManager* manager = GetManager()) {
        manager->KillTimer(this);
    }
}

void EditField::SetText(const std::wstring& text) {
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        // SetText sends no kNotifyTextChanged: only Edited does.
        s.text = s.Accept(text);
        s.caret = s.anchor = s.Length();
        s.TextChanged();
        s.KeepCaretVisible();
    }
    // Called after the lock is released, because TellCaretSpot takes lock_ itself.
    TellCaretSpot();
    UpdateControl();
}

std::wstring EditField::GetText() const {
    std::lock_guard guard(lock_);
    return state_->text;
}

int EditField::GetTextLength() const {
    std::lock_guard guard(lock_);
    return state_->Length();
}

void EditField::SetSel(int start, int end) {
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        const int n = s.Length();
        s.anchor = std::clamp(start, 0, n);
        // A negative end selects up to the end of the text, so SetSel(0, -1) selects everything,
        // with the caret last.
        s.caret = end < 0 ? n : std::clamp(end, 0, n);
        s.caretShown = true;
        s.KeepCaretVisible();
    }
    TellCaretSpot();
    UpdateControl();
}

void EditField::GetSel(int& start, int& end) const {
    std::lock_guard guard(lock_);
    start = state_->SelStart();
    end = state_->SelEnd();
}

int EditField::GetCaretIndex() const {
    std::lock_guard guard(lock_);
    return state_->caret;
}

std::wstring EditField::GetSelText() const {
    std::lock_guard guard(lock_);
    const State& s = *state_;
    return s.text.substr(static_cast<std::size_t>(s.SelStart()),
                         static_cast<std::size_t>(s.SelEnd() - s.SelStart()));
}

bool EditField::ReplaceSel(const std::wstring& text) {
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        // Unlike typing and pasting, this ignores read-only mode and sends no text-changed
        // notification.
        changed = state_->Replace(text);
        state_->KeepCaretVisible();
    }
    TellCaretSpot();
    UpdateControl();
    return changed;
}

bool EditField::Copy() {
    std::wstring selected;
    {
        std::lock_guard guard(lock_);
        const State& s = *state_;
        // Nothing is copied in password mode, so the hidden text never reaches the clipboard.
        if (s.password || !s.HasSelection()) {
            return false;
        }
        selected = s.text.substr(static_cast<std::size_t>(s.SelStart()),
                                 static_cast<std::size_t>(s.SelEnd() - s.SelStart()));
    }
    return TextClipboard().SetText(selected);
}

bool EditField::Cut() {
    {
        std::lock_guard guard(lock_);
        // Checked under the lock, which is then released because Copy takes lock_ itself. The
        // erase below locks again.
        if (state_->readOnly || state_->password || !state_->HasSelection()) {
            return false;
        }
    }
    if (!Copy()) {
        return false;
    }
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        changed = state_->Erase(state_->SelStart(), state_->SelEnd());
        state_->KeepCaretVisible();
    }
    Edited(changed);
    return changed;
}

bool EditField::Paste() {
    if (IsReadOnly()) {
        return false;
    }
    std::wstring text;
    // An empty or unreadable clipboard leaves the field unchanged.
    if (!TextClipboard().GetText(text) || text.empty()) {
        return false;
    }
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        changed = state_->Replace(text);
        state_->KeepCaretVisible();
    }
    Edited(changed);
    return changed;
}

void EditField::SetLimitText(int characters) {
    std::lock_guard guard(lock_);
    state_->limit = characters;
}

int EditField::GetLimitText() const {
    std::lock_guard guard(lock_);
    return state_->limit;
}

void EditField::SetNumberOnly(int on) {
    std::lock_guard guard(lock_);
    state_->numberOnly = on != 0;
}

void EditField::SetPassword(int on, wchar_t mask) {
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        s.password = on != 0;
        // A zero mask, an invalid code point or a control character falls back to
        // kDefaultPasswordChar.
        s.mask = mask && IsValidCodePoint(mask) && mask >= 0x20 ? mask : kDefaultPasswordChar;
        s.TextChanged();
        s.KeepCaretVisible();
    }
    UpdateControl();
}

bool EditField::IsPassword() const {
    std::lock_guard guard(lock_);
    return state_->password;
}

void EditField::SetReadOnly(int on) {
    std::lock_guard guard(lock_);
    state_->readOnly = on != 0;
}

bool EditField::IsReadOnly() const {
    std::lock_guard guard(lock_);
    return state_->readOnly;
}

void EditField::SetMultiLine(int on) {
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        s.multiLine = on != 0;
        // Scroll is reset because a single line scrolls only horizontally and wrapped text only
        // vertically.
        s.scrollX = s.scrollY = 0;
        s.LookChanged();
        s.KeepCaretVisible();
    }
    UpdateControl();
}

void EditField::SetCharInput(int on) {
    std::lock_guard guard(lock_);
    state_->charInput = on != 0;
}

void EditField::SetTextAlignment(unsigned h) {
    {
        std::lock_guard guard(lock_);
        state_->align = h;
        state_->LookChanged();
        state_->KeepCaretVisible();
    }
    UpdateControl();
}

void EditField::SetFont(const TextStyle& style) {
    {
        std::lock_guard guard(lock_);
        state_->font = style;
        state_->LookChanged();
        state_->KeepCaretVisible();
    }
    UpdateControl();
}

void EditField::SetColors(ARGB text, ARGB background) {
    {
        std::lock_guard guard(lock_);
        state_->textColor = text;
        state_->backColor = background;
    }
    UpdateControl();
}

void EditField::SetMargins(int left, int right) {
    {
        std::lock_guard guard(lock_);
        state_->marginLeft = std::max(0, left);
        state_->marginRight = std::max(0, right);
        state_->LookChanged();
        state_->KeepCaretVisible();
    }
    UpdateControl();
}

CPoint EditField::GetScrollPos() const {
    std::lock_guard guard(lock_);
    return {state_->scrollX, state_->scrollY};
}

CRect EditField::GetCaretRect() const {
    std::lock_guard guard(lock_);
    return state_->CaretRect();
}

int EditField::CharFromPos(CPoint pt) const {
    std::lock_guard guard(lock_);
    return state_->HitTest(pt);
}

void EditField::Open() {
    bool opened = false;
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        // Only the first Open resets the session: openedWith, the escape flag, and the caret at
        // the end. Repeated calls only show and refresh.
        if (!s.open) {
            s.open = true;
            opened = true;
            s.escaped = false;
            s.dragging = false;
            s.openedWith = s.text;
            s.caret = s.anchor = s.Length();
            s.caretShown = true;
            s.KeepCaretVisible();
        }
    }
    SetVisible(1);
    PaintManager* manager = GetManager();
    if (manager && manager->GetTextInput() != this) {
        manager->SetTextInput(this);
        // The window layer was told the field's left edge; the caret may stand elsewhere.
        const CRect r = GetRect();
        const CPoint offset = ScrollOffsetAbove(this);
        std::lock_guard guard(lock_);
        state_->spot = CRect(r.left - offset.x, r.top - offset.y, r.left - offset.x + 1, r.bottom - offset.y);
    }
    if (manager && opened) {
        // The blink timer starts only when this call opened the field.
        manager->SetTimer(this, kBlinkKey, kBlinkMs);
    }
    TellCaretSpot();
    UpdateControl();
}

void EditField::Close() {
    PaintManager* manager = GetManager();
    if (manager && manager->GetTextInput() == this) {
        manager->SetTextInput(nullptr); // ends through OnTextInputEnd
    } else if (IsOpen()) {
        // When the field is open but not the manager's text input, it ends directly.
        OnTextInputEnd();
    }
}

bool EditField::IsOpen() const {
    std::lock_guard guard(lock_);
    return state_->open;
}

bool EditField::IsCaretShown() const {
    std::lock_guard guard(lock_);
    return state_->open && state_->caretShown;
}

void EditField::OnTextInputEnd() {
    bool escaped = false;
    {
        std::lock_guard guard(lock_);
        // Ending twice does nothing, so this can follow Close and the manager's own call safely.
        if (!state_->open) {
            return;
        }
        state_->open = false;
        state_->dragging = false;
        escaped = state_->escaped;
    }
    if (PaintManager* manager = GetManager()) {
        manager->KillTimer(this, kBlinkKey);
    }
    SetVisible(0);
    // wParam 1 tells the parent that Escape restored the text that was there at Open.
    SendMessageW(kNotifyEditEnded, escaped ? 1 : 0, 0);
}

int EditField::OnControlTimer() {
    {
        std::lock_guard guard(lock_);
        if (!state_->open) {
            return 0;
        }
        // Each tick flips the caret; a closed field returns 0 and does not repaint.
        state_->caretShown = !state_->caretShown;
    }
    UpdateControl();
    return 1;
}

void EditField::DrawControl(HDC& hdc, CRect) {
    cairo_t* cr = hdc;
    std::lock_guard guard(lock_);
    State& s = *state_;
    const CRect r = s.rect;
    if (r.IsRectEmpty()) {
        return;
    }
    cairo_save(cr);
    PathRect(cr, r);
    cairo_clip(cr);
    // A fully transparent background is not painted.
    if (s.backColor.Alpha() != 0) {
        SetSourceARGB(cr, s.backColor);
        PathRect(cr, r);
        cairo_fill(cr);
    }
    const CRect view = s.View();
    PathRect(cr, view);
    // The second clip keeps the text inside the margins. The first one bounded the background.
    cairo_clip(cr);
    PangoLayout* layout = s.Layout();
    const CPoint o = s.Origin();
    // The selection is highlighted only while the field is open.
    if (s.open && s.HasSelection()) {
        const int from = s.Byte(s.SelStart());
        const int to = s.Byte(s.SelEnd());
        SetSourceARGB(cr, kSelectionColor);
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            // The selection's byte range is intersected with each line, and Pango gives one x
            // range or more for each part.
            const int start = std::max(from, line->start_index);
            const int end = std::min(to, line->start_index + line->length);
            if (start < end) {
                int top = 0, bottom = 0;
                pango_layout_iter_get_line_yrange(it, &top, &bottom);
                int* ranges = nullptr;
                int count = 0;
                pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
                for (int i = 0; i < count; ++i) {
                    // The ranges are in Pango units relative to the layout, so they are scaled to
                    // pixels and shifted by the origin.
                    const double x0 = o.x + ranges[2 * i] / double(PANGO_SCALE);
                    const double x1 = o.x + ranges[2 * i + 1] / double(PANGO_SCALE);
                    cairo_rectangle(cr, x0, o.y + top / double(PANGO_SCALE), x1 - x0,
                                    (bottom - top) / double(PANGO_SCALE));
                }
                g_free(ranges);
            }
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        // One fill paints every selection rectangle collected above.
        cairo_fill(cr);
    }
    SetSourceARGB(cr, s.textColor);
    cairo_move_to(cr, o.x, o.y);
    pango_cairo_show_layout(cr, layout);
    if (s.open && s.caretShown) {
        const CRect c = s.CaretRect();
        PathRect(cr, c);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void EditField::Edited(bool changed) {
    TellCaretSpot();
    UpdateControl();
    // Only a real change notifies the parent; a rejected edit still refreshes the caret spot and
    // the paint.
    if (changed) {
        SendMessageW(kNotifyTextChanged);
    }
}

void EditField::TellCaretSpot() {
    PaintManager* manager = GetManager();
    WindowSystem* system = WindowSystem::Current();
    const HWND hwnd = manager ? manager->GetPaintWnd() : 0;
    // Acts only when the window exists and this field is the manager's text input.
    if (!hwnd || !system || manager->GetTextInput() != this) {
        return;
    }
    const CPoint offset = ScrollOffsetAbove(this);
    CRect spot;
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        const CRect c = s.CaretRect();
        // On a single line the spot spans the field's height. Its left edge is clamped inside the
        // field and it is one pixel wide, then moved out of the ancestors' scroll.
        spot = s.multiLine ? c : CRect(c.left, s.rect.top, c.right, s.rect.bottom);
        spot.left = std::clamp(spot.left, s.rect.left, std::max(s.rect.left, s.rect.right - 1));
        spot.right = spot.left + 1;
        spot.OffsetRect(-offset.x, -offset.y);
        // An unchanged spot is not sent again; Open sets a different one so that the first call
        // always reports.
        if (spot == s.spot) {
            return;
        }
        s.spot = spot;
    }
    system->SetTextInputSpot(hwnd, spot);
}

int EditField::OnControlKeyDown(unsigned vk, unsigned, unsigned modifiers) {
    if (!IsOpen()) {
        return 0;
    }
    // Control counts when bit 1 of modifiers is set or the key is down. Alt alone or with Control
    // leaves the key unhandled.
    const bool ctrl = (modifiers & 1) != 0 || vellum::IsKeyDown(VK_CONTROL);
    const bool alt = modifiers == kModAlt || modifiers == (kModAlt | kModCtrl);
    const bool shift = modifiers == kModShift || vellum::IsKeyDown(VK_SHIFT);
    if (alt) {
        return 0;
    }
    switch (vk) {
    case VK_RETURN: {
        bool multi = false, readOnly = false;
        {
            std::lock_guard guard(lock_);
            multi = state_->multiLine;
            readOnly = state_->readOnly;
        }
        // In multi-line mode Enter inserts a line break, and is swallowed in read-only mode.
        // Ctrl+Enter, or Enter on a single line, ends editing.
        if (multi && !ctrl) {
            if (!readOnly) {
                bool changed = false;
                {
                    std::lock_guard guard(lock_);
                    changed = state_->Replace(L"\n");
                    state_->KeepCaretVisible();
                }
                Edited(changed);
            }
            return 1;
        }
        Close();
        return 1;
    }
    case VK_ESCAPE: {
        std::lock_guard guard(lock_);
        State& s = *state_;
        // Escape restores the text from Open and marks the end as escaped, and Close then reports
        // that.
        s.text = s.openedWith;
        s.caret = s.anchor = s.Length();
        s.escaped = true;
        s.TextChanged();
        s.KeepCaretVisible();
    }
        UpdateControl();
        Close();
        return 1;
    case VK_BACK:
    case VK_DELETE: {
        // Shift+Delete cuts.
        if (vk == VK_DELETE && shift && !ctrl) {
            Cut();
            return 1;
        }
        bool changed = false;
        {
            std::lock_guard guard(lock_);
            State& s = *state_;
            if (!s.readOnly) {
                if (s.HasSelection()) {
                    changed = s.Erase(s.SelStart(), s.SelEnd());
                } else if (vk == VK_BACK) {
                    // Ctrl+Backspace erases back to the previous word start. At index 0 the range
                    // is empty, so nothing changes.
                    changed = s.Erase(ctrl ? s.PrevWordStart(s.caret) : s.caret - 1, s.caret);
                } else {
                    changed = s.Erase(s.caret, ctrl ? s.NextWordStart(s.caret) : s.caret + 1);
                }
                s.KeepCaretVisible();
            }
        }
        Edited(changed);
        return 1;
    }
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes; both are consumed with any modifiers.
        if (ctrl && !shift) {
            Copy();
        } else if (shift && !ctrl) {
            Paste();
        }
        return 1;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_DOWN: {
        {
            std::lock_guard guard(lock_);
            State& s = *state_;
            // A single line leaves Up and Down unhandled, with the lock released by the return.
            if ((vk == VK_UP || vk == VK_DOWN) && !s.multiLine) {
                return 0;
            }
            int to = s.caret;
            switch (vk) {
            case VK_LEFT:
                // Left or Right on a selection, without modifiers, collapses it to its near edge
                // instead of moving.
                to = s.HasSelection() && !shift && !ctrl ? s.SelStart()
                     : ctrl                              ? s.PrevWordStart(s.caret)
                                                         : s.caret - 1;
                break;
            case VK_RIGHT:
                to = s.HasSelection() && !shift && !ctrl ? s.SelEnd()
                     : ctrl                              ? s.NextWordStart(s.caret)
                                                         : s.caret + 1;
                break;
            case VK_HOME:
                // Home and End go to the whole text's ends on a single line or with Ctrl, and to
                // the layout line's ends otherwise.
                to = ctrl || !s.multiLine ? 0 : s.LineOf(s.caret).first;
                break;
            case VK_END:
                to = ctrl || !s.multiLine ? s.Length() : s.LineOf(s.caret).second;
                break;
            default: {
                const int moved = s.VerticalMove(s.caret, vk == VK_UP ? -1 : 1);
                // Up on the first line goes to the start of the text, and Down on the last line to
                // its end.
                to = moved >= 0 ? moved : (vk == VK_UP ? 0 : s.Length());
                break;
            }
            }
            // Shift extends the selection for every movement key.
            s.MoveCaret(to, shift);
            s.KeepCaretVisible();
        }
        TellCaretSpot();
        UpdateControl();
        return 1;
    }
    default:
        break;
    }
    if (ctrl) {
        switch (vk) {
        case 'A':
            SelectAll();
            return 1;
        case 'C':
            Copy();
            return 1;
        case 'X':
            Cut();
            return 1;
        case 'V':
            Paste();
            return 1;
        default:
            // Other Ctrl combinations are left to the parent.
            return 0;
        }
    }
    // Keys that type a character are the field's: the character follows as WM_CHAR.
    const bool typing = vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
                        (vk >= 0x60 && vk <= 0x6F) || (vk >= 0xBA && vk <= 0xE2);
    // Keys in the listed ranges are claimed so that nothing else acts on them before their
    // character comes.
    return typing ? 1 : 0;
}

int EditField::OnControlChar(wchar_t ch) {
    // Control characters and DEL are refused; Enter, Backspace and Escape act through
    // OnControlKeyDown.
    if (!IsOpen() || ch < 0x20 || ch == 0x7F) {
        return 0;
    }
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        if (s.readOnly || !s.charInput) {
            // In read-only mode, or with character input off, the character is swallowed without
            // changing the text.
            return 1;
        }
        changed = s.Replace(std::wstring(1, ch));
        s.KeepCaretVisible();
    }
    Edited(changed);
    return 1;
}

int EditField::OnControlLButtonDown(unsigned keys, CPoint pt) {
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        if (!s.open) {
            return 0;
        }
        const bool shift = (keys & MK_SHIFT) != 0 || vellum::IsKeyDown(VK_SHIFT);
        // A press places the caret at the hit character (Shift extends) and starts a drag
        // selection.
        s.MoveCaret(s.HitTest(pt), shift);
        s.dragging = true;
        s.KeepCaretVisible();
    }
    TellCaretSpot();
    UpdateControl();
    return 1;
}

int EditField::OnControlLButtonUp(unsigned, CPoint) {
    std::lock_guard guard(lock_);
    const bool was = state_->dragging;
    state_->dragging = false;
    // The release is claimed when it ends a drag or the field is open.
    return was || state_->open ? 1 : 0;
}

int EditField::OnControlLButtonDblClk(unsigned, CPoint pt) {
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        if (!s.open) {
            return 0;
        }
        // A double click selects the run of one class at the hit, with the anchor at its start and
        // the caret at its end.
        const auto [from, to] = s.WordAt(s.HitTest(pt));
        s.anchor = from;
        s.MoveCaret(to, true);
        s.dragging = false;
        s.KeepCaretVisible();
    }
    TellCaretSpot();
    UpdateControl();
    return 1;
}

int EditField::OnControlMouseMove(unsigned, CPoint pt) {
    {
        std::lock_guard guard(lock_);
        State& s = *state_;
        if (!s.open || !s.dragging) {
            // Without a drag, moves inside the open field are claimed but change nothing.
            return s.open && s.rect.PtInRect(pt) ? 1 : 0;
        }
        const int to = s.HitTest(pt);
        // Moves within the same character skip the caret spot update and the repaint.
        if (to == s.caret) {
            return 1;
        }
        s.MoveCaret(to, true);
        s.KeepCaretVisible();
    }
    TellCaretSpot();
    UpdateControl();
    return 1;
}

void EditField::SetControlEnabled(int enabled) {
    MControl::SetControlEnabled(enabled);
    // Disabling the field ends editing.
    if (!enabled) {
        Close();
    }
}

void EditField::SetControlVisible(int visible) {
    MControl::SetControlVisible(visible);
    // Hiding the field ends editing; the hide inside OnTextInputEnd lands here while it is already
    // closed.
    if (!visible) {
        Close();
    }
}

void EditField::SetControlRect(CRect rect) {
    MControl::SetControlRect(rect);
    std::lock_guard guard(lock_);
    state_->rect = rect;
    // Wrapped text depends on the view width, so only multi-line mode rebuilds the layout.
    if (state_->multiLine) {
        state_->LookChanged();
    }
    state_->KeepCaretVisible();
}

} // namespace vellum
