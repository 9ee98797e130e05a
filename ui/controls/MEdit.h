#pragma once

// A one-line (or multi-line) text box. Closed, it draws its title over its state strip (normal,
// hover, editing, disabled, each slice drawn as a frame of the frame size), or its tip text in grey
// while the title is empty; a long title ends with an ellipsis. While the user types, an EditField
// child stands over the text rect; every change of its text becomes the title.
//
// Notifications to the owner (id = this control's id):
//   kNotifyPress (1)          pressed inside (not on the button part); Space sends 1 then 2
//   kNotifyClick (2)          released inside after the press that opened the editor
//   kNotifyEditButton (9)     pressed on the button part (the editor closes first)
//   kNotifyTextChanged (26)   the title changed while editing (typing, deleting, pasting, Esc)
//   kNotifyEditEnded (29)     the editor closed, changed or not (wParam 0, lParam 0)
//   kNotifyEditStarted (30)   the editor opened
//   kNotifyEditButtonUp (31)  released on the button part
//
// Gaining the window focus opens the editor, losing it closes it. GetEditText and GetTitle close an
// open editor first; SetEditText and SetTitle also update an open one.

#include "ui/framework/MControlFont.h"

#include <atomic>
#include <mutex>
#include <string>

namespace vellum {

class EditField;

class MEdit : public MControlFont {
public:
    enum State : int { kNormal = 0, kHover = 1, kEditing = 2, kDisabled = 3 };
    enum ButtonState : int { kButtonNormal = 0, kButtonHover = 1, kButtonPressed = 2 };
    static constexpr int kDefaultLimit = 120;
    static constexpr COLORREF kDefaultEditBack = COLORREF(0x00351806);
    static constexpr ARGB kTipColor = ARGB(0xFF808080);
    static constexpr int kDefaultFontSize = 14;
    static constexpr int kDefaultFrameSize = 4;
    static constexpr int kTextInset = 6;
    static constexpr int kButtonRightGap = 9;
    // The id the editor child reports with.
    static constexpr unsigned kEditorId = 0xED17;

    MEdit(MObject* parent, unsigned id, CRect rect, const wchar_t* tip = L"", int visible = 1,
          int enabled = 1);
    ~MEdit() override;

    // The editor.
    void ShowEdit();
    void HideEdit();
    bool IsEditing() const;
    // The open editor; null while closed.
    EditField* GetEditField() const;

    // The edited text (the title).
    std::wstring GetEditText();
    void SetEditText(const wchar_t* text);
    // Hides MControlFont's: closes an open editor first.
    std::wstring GetTitle();

    // Behaviour, applied to an open editor at once.
    void EnableCharMessage(int on);
    void SetReadOnly(int on);
    int GetReadOnly() const { return readOnly_; }
    void SetNumberOnly(int on);
    void EnablePassWord(int on);
    void SetPassWordChar(wchar_t ch);
    void EnableMultLine(int on);
    void SetLimitText(int characters);
    int GetLimitText() const { return limit_; }
    // The editor's background; COLORREF(0xFFFFFFFF) (-1) leaves the picture beneath showing through.
    void SetEditBKColor(COLORREF color);
    void SetTipInfo(const wchar_t* tip);
    std::wstring GetTipInfo() const;
    // Where the text goes (window coordinates); an empty rect goes back to the computed one.
    void SetTextRect(CRect rect);
    CRect GetTextRect() const;
    // Where the editor stands: the text rect, or when none was set the control inset by 6 on the left
    // and right (left of the button part), one line high and centred (multi-line: inset by 6 all round).
    CRect GetEditRect() const;
    void SetFrameSize(int size);

    // The button part: a strip from the skin folder (0 normal, 1 hover, 2 pressed), 9 pixels from the
    // right edge, centred vertically. 1, or 0 when there is no window yet or it cannot be loaded.
    int SetIconImage(const wchar_t* file, int count);
    CRect GetButtonRect() const;
    int GetButtonState() const { return buttonState_; }
    int GetState() const { return state_; }

    // MControlFont
    void SetControlTitle(const wchar_t* title) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnCheckMouseResponse(unsigned keys, CPoint pt) override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int SetControlFocus(int focus) override;
    void SetControlEnabled(int enabled) override;
    void SetControlVisible(int visible) override;
    void SetControlRect(CRect rect) override;
    long OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    long OnControlUpdate(CRect rect, int redraw, MControl* control) override;

private:
    void SetState(int state);
    void SetButtonState(int state);
    // Gives the editor the control's look and behaviour.
    void ConfigureEditor();
    void OnEditorChanged();
    void OnEditorEnded();
    void RenderState(cairo_t* cache, const CRect& slot, int state);
    bool FocusIsHere() const;

    EditField* Editor() const { return editor_.load(); }

    std::atomic<EditField*> editor_ = nullptr; // a child, owned by the control list
    std::atomic<int> state_ = kNormal;
    std::atomic<int> buttonState_ = kButtonNormal;
    std::atomic<int> limit_ = kDefaultLimit;
    std::atomic<int> charInput_ = 1;
    std::atomic<int> readOnly_ = 0;
    std::atomic<int> numberOnly_ = 0;
    std::atomic<int> password_ = 0;
    std::atomic<wchar_t> passwordChar_;
    std::atomic<int> multiLine_ = 0;
    std::atomic<int> frameSize_ = kDefaultFrameSize;
    std::atomic<COLORREF> editBack_ = kDefaultEditBack;
    mutable std::mutex lock_;
    std::wstring tip_;
    CRect textRect_;
    Image* button_ = nullptr;
    int buttonCount_ = 0;
    CSize buttonSize_;
    // The press that opened the editor (or any press inside) waits for its release.
    bool pressed_ = false;
    bool buttonPressed_ = false;
    // The window is about to route a left press here: the focus it brings leaves opening to the press.
    std::atomic<bool> pressComing_ = false;
    std::atomic<std::uint64_t> pressSeenAt_ = 0;
};

} // namespace vellum
