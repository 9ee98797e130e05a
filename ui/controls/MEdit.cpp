/*
 * Implements a text box that draws its title over a four-state strip and, for typing, opens an
 * EditField child over the text area. Focus or a press reaches ShowEdit, which creates the child
 * once, gives it the control's settings and title, and opens it. The child reports back under
 * kEditorId through OnBaseMessage: each text change becomes the title, and its closing restores
 * the hover or normal state and notifies the owner. Setters store into atomics and pass the value
 * to an open editor at once. lock_ guards the tip, the text rect and the button strip.
 * OnCheckMouseResponse must run before the focus arrives so that a press opens the editor only
 * once.
 */
#include "ui/controls/MEdit.h"

#include "ui/controls/ControlPalette.h"
#include "ui/controls/EditField.h"
#include "ui/framework/Clock.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/Image.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/TextLayouts.h"

#include <algorithm>

namespace vellum {

namespace {

// A press is routed within this time of the window seeing it over the control.
constexpr std::uint64_t kPressWindowMs = 100;

// The line height of a style, in pixels.
int LineHeight(const TextStyle& style) {
    // Measures a sample string's layout, so GetEditRect can make the one-line editor tall enough
    // that glyphs are not cut.
    int w = 0, h = 0;
    pango_layout_get_pixel_size(TextLayouts::Get(style, L"Ag中"), &w, &h);
    return h;
}

// A face for edits without a state strip: the raised surface, the accent ring while editing.
void FlatEditFace(cairo_t* cr, const CRect& r, int state) {
    // Both arrays are indexed by state: normal, hover, editing, disabled. The clamp keeps any
    // other value inside them.
    const ARGB borders[4] = {palette::kBorder, palette::kAccent, palette::kAccent, palette::kBorder};
    const ARGB faces[4] = {palette::kRaised, palette::kRaisedHover, palette::kRaised, palette::kRaised};
    state = std::clamp(state, 0, 3);
    // The stroke is centred on the path, so the rectangle is inset by half its width to keep the
    // 2-pixel editing ring inside r.
    const float width = state == MEdit::kEditing ? 2.0f : 1.0f;
    cairo_save(cr);
    if (state == MEdit::kDisabled) {
        // A disabled face is drawn into a group and then painted at 40% alpha, so the border and
        // the fill dim together.
        cairo_push_group(cr);
    }
    MRender::DrawRoundRectange(cr, r.left + width / 2, r.top + width / 2, r.Width() - width,
                               r.Height() - width, 6, borders[state], width, true, faces[state]);
    if (state == MEdit::kDisabled) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.4);
    }
    cairo_restore(cr);
}

} // namespace

// A control created disabled starts in kDisabled, and a null tip becomes an empty one.
MEdit::MEdit(MObject* parent, unsigned id, CRect rect, const wchar_t* tip, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1), state_(enabled ? kNormal : kDisabled),
      passwordChar_(EditField::kDefaultPasswordChar), tip_(tip ? tip : L"") {
    SetTabStop(1);
    SetFontWidth(kDefaultFontSize);
}

MEdit::~MEdit() = default;

// ---- the editor ----

bool MEdit::IsEditing() const {
    // editor_ stays null until the first ShowEdit. After that the child is kept while closed, so
    // only IsOpen tells whether editing is under way.
    return editor_ && Editor()->IsOpen();
}

EditField* MEdit::GetEditField() const {
    return IsEditing() ? Editor() : nullptr;
}

CRect MEdit::GetTextRect() const {
    {
        std::lock_guard guard(lock_);
        if (!textRect_.IsRectEmpty()) {
            return textRect_;
        }
    }
    // With no explicit rect, the control is inset by kTextInset on both sides and ends kTextInset
    // left of the button. For example, a rect of 0..200 with the button at 170 gives 6..164. The
    // max keeps right from falling below left.
    const CRect r = GetRect();
    int right = r.right - kTextInset;
    if (const CRect button = GetButtonRect(); !button.IsRectEmpty()) {
        right = std::min(right, button.left - kTextInset);
    }
    return CRect(r.left + kTextInset, r.top, std::max(r.left + kTextInset, right), r.bottom);
}

