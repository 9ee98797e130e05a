// First cut: text, opening and closing, typing at the end, Backspace, Enter and Esc. The caret,
// selection, clipboard and the rest of the keys and the mouse follow.
#include "ui/controls/EditField.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/TextLayouts.h"

#include <algorithm>

namespace vellum {

struct EditField::State {
    std::wstring text;
    std::wstring openedWith;
    int limit = kDefaultLimit;
    int numberOnly = 0;
    int readOnly = 0;
    int charInput = 1;
    bool open = false;
    bool escaped = false;
    TextStyle font{L"Arial", 14, 0};
    ARGB textColor = ARGB(0xFFFFFFFF);
    ARGB backColor = ARGB(0);
};

EditField::EditField(MObject* parent, unsigned id, CRect rect, int visible)
    : MControl(parent, id, rect, visible), state_(std::make_unique<State>()) {}

EditField::~EditField() = default;

void EditField::SetText(const std::wstring& text) {
    {
        std::lock_guard guard(lock_);
        std::wstring kept;
        for (wchar_t ch : text) {
            if (state_->numberOnly && (ch < L'0' || ch > L'9')) {
                continue;
            }
            if (state_->limit > 0 && static_cast<int>(kept.size()) >= state_->limit) {
                break;
            }
            kept += ch;
        }
        state_->text = kept;
    }
    UpdateControl();
}

std::wstring EditField::GetText() const {
    std::lock_guard guard(lock_);
    return state_->text;
}

int EditField::GetTextLength() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(state_->text.size());
}

void EditField::SetSel(int, int) {}
void EditField::GetSel(int& start, int& end) const {
    start = end = GetTextLength();
}
int EditField::GetCaretIndex() const {
    return GetTextLength();
}
bool EditField::ReplaceSel(const std::wstring& text) {
    const std::wstring before = GetText();
    SetText(before + text);
    return GetText() != before;
}
bool EditField::Copy() {
    return false;
}
bool EditField::Cut() {
    return false;
}
bool EditField::Paste() {
    return false;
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
    state_->numberOnly = on;
}
void EditField::SetPassword(int, wchar_t) {}
void EditField::SetReadOnly(int on) {
    std::lock_guard guard(lock_);
    state_->readOnly = on;
}
void EditField::SetMultiLine(int) {}
void EditField::SetCharInput(int on) {
    std::lock_guard guard(lock_);
    state_->charInput = on;
}
void EditField::SetTextAlignment(unsigned) {}
void EditField::SetFont(const TextStyle& style) {
    std::lock_guard guard(lock_);
    state_->font = style;
}
void EditField::SetColors(ARGB text, ARGB background) {
    std::lock_guard guard(lock_);
    state_->textColor = text;
    state_->backColor = background;
}
void EditField::SetMargins(int, int) {}

void EditField::Open() {
    {
        std::lock_guard guard(lock_);
        state_->open = true;
        state_->escaped = false;
        state_->openedWith = state_->text;
    }
    SetVisible(1);
    if (PaintManager* manager = GetManager()) {
        manager->SetTextInput(this);
    }
    UpdateControl();
}

void EditField::Close() {
    PaintManager* manager = GetManager();
    if (manager && manager->GetTextInput() == this) {
        manager->SetTextInput(nullptr); // ends through OnTextInputEnd
    } else if (IsOpen()) {
        OnTextInputEnd();
    }
}

bool EditField::IsOpen() const {
    std::lock_guard guard(lock_);
    return state_->open;
}

void EditField::OnTextInputEnd() {
    bool escaped = false;
    {
        std::lock_guard guard(lock_);
        if (!state_->open) {
            return;
        }
        state_->open = false;
        escaped = state_->escaped;
    }
    SetVisible(0);
    SendMessageW(kNotifyEditEnded, escaped ? 1 : 0, 0);
}

void EditField::DrawControl(HDC& hdc, CRect) {
    cairo_t* cr = hdc;
    const CRect r = GetRect();
    std::wstring text;
    TextStyle font;
    ARGB color, back;
    {
        std::lock_guard guard(lock_);
        text = state_->text;
        font = state_->font;
        color = state_->textColor;
        back = state_->backColor;
    }
    cairo_save(cr);
    if (back.Alpha() != 0) {
        SetSourceARGB(cr, back);
        PathRect(cr, r);
        cairo_fill(cr);
    }
    PangoLayout* layout = TextLayouts::Get(font, text);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    SetSourceARGB(cr, color);
    cairo_move_to(cr, r.left, r.top + (r.Height() - h) / 2);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

int EditField::OnControlKeyDown(unsigned vk, unsigned, unsigned) {
    if (!IsOpen()) {
        return 0;
    }
    switch (vk) {
    case VK_RETURN:
        Close();
        return 1;
    case VK_ESCAPE: {
        {
            std::lock_guard guard(lock_);
            state_->text = state_->openedWith;
            state_->escaped = true;
        }
        Close();
        return 1;
    }
    case VK_BACK: {
        bool changed = false;
        {
            std::lock_guard guard(lock_);
            if (!state_->readOnly && !state_->text.empty()) {
                state_->text.pop_back();
                changed = true;
            }
        }
        if (changed) {
            SendMessageW(kNotifyTextChanged);
            UpdateControl();
        }
        return 1;
    }
    default:
        return 0;
    }
}

int EditField::OnControlChar(wchar_t ch) {
    if (!IsOpen() || ch < 0x20 || ch == 0x7F) {
        return 0;
    }
    {
        std::lock_guard guard(lock_);
        if (state_->readOnly || !state_->charInput) {
            return 1;
        }
    }
    if (ReplaceSel(std::wstring(1, ch))) {
        SendMessageW(kNotifyTextChanged);
    }
    return 1;
}

int EditField::OnControlLButtonDown(unsigned, CPoint) {
    return 1;
}
int EditField::OnControlLButtonUp(unsigned, CPoint) {
    return 1;
}
int EditField::OnControlLButtonDblClk(unsigned, CPoint) {
    return 1;
}
int EditField::OnControlMouseMove(unsigned, CPoint) {
    return 0;
}
void EditField::SetControlRect(CRect rect) {
    MControl::SetControlRect(rect);
}

} // namespace vellum
