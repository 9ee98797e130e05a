/*
 * Runs a numeric spin box: a clamped value_ with up and down parts at the right edge, plus a
 * typed-digit buffer that replaces the shown value until it is committed. Clicks, wheel notches
 * and Up/Down change the value through ChangeTo, which clamps it and sends kNotifySpinChanged only
 * on a real change. The public setters clamp and repaint without notifying. Key presses edit
 * typed_ under typedLock_. CalcValue later parses the buffer into the value, on Return, on Up/Down
 * or when focus leaves.
 */
#include "ui/controls/MSpinButton.h"

#include "ui/controls/ControlPalette.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"

#include <algorithm>
#include <cwchar>

namespace vellum {

MSpinButton::MSpinButton(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    SetAlignment(kAlignCenter, kVAlignCenter);
}

void MSpinButton::SetRange(int minimum, int maximum) {
    if (minimum > maximum) {
        std::swap(minimum, maximum);
    }
    minimum_ = minimum;
    maximum_ = maximum;
    // Re-applies the current value so it falls inside the new range; this path sends no
    // notification.
    SetCurValue(value_);
}

int MSpinButton::SetCurValue(int value) {
    // minimum_ <= maximum_ holds through SetRange's swap, so the clamp bounds stay ordered.
    value = std::clamp(value, static_cast<int>(minimum_), static_cast<int>(maximum_));
    if (value_.exchange(value) != value) {
        UpdateControl(1, 0);
    }
    return value;
}

void MSpinButton::SetLimitLength(int digits) {
    // 0 means no limit, and negatives become 0.
    limit_ = std::max(0, digits);
}

std::wstring MSpinButton::GetTyped() const {
    std::lock_guard guard(typedLock_);
    return typed_;
}

void MSpinButton::ChangeTo(long long value) {
    // Taking long long lets value_ + 1 at the int maximum be clamped instead of overflowing.
    const int clamped = static_cast<int>(std::clamp<long long>(value, minimum_, maximum_));
    if (value_.exchange(clamped) != clamped) {
        UpdateControl(1, 0);
        SendMessageW(kNotifySpinChanged, static_cast<unsigned>(clamped), 0);
    }
}

int MSpinButton::CalcValue() {
    std::wstring typed;
    {
        std::lock_guard guard(typedLock_);
        // Swapping the buffer out empties typed_ in the same step, so each typed entry is taken
        // only once.
        typed.swap(typed_);
    }
    if (!typed.empty()) {
        // std::wcstoll gives 0 for a lone "-" and saturates on overlong input, and the clamp then
        // brings either into the range.
        ChangeTo(std::wcstoll(typed.c_str(), nullptr, 10));
    }
    // Repaints even without a change, so the typed text gives way to the value.
    UpdateControl(1, 0);
    return value_;
}

CRect MSpinButton::UpPart() const {
    const CRect r = GetRect();
    // For an odd height, the extra pixel goes to the down part.
    return CRect(r.right - kPartWidth, r.top, r.right, r.top + r.Height() / 2);
}

CRect MSpinButton::DownPart() const {
    const CRect r = GetRect();
    return CRect(r.right - kPartWidth, r.top + r.Height() / 2, r.right, r.bottom);
}

void MSpinButton::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    const bool enabled = IsEnabled();
    // The half-pixel offset puts the 1-pixel border on whole pixels. The border uses the accent
    // colour while focused.
    MRender::DrawRoundRectange(hdc, r.left + 0.5f, r.top + 0.5f, r.Width() - 1.0f, r.Height() - 1.0f, 4,
                               focused_ ? palette::kAccent : palette::kBorder, 1, true, palette::kRaised);
    std::wstring text = GetTyped();
    if (text.empty()) {
        text = std::to_wstring(value_.load());
    }
    const CRect textRect(r.left + 4, r.top, r.right - kPartWidth, r.bottom);
    unsigned h = kAlignCenter;
    unsigned v = kVAlignCenter;
    GetAlignment(h, v);
    MRender::DrawTextW(hdc, textRect, text, enabled ? GetTextColor() : palette::kTextDisabled, GetTextStyle(),
                       h, v);
    // The parts: a triangle up and a triangle down, dimmed at the end of the range.
    const CRect parts[2] = {UpPart(), DownPart()};
    const bool atEnd[2] = {value_ >= maximum_, value_ <= minimum_};
    for (int i = 0; i < 2; ++i) {
        const CRect& p = parts[i];
        const double cx = p.left + p.Width() / 2.0;
        const double cy = p.top + p.Height() / 2.0;
        // A part 12 pixels high gives s = 4: a triangle 8 wide and 4 tall around the part's
        // centre.
        const double s = std::min(4.0, p.Height() / 3.0);
        SetSourceARGB(hdc, enabled && !atEnd[i] ? palette::kTextSecondary : palette::kTextDisabled);
        // For the up part dir is -1, so the base is below the centre and the apex above it.
        const double dir = i == 0 ? -1.0 : 1.0;
        cairo_move_to(hdc, cx - s, cy - dir * s / 2);
        cairo_line_to(hdc, cx + s, cy - dir * s / 2);
        cairo_line_to(hdc, cx, cy + dir * s / 2);
        cairo_close_path(hdc);
        cairo_fill(hdc);
    }
}

int MSpinButton::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    if (UpPart().PtInRect(pt)) {
        ChangeTo(static_cast<long long>(value_) + 1);
    } else if (DownPart().PtInRect(pt)) {
        ChangeTo(static_cast<long long>(value_) - 1);
    }
    return 1;
}

int MSpinButton::OnControlScroll(int, unsigned down, CPoint) {
    if (!IsEnabled()) {
        return 0;
    }
    ChangeTo(static_cast<long long>(value_) + (down ? -1 : 1));
    return 1;
}

int MSpinButton::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
    if (!IsEnabled() || !focused_ || modifiers != 0) {
        return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
    }
    if (vk == VK_UP || vk == VK_DOWN) {
        // Pending digits are committed first, so the step starts from the typed value.
        CalcValue();
        ChangeTo(static_cast<long long>(value_) + (vk == VK_UP ? 1 : -1));
        return 1;
    }
    if (vk == VK_RETURN) {
        CalcValue();
        return 1;
    }
    {
        std::lock_guard guard(typedLock_);
        if (vk == VK_BACK) {
            if (!typed_.empty()) {
                typed_.pop_back();
            }
        } else if (vk == 0xBD || vk == 0x6D) { // minus: only first, and only for a range below 0
            if (!typed_.empty() || minimum_ >= 0) {
                return 1;
            }
            typed_ = L"-";
        } else if ((vk >= '0' && vk <= '9') || (vk >= 0x60 && vk <= 0x69)) {
            const wchar_t digit = static_cast<wchar_t>(L'0' + (vk >= 0x60 ? vk - 0x60 : vk - '0'));
            // A leading minus does not count towards the digit limit.
            const int digits = static_cast<int>(typed_.size()) - (typed_.starts_with(L"-") ? 1 : 0);
            if (limit_ > 0 && digits >= limit_) {
                return 1;
            }
            typed_ += digit;
        } else {
            return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
        }
    }
    // Typed digits are not clamped until commit; the repaint only shows the buffer.
    UpdateControl(1, 0);
    return 1;
}

int MSpinButton::SetControlFocus(int focus) {
    const int was = focused_.exchange(focus ? 1 : 0);
    // Digits are committed only when focus actually leaves, not when it is set again.
    if (was && !focus) {
        CalcValue();
    }
    UpdateControl(1, 0);
    return MControlFont::SetControlFocus(focus);
}

} // namespace vellum