CRect MEdit::GetEditRect() const {
    CRect text;
    {
        // Only the copy is taken under the lock, because GetTextRect takes lock_ itself and
        // std::mutex is not recursive.
        std::lock_guard guard(lock_);
        text = textRect_;
    }
    if (!text.IsRectEmpty()) {
        return text;
    }
    text = GetTextRect();
    if (multiLine_) {
        text.top += kTextInset;
        text.bottom = std::max(text.top, text.bottom - kTextInset);
        return text;
    }
    // One line of the font: its size + 2, or the line's height where glyphs would be cut.
    const int height = std::min(text.Height(), std::max(GetFontWidth() + 2, LineHeight(GetTextStyle())));
    text.top += (text.Height() - height) / 2;
    text.bottom = text.top + height;
    return text;
}

// Runs on every open, so settings changed while the editor was closed still reach it. The margins
// are 0 because the edit rect is already inset.
void MEdit::ConfigureEditor() {
    EditField* e = editor_;
    e->SetRect(GetEditRect());
    e->SetFont(GetTextStyle());
    e->SetLimitText(limit_);
    e->SetPassword(password_, passwordChar_);
    e->SetMargins(0, 0);
    e->SetEnabled(IsEnabled());
    e->SetReadOnly(readOnly_);
    e->SetNumberOnly(numberOnly_);
    e->SetMultiLine(multiLine_);
    e->SetCharInput(charInput_);
    unsigned h = kAlignLeft, v = kVAlignCenter;
    GetAlignment(h, v);
    e->SetTextAlignment(h);
    const COLORREF back = editBack_;
    e->SetColors(GetTextColor(), back == COLORREF(0xFFFFFFFF) ? ARGB(0) : ColorRefToARGB(back));
}

void MEdit::ShowEdit() {
    // A read-only or disabled control, or one with no window manager, never opens.
    if (readOnly_ || !IsEnabled() || !GetManager()) {
        return;
    }
    if (!FocusIsHere()) {
        // Gaining the focus opens the editor (SetControlFocus) unless it is open already.
        GetManager()->SetFocusControl(this);
        if (IsEditing()) {
            return;
        }
    }
    if (IsEditing()) {
        return;
    }
    if (!editor_) {
        // The child is created once and reused on later opens.
        editor_ = CreateControl<EditField>(kEditorId, GetEditRect(), 0);
    }
    ConfigureEditor();
    Editor()->SetText(GetControlTitle());
    Editor()->Open();
    focused_ = 1;
    SetState(kEditing);
    SendMessageW(kNotifyEditStarted);
}

void MEdit::HideEdit() {
    if (IsEditing()) {
        Editor()->Close(); // ends through OnEditorEnded
    }
}

void MEdit::OnEditorChanged() {
    const std::wstring text = Editor()->GetText();
    // An unchanged text sends no kNotifyTextChanged. The base setter is called so the override
    // does not push the text back into the editor.
    if (text == GetControlTitle()) {
        return;
    }
    // The title's picture lies under the editor: it is drawn again when the editor closes.
    MControlFont::SetControlTitle(text.c_str());
    SendMessageW(kNotifyTextChanged);
}

void MEdit::OnEditorEnded() {
    // Esc puts back the text the editor opened with.
    OnEditorChanged();
    // If the pointer is still over the control when editing ends, it shows hover at once.
    const bool inside = GetRect().PtInRect(LastMousePoint());
    SetState(!IsEnabled() ? kDisabled : inside ? kHover : kNormal);
    UpdateControl(1, 0);
    SendMessageW(kNotifyEditEnded, 0, 0);
}

long MEdit::OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    // The editor's own notifications stop here and return 0. The owner instead gets the matching
    // notifications sent under this control's id.
    if (editor_ && id == kEditorId) {
        if (code == kNotifyTextChanged) {
            OnEditorChanged();
        } else if (code == kNotifyEditEnded) {
            OnEditorEnded();
        }
        return 0;
    }
    return MControlFont::OnBaseMessage(id, code, wParam, lParam);
}

long MEdit::OnControlUpdate(CRect rect, int redraw, MControl* control) {
    // Requests from the child clear its update flag when redraw is set, and go to the parent
    // without redraw and under this control. Nothing is forwarded while the control is hidden.
    if (control && redraw) {
        control->SetUpdate(0, 0);
    }
    if (MObject* parent = GetParantObject(); parent && IsVisible()) {
        return parent->OnControlUpdate(rect, 0, this);
    }
    return 0;
}

