#pragma once

// The text box that takes typing: what MEdit shows over its text while the user types, and what the
// lists open over a row to rename it or to change a delay. It keeps its own text, caret and
// selection, draws itself with Pango over its background colour, and becomes the window's text input
// (PaintManager::SetTextInput) while it is open, so key presses and typed characters (input methods
// included) reach it first.
//
// Notifications to the parent (MObject::OnBaseMessage, id = the field's id, lParam 0):
//   kNotifyTextChanged (26)  the text changed by typing, deleting, cutting or pasting (not by SetText);
//   kNotifyEditEnded   (29)  the field stopped being the text input: Enter, Esc, a press outside, the
//                            window losing activation, the focus moving on, or Close(). wParam is 1
//                            when it ended with Esc (the text is back to what it was when it opened).
//
// Keys: arrows, Home/End (Ctrl: whole text), Shift extends the selection, Ctrl+Left/Right by words,
// Backspace/Delete (Ctrl: a word), Ctrl+A, Ctrl+C/X/V and Shift+Delete/Ctrl+Insert/Shift+Insert
// through TextClipboard(), Enter ends (multi-line: a new line, Ctrl+Enter ends), Esc ends and restores.
// Mouse: a press places the caret, Shift+press and dragging select, a double click selects a word.
//
// The field draws its caret itself, in the text colour and clipped to the field, and blinks it on a
// control timer that runs only while the field is open. Each caret move is told to the window layer
// (WindowSystem::SetTextInputSpot) so that an input method shows its candidates beside it. One-line
// text scrolls sideways and multi-line text up and down to keep the caret in view.
//
// Positions and lengths count characters (code points), never bytes.

#include "ui/framework/Colors.h"
#include "ui/framework/MControl.h"
#include "ui/framework/TextStyle.h"

#include <memory>
#include <mutex>
#include <string>

namespace vellum {

class EditField : public MControl {
public:
    static constexpr int kDefaultLimit = 120;
    static constexpr wchar_t kDefaultPasswordChar = L'\u25CF';

    EditField(MObject* parent, unsigned id, CRect rect, int visible = 1);
    ~EditField() override;

    const wchar_t* GetClassNameW() const override { return L"EditField"; }

    // Content. SetText cuts the text to the limit (and to digits in number-only mode), puts the caret
    // at its end and sends nothing.
    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    int GetTextLength() const;

    // Selection: [start, end) in characters, end -1 = to the end; the caret is at `end`.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    void SelectAll() { SetSel(0, -1); }
    int GetCaretIndex() const;
    std::wstring GetSelText() const;
    // Replaces the selection with `text` as typing would (filtered, cut to the limit; input with
    // nothing left after that changes nothing); false when nothing changed. Sends nothing.
    bool ReplaceSel(const std::wstring& text);
    // Through TextClipboard(). Copy and Cut need a selection and do nothing in password mode; Cut and
    // Paste do nothing when read-only. Cut and Paste send kNotifyTextChanged. False when nothing happened.
    bool Copy();
    bool Cut();
    bool Paste();

    // Behaviour.
    void SetLimitText(int characters); // <= 0: no limit; the present text is left as it is
    int GetLimitText() const;
    void SetNumberOnly(int on);                                    // only the digits 0-9 are accepted
    void SetPassword(int on, wchar_t mask = kDefaultPasswordChar); // shown masked, never copied
    bool IsPassword() const;
    void SetReadOnly(int on); // caret, selection and copy still work
    bool IsReadOnly() const;
    void SetMultiLine(int on);         // Enter breaks lines, text wraps and scrolls vertically
    void SetCharInput(int on);         // 0 drops typed characters (editing keys still work)
    void SetTextAlignment(unsigned h); // kAlignLeft, kAlignCenter, kAlignRight
    void SetFont(const TextStyle& style);
    void SetColors(ARGB text, ARGB background); // background 0: transparent
    // Pixels kept free inside the rect on the left and right.
    void SetMargins(int left, int right);

    // Opening and closing: Open makes the field visible and the window's text input, with the caret
    // after the last character; Close ends it (notification 29 with wParam 0) and hides it.
    void Open();
    void Close();
    bool IsOpen() const;
    // The caret blinks while the field is open: true in the shown half of a blink.
    bool IsCaretShown() const;

    // Where things are (window coordinates, as the field's rect): the caret, the character index
    // nearest a point, and how far the text is scrolled (x for one line, y for multi-line).
    CRect GetCaretRect() const;
    int CharFromPos(CPoint pt) const;
    CPoint GetScrollPos() const;

    // MControl
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int OnControlChar(wchar_t ch) override;
    void OnTextInputEnd() override;
    int OnControlTimer() override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlLButtonDblClk(unsigned keys, CPoint pt) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    void SetControlRect(CRect rect) override;
    // Disabling or hiding an open field closes it.
    void SetControlEnabled(int enabled) override;
    void SetControlVisible(int visible) override;

private:
    // After a change by the user: repaint, tell the input method, notify when the text changed.
    void Edited(bool changed);
    // Tells the window layer where the caret is, when the field is the text input and it moved.
    void TellCaretSpot();

    struct State;
    mutable std::mutex lock_;
    std::unique_ptr<State> state_;
};

} // namespace vellum
