/*
 * Builds one row panel from two child controls: a check button laid out at the left and a colour
 * swatch at the right, with the level value painted between them over a rounded frame. The frame's
 * colours follow the check. Layout runs from the constructor and again from every SetControlRect,
 * so the children follow the panel's rectangle. A press on the row, or a click or key toggle on
 * the check child, goes through SetCheck(1), which unchecks the group's other rows. The press or
 * click is then reported upward with the part's id. Value and check are atomics, and exchange
 * compares old with new so that only a real change asks for an update.
 */
#include "ui/controls/DPIControl.h"

#include "ui/controls/CCheckButton.h"
#include "ui/controls/CColorButton.h"
#include "ui/controls/ControlGroup.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"

#include <string>

namespace vellum {

namespace {

constexpr int kPadding = 8;
constexpr int kCheckWidth = 24;
constexpr int kSwatch = 20;

} // namespace

DPIControl::DPIControl(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible) {
    // Both children start with empty rectangles; Layout right below places them from the panel's
    // rectangle.
    checkBox_ = CreateControl<CCheckButton>(kCheckId, CRect(), L"");
    swatch_ = CreateControl<CColorButton>(kColorId, CRect());
    Layout(rect);
    SetFontWidth(13);
    SetTextColor(palette::kText);
    if (!enabled) {
        SetControlEnabled(0);
    }
}

// The check column spans the full height, 24 pixels wide, 8 in from the left. The swatch is a
// 20-pixel square, 8 in from the right, centred vertically. Example: for rect (0,0)-(200,40) the
// check box is (8,0)-(32,40) and the swatch is (172,10)-(192,30).
void DPIControl::Layout(const CRect& r) {
    const int middle = r.top + r.Height() / 2;
    checkBox_->SetControlRect(CRect(r.left + kPadding, r.top, r.left + kPadding + kCheckWidth, r.bottom));
    swatch_->SetControlRect(
        CRect(r.right - kPadding - kSwatch, middle - kSwatch / 2, r.right - kPadding, middle + kSwatch / 2));
}

void DPIControl::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    // The children take the window's images now; they are given the manager after this.
    checkBox_->SetManager(manager);
    swatch_->SetManager(manager);
    checkBox_->SetImage(L"btn_checkbox.png", 8);
    // The swatch shows its colour: the check strip drawn as its frame would hide it.
}

void DPIControl::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    Layout(rect);
}

void DPIControl::SetDPIValue(int value) {
    if (value_.exchange(value) != value) {
        UpdateControl(1, 0);
    }
}

void DPIControl::SetColor(COLORREF color) {
    swatch_->SetColor(color);
}

COLORREF DPIControl::GetColor() const {
    return swatch_->GetColor();
}

void DPIControl::SetControlCheck(int check) {
    // Normalised to 0 or 1 so that, for example, 5 after 1 is not seen as a change by the exchange
    // below.
    check = check ? 1 : 0;
    checkBox_->SetControlCheck(check);
    if (check_.exchange(check) != check) {
        UpdateControl(1, 0);
    }
}

int DPIControl::SetCheck(int check) {
    SetControlCheck(check);
    // Only checking clears the rest of the group; unchecking a row leaves the other rows as they
    // are.
    if (check_) {
        ResetGroupCheck();
    }
    return check_;
}

int DPIControl::ResetGroupCheck() {
    ControlGroup::ClearOthers<DPIControl>(*this, L"DPIControl", GetGroupName());
    return 1;
}

void DPIControl::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    // The half-pixel offset and one-pixel shrink put the 1-pixel border on pixel centres inside
    // the control.
    MRender::DrawRoundRectange(hdc, r.left + 0.5f, r.top + 0.5f, r.Width() - 1.0f, r.Height() - 1.0f, 6,
                               check_ ? palette::kAccent : palette::kBorder, 1, true,
                               check_ ? palette::kRaisedHover : palette::kRaised);
    // The value text sits 8 pixels past the check column and ends 8 pixels before the swatch.
    const CRect text(r.left + kPadding + kCheckWidth + 8, r.top, r.right - kPadding - kSwatch - 8, r.bottom);
    MRender::DrawTextW(hdc, text, std::to_wstring(value_.load()),
                       IsEnabled() ? GetTextColor() : palette::kTextDisabled, GetTextStyle(), kAlignLeft,
                       kVAlignCenter);
}

int DPIControl::OnControlLButtonDown(unsigned, CPoint pt) {
    // Returns 0 for a disabled row or a point outside it, leaving the press unhandled.
    if (!IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    SetCheck(1);
    // wParam 0 marks the row itself as the pressed part.
    SendMessageW(kNotifyClick, 0, value_);
    return 1;
}

long DPIControl::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    // A key toggle on the check child checks the row just as a click does.
    if (id == kCheckId && (code == kNotifyClick || code == kNotifyKeyToggle)) {
        SetCheck(1); // a row's check box never clears it: another row's does
        SendMessageW(kNotifyClick, kCheckId, value_);
        return 1;
    }
    // Every notification from the swatch is consumed here, but only a click is passed upward.
    if (id == kColorId) {
        if (code == kNotifyClick) {
            SendMessageW(kNotifyClick, kColorId, value_);
        }
        return 1;
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

} // namespace vellum