bool MEdit::FocusIsHere() const {
    PaintManager* manager = GetManager();
    if (!manager) {
        return false;
    }
    MControl* focus = manager->GetFocusControl();
    // Focus on the editor child counts as focus on the control.
    return focus == this || (focus && focus == editor_);
}

// ---- text ----

std::wstring MEdit::GetEditText() {
    // Closing first ends the edit and sends kNotifyEditEnded before the title is read.
    HideEdit();
    return GetControlTitle();
}

std::wstring MEdit::GetTitle() {
    return GetEditText();
}

void MEdit::SetEditText(const wchar_t* text) {
    SetTitle(text);
}

void MEdit::SetControlTitle(const wchar_t* title) {
    MControlFont::SetControlTitle(title);
    if (IsEditing()) {
        const std::wstring text = title ? title : L"";
        // Compared first, so setting the same text again does not reset the open editor's text.
        if (Editor()->GetText() != text) {
            Editor()->SetText(text);
        }
    }
}

void MEdit::SetTipInfo(const wchar_t* tip) {
    {
        std::lock_guard guard(lock_);
        tip_ = tip ? tip : L"";
    }
    UpdateControl(1, 0);
}

std::wstring MEdit::GetTipInfo() const {
    std::lock_guard guard(lock_);
    return tip_;
}

// ---- behaviour ----

void MEdit::EnableCharMessage(int on) {
    // Like the other behaviour setters, this stores the flag and applies it to an open editor
    // right away.
    charInput_ = on ? 1 : 0;
    if (IsEditing()) {
        Editor()->SetCharInput(on);
    }
}

void MEdit::SetReadOnly(int on) {
    readOnly_ = on ? 1 : 0;
    if (IsEditing()) {
        Editor()->SetReadOnly(on);
    }
}

void MEdit::SetNumberOnly(int on) {
    numberOnly_ = on ? 1 : 0;
    if (IsEditing()) {
        Editor()->SetNumberOnly(on);
    }
}

void MEdit::EnablePassWord(int on) {
    password_ = on ? 1 : 0;
    if (IsEditing()) {
        Editor()->SetPassword(on, passwordChar_);
    }
    UpdateControl(1, 0);
}

void MEdit::SetPassWordChar(wchar_t ch) {
    // A zero character falls back to the default password character.
    passwordChar_ = ch ? ch : EditField::kDefaultPasswordChar;
    if (IsEditing()) {
        Editor()->SetPassword(password_, passwordChar_);
    }
    UpdateControl(1, 0);
}

void MEdit::EnableMultLine(int on) {
    multiLine_ = on ? 1 : 0;
    if (IsEditing()) {
        Editor()->SetMultiLine(on);
        // Switching between one and many lines changes the edit rect, so the editor is moved.
        Editor()->SetRect(GetEditRect());
    }
    UpdateControl(1, 0);
}

void MEdit::SetLimitText(int characters) {
    limit_ = characters;
    if (IsEditing()) {
        Editor()->SetLimitText(characters);
    }
}

void MEdit::SetEditBKColor(COLORREF color) {
    editBack_ = color;
    if (IsEditing()) {
        // The background goes in through SetColors, so all settings are applied again.
        ConfigureEditor();
    }
}

void MEdit::SetTextRect(CRect rect) {
    {
        std::lock_guard guard(lock_);
        // An empty rect makes GetTextRect and GetEditRect compute the rect again.
        textRect_ = rect;
    }
    if (IsEditing()) {
        Editor()->SetRect(GetEditRect());
    }
    UpdateControl(1, 0);
}

void MEdit::SetFrameSize(int size) {
    frameSize_ = std::max(0, size);
    UpdateControl(1, 0);
}

int MEdit::SetIconImage(const wchar_t* file, int count) {
    PaintManager* manager = GetManager();
    // Fails without a window manager or file, or with a count of 0 or less.
    if (!manager || !file || count <= 0) {
        return 0;
    }
    ImgResInfo* info = manager->AddImgResInfo(file, count);
    if (!info || !info->image) {
        return 0;
    }
    {
        std::lock_guard guard(lock_);
        button_ = info->image.get();
        buttonCount_ = count;
        // Each frame is the image width divided by count. For example, a 60×16 strip with 3 frames
        // gives 20×16.
        buttonSize_ = CSize(button_->Width() / count, button_->Height());
    }
    if (IsEditing()) {
        // The text rect ends before the button, so an open editor is moved.
        Editor()->SetRect(GetEditRect());
    }
    UpdateControl(1, 0);
    return 1;
}

