/*
 * Implements one menu row that tracks hot, pressed and checked states and paints itself clipped to
 * its rectangle. Choices are reported with SendMessageW as kNotifyClick for plain items or
 * kNotifyKeyToggle for check items, and the parent MenuWnd's OnMessage turns these into
 * notifications to its owner. Mouse handlers report on release; Choose gives the keyboard the same
 * result. Checking a grouped item unchecks the others with the same group value found in the
 * parent menu's controls.
 */
#include "ui/popups/MenuItem.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/PaintManager.h"
#include "ui/popups/MenuWnd.h"

#include <algorithm>
#include <cmath>

namespace vellum {

namespace {

constexpr ARGB kTextColor{0xFFE8ECF4};
constexpr ARGB kDisabledText{0xFF6C7384};
constexpr ARGB kSeparatorColor{0x33FFFFFF};
constexpr ARGB kCheckColor{0xFF10A8FD};
// Room at the item's left for its icon or check mark.
constexpr int kMarkWidth = 22;

} // namespace

MenuItem::MenuItem(MObject* parent, unsigned id, CRect rect, const wchar_t* title)
    : MControlFont(parent, id, rect, title, 1, 1, 1) {
    SetTextColor(kTextColor);
    SetAlignment(kAlignLeft, kVAlignCenter);
}

MenuWnd* MenuItem::GetParentMenu() const {
    // Null when the parent object is not a MenuWnd; grouping and hot tracking then do nothing.
    return dynamic_cast<MenuWnd*>(GetParantObject());
}

void MenuItem::SetHighlight(ARGB color, const std::wstring& image) {
    highlight_ = color;
    highlightImage_ = image;
}

void MenuItem::SetHot(int hot) {
    // Repaints only on a real change, since SetHotItem and mouse moves call this often.
    if (hot_ != hot) {
        hot_ = hot;
        UpdateControl(1, 0);
    }
}

void MenuItem::SetCheck(int check) {
    SetControlCheck(check);
    UpdateControl(1, 0);
}

void MenuItem::SetControlCheck(int check) {
    // Group 0 means no group: the item is checked independently.
    if (check && group_) {
        ResetGroupCheck();
    }
    check_ = check ? 1 : 0;
}

void MenuItem::ResetGroupCheck() {
    MenuWnd* menu = GetParentMenu();
    if (!menu || !group_) {
        return;
    }
    for (MControl* c : menu->GetControls()) {
        auto* item = dynamic_cast<MenuItem*>(c);
        // Only other checked items with the same nonzero group are cleared, each repainted.
        if (item && item != this && item->group_ == group_ && item->check_) {
            item->check_ = 0;
            item->UpdateControl(1, 0);
        }
    }
}

void MenuItem::Toggle() {
    // In a group the chosen item becomes the checked one; alone it flips.
    SetCheck(group_ ? 1 : !check_);
}

void MenuItem::Choose() {
    // Disabled items and separators cannot be chosen from the keyboard either.
    if (!IsEnabled() || separator_) {
        return;
    }
    if (checkFlag_) {
        // The value sent is the state before Toggle changes it.
        SendMessageW(kNotifyKeyToggle, static_cast<unsigned>(check_), 0);
        Toggle();
    } else {
        SendMessageW(kNotifyClick, 0, 0);
    }
}

int MenuItem::OnControlMouseMove(unsigned, CPoint pt) {
    if (separator_ || !IsEnabled()) {
        return 0;
    }
    const bool inside = GetRect().PtInRect(pt);
    // Lighting the row goes through the menu, so the previously hot row goes dark.
    if (inside) {
        if (MenuWnd* menu = GetParentMenu()) {
            menu->SetHotItem(this);
        }
    }
    return inside ? 1 : 0;
}

int MenuItem::OnControlLButtonDown(unsigned, CPoint pt) {
    if (separator_ || !IsEnabled() || !GetRect().PtInRect(pt)) {
        return 0;
    }
    // A check item reports on press with its current state; a plain item waits for the release.
    pressed_ = true;
    UpdateControl(1, 0);
    if (checkFlag_) {
        SendMessageW(kNotifyKeyToggle, static_cast<unsigned>(check_), 0);
    }
    return 1;
}

int MenuItem::OnControlLButtonUp(unsigned, CPoint pt) {
    if (separator_ || !IsEnabled()) {
        return 0;
    }
    const bool wasPressed = pressed_;
    pressed_ = false;
    UpdateControl(1, 0);
    // A release without a matching press, or outside the row, chooses nothing but is still
    // consumed.
    if (!wasPressed || !GetRect().PtInRect(pt)) {
        return 1;
    }
    // A check item's notification was already sent at press, so here it only toggles.
    if (checkFlag_) {
        Toggle();
    } else {
        SendMessageW(kNotifyClick, 0, 0);
    }
    return 1;
}

// Slice indices: 0 normal, 1 hover, 2 pressed, 3 disabled, 4 checked, 5 checked hover. A checked,
// hot check item gives 5; a pressed check item that is unchecked and not hot gives 0, since
// "pressed" applies only to plain items.
int MenuItem::StateIndex() const {
    if (!IsEnabled()) {
        return 3;
    }
    if (checkFlag_ && check_) {
        return hot_ ? 5 : 4;
    }
    if (pressed_ && !checkFlag_) {
        return 2;
    }
    return hot_ ? 1 : 0;
}

void MenuItem::DrawControl(HDC& hdc, CRect) {
    const CRect r = GetRect();
    if (r.IsRectEmpty()) {
        return;
    }
    PaintManager* manager = GetManager();
    cairo_save(hdc);
    // Everything below is clipped to the row, so highlights and text never spill into neighbours.
    PathRect(hdc, r);
    cairo_clip(hdc);
    if (separator_) {
        if (Image* image = GetImage()) {
            MRender::DrawImage(hdc, image, r, 0, 0, GetImageSize().cx, GetImageSize().cy);
        } else {
            MRender::DrawColor(hdc, r, kSeparatorColor);
        }
        cairo_restore(hdc);
        return;
    }
    const int state = StateIndex();
    const bool lit = IsEnabled() && (hot_ || (pressed_ && !checkFlag_));
    if (lit) {
        CRect band = r;
        // With the default frame of 2 the band is inset 2 pixels left and right and 1 top and
        // bottom.
        band.DeflateRect(frame_, frame_ / 2);
        // The highlight image is looked up through the paint manager; without one, or when it has
        // no image, a rounded rectangle in the highlight colour is drawn.
        const ImgResInfo* info = !highlightImage_.empty() && manager
                                     ? manager->AddImgResInfo(highlightImage_.c_str(), 1)
                                     : nullptr;
        if (info && info->image) {
            MRender::DrawImage(hdc, info->image.get(), band, 0, 0, info->sliceWidth, info->height);
        } else {
            ARGB color = highlight_;
            if (pressed_) {
                // While pressed, the colour keeps its RGB and its alpha byte becomes 0xC0.
                color = ARGB((color.Value() & 0x00FFFFFF) | 0xC0000000);
            }
            MRender::DrawRoundRectange(hdc, static_cast<float>(band.left), static_cast<float>(band.top),
                                       static_cast<float>(band.Width()), static_cast<float>(band.Height()),
                                       4.0f, color);
        }
    }
    const int markLeft = r.left + indent_;
    if (GetImage()) {
        const CSize size = GetImageSize();
        // The icon is centred vertically and its slice is chosen by StateIndex.
        const int top = r.top + (r.Height() - size.cy) / 2;
        DrawImageSlice(hdc, state, CRect(markLeft, top, markLeft + size.cx, top + size.cy));
    } else if (checkFlag_ && check_) {
        // A flat check mark.
        const double cx = markLeft + kMarkWidth / 2.0 - 2;
        const double cy = (r.top + r.bottom) / 2.0;
        cairo_set_line_width(hdc, 2.0);
        cairo_set_line_cap(hdc, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(hdc, CAIRO_LINE_JOIN_ROUND);
        SetSourceARGB(hdc, hot_ ? ARGB(0xFFFFFFFF) : kCheckColor);
        cairo_move_to(hdc, cx - 5, cy);
        cairo_line_to(hdc, cx - 1.5, cy + 3.5);
        cairo_line_to(hdc, cx + 5, cy - 4);
        cairo_stroke(hdc);
    }
    // The text starts after the mark column, even for items with no icon or check, so every title
    // lines up.
    const CRect text(markLeft + kMarkWidth, r.top, r.right - indent_, r.bottom);
    MRender::DrawTextW(hdc, text, GetTitle(), IsEnabled() ? GetTextColor() : kDisabledText, GetTextStyle(),
                       kAlignLeft, kVAlignCenter);
    cairo_restore(hdc);
}

} // namespace vellum