CRect MEdit::GetButtonRect() const {
    std::lock_guard guard(lock_);
    if (!button_ || buttonSize_.cx <= 0) {
        return {};
    }
    const CRect r = GetRect();
    // For example, a control of 0..200 × 0..30 with a 20×16 frame gives 171..191 × 7..23.
    const int left = r.right - kButtonRightGap - buttonSize_.cx;
    const int top = r.top + (r.Height() - buttonSize_.cy) / 2;
    return CRect(left, top, left + buttonSize_.cx, top + buttonSize_.cy);
}

// ---- drawing ----

void MEdit::RenderState(cairo_t* cache, const CRect& slot, int state) {
    if (GetImage() && GetImageSize().cx > 0) {
        DrawImageSlice(cache, state, slot, frameSize_);
    } else {
        FlatEditFace(cache, slot, state);
    }
    std::wstring text = GetControlTitle();
    ARGB color = GetTextColor();
    // An empty title shows the tip in grey. A password shows one password character per character
    // of the title.
    if (text.empty()) {
        text = GetTipInfo();
        color = kTipColor;
    } else if (password_) {
        text.assign(text.size(), passwordChar_.load());
    }
    if (state == kDisabled) {
        color = kTipColor;
    }
    if (text.empty()) {
        return;
    }
    const CRect r = GetRect();
    CRect box = GetTextRect();
    // Moves the text box from control coordinates into the slot, where this state's slice is
    // drawn.
    box.OffsetRect(slot.left - r.left, slot.top - r.top);
    if (box.IsRectEmpty()) {
        return;
    }
    unsigned h = kAlignLeft, v = kVAlignCenter;
    GetAlignment(h, v);
    const bool wrap = multiLine_ != 0;
    // A copy, so the width, wrap and ellipsis settings below change only this layout.
    PangoLayout* layout = pango_layout_copy(TextLayouts::Get(GetTextStyle(), text, wrap ? box.Width() : -1));
    pango_layout_set_width(layout, box.Width() * PANGO_SCALE);
    if (wrap) {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_height(layout, box.Height() * PANGO_SCALE);
    }
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, h == kAlignCenter  ? PANGO_ALIGN_CENTER
                                       : h == kAlignRight ? PANGO_ALIGN_RIGHT
                                                          : PANGO_ALIGN_LEFT);
    int w = 0, hgt = 0;
    pango_layout_get_pixel_size(layout, &w, &hgt);
    // Several lines start kTextInset below the top, while one line is centred on its measured
    // height.
    const int top = wrap ? box.top + kTextInset : box.top + (box.Height() - hgt) / 2;
    cairo_save(cache);
    PathRect(cache, box);
    cairo_clip(cache);
    SetSourceARGB(cache, color);
    cairo_move_to(cache, box.left, top);
    pango_cairo_show_layout(cache, layout);
    cairo_restore(cache);
    g_object_unref(layout);
}

void MEdit::DrawControl(HDC& hdc, CRect) {
    // Disabled wins over editing, and editing wins over the hover or normal state kept in state_.
    const int shown = !IsEnabled() ? kDisabled : IsEditing() ? kEditing : state_.load();
    DrawStatePictures(hdc, 4, shown,
                      [&](cairo_t* cache, const CRect& slot, int state) { RenderState(cache, slot, state); });
    const CRect button = GetButtonRect();
    if (button.IsRectEmpty()) {
        return;
    }
    std::lock_guard guard(lock_);
    int index = buttonState_;
    if (!IsEnabled()) {
        // A disabled button uses frame 3 when the strip has more than three frames, otherwise
        // frame 0. The clamp keeps the index inside the strip: a pressed state with two frames
        // shows frame 1.
        index = buttonCount_ > 3 ? 3 : 0;
    }
    index = std::clamp(index, 0, std::max(0, buttonCount_ - 1));
    MRender::DrawImage(hdc, button_, button, index * buttonSize_.cx, 0, buttonSize_.cx, buttonSize_.cy);
}

// ---- input ----

void MEdit::SetState(int state) {
    // exchange returns the old state, so the control repaints only on a real change.
    if (state_.exchange(state) != state) {
        UpdateControl(0, 0);
    }
}

void MEdit::SetButtonState(int state) {
    if (buttonState_.exchange(state) != state) {
        UpdateControl(0, 0);
    }
}

int MEdit::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    const bool inside = GetRect().PtInRect(pt);
    // While editing, the control stays in kEditing whatever the pointer does. It returns 1 only
    // when the pointer is inside.
    SetState(IsEditing() ? kEditing : inside ? kHover : kNormal);
    const bool onButton = GetButtonRect().PtInRect(pt);
    SetButtonState(onButton ? (buttonPressed_ ? kButtonPressed : kButtonHover) : kButtonNormal);
    return inside ? 1 : 0;
}

int MEdit::OnCheckMouseResponse(unsigned keys, CPoint pt) {
    // Records a left press over the control and when it was seen, so SetControlFocus leaves
    // opening the editor to the press. It always returns 1.
    pressComing_ = (keys & MK_LBUTTON) != 0 && GetRect().PtInRect(pt);
    if (pressComing_) {
        pressSeenAt_ = Clock::Get().NowMs();
    }
    return 1;
}

int MEdit::OnControlLButtonDown(unsigned, CPoint pt) {
    // The press has arrived, so the flag is cleared whatever happens next.
    pressComing_ = false;
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    if (GetButtonRect().PtInRect(pt)) {
        // A press on the button closes the editor and does not reopen it.
        HideEdit();
        buttonPressed_ = true;
        SetButtonState(kButtonPressed);
        SendMessageW(kNotifyEditButton);
        return 1;
    }
    ShowEdit();
    pressed_ = true;
    SendMessageW(kNotifyPress);
    return 1;
}

int MEdit::OnControlLButtonUp(unsigned, CPoint pt) {
    // Both flags are cleared before the checks, so every release ends the press, even a disabled
    // or outside one.
    const bool pressed = pressed_;
    const bool buttonPressed = buttonPressed_;
    pressed_ = false;
    buttonPressed_ = false;
    if (!IsEnabled()) {
        return 0;
    }
    const bool onButton = GetButtonRect().PtInRect(pt);
    SetButtonState(onButton ? kButtonHover : kButtonNormal);
    if (onButton && buttonPressed) {
        HideEdit();
        SendMessageW(kNotifyEditButtonUp);
        return 1;
    }
    if (pressed && GetRect().PtInRect(pt)) {
        SendMessageW(kNotifyClick);
        return 1;
    }
    return 0;
}

int MEdit::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
    // The focus may be on the closed editor, where a click into it put it.
    if (IsEnabled() && FocusIsHere() && !IsEditing() && vk == VK_SPACE && modifiers == kModNone) {
        SendMessageW(kNotifyPress);
        SendMessageW(kNotifyClick);
        return 1;
    }
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

int MEdit::SetControlFocus(int focus) {
    if (focus) {
        focused_ = 1;
        // A press that brings the focus opens the editor itself (or, on the button part, does not).
        const bool pressComing =
            pressComing_.exchange(false) && Clock::Get().NowMs() - pressSeenAt_ <= kPressWindowMs;
        if (!IsEditing() && !pressComing) {
            ShowEdit();
        }
        return MControlFont::SetControlFocus(focus);
    }
    focused_ = 0;
    // The focus moving to the editor keeps it open.
    if (!FocusIsHere()) {
        HideEdit();
    }
    return 0;
}

void MEdit::SetControlEnabled(int enabled) {
    MControlFont::SetControlEnabled(enabled);
    if (!enabled) {
        // Disabling closes the editor before the state becomes kDisabled.
        HideEdit();
    }
    SetState(enabled ? kNormal : kDisabled);
    UpdateControl(0, 0);
}

void MEdit::SetControlVisible(int visible) {
    MControlFont::SetControlVisible(visible);
    if (!visible) {
        HideEdit();
    }
}

void MEdit::SetControlRect(CRect rect) {
    MControlFont::SetControlRect(rect);
    // The child is moved even while closed, so it is in place for the next open.
    if (editor_) {
        Editor()->SetRect(GetEditRect());
    }
}

} // namespace vellum
