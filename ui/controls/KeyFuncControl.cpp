/*
 * A picker panel that shows one row of icon items above a keyboard layout of labelled keys, each
 * item carrying a value. InitItemInfo builds the items from the two tables and records how far
 * they reach, and ApplyContentSize turns that reach into the panel's virtual scroll size. Mouse
 * moves set the hovered item, the cursor and a tooltip. A press records the pressed item and sends
 * kNotifyPress with its index; the parent then reads it through GetCurItemData.
 * SetItemCheckByItemData marks one item as checked, and DrawControl paints every item that is in
 * view in one of three states. The items, the content size and the checked and pressed indexes are
 * read and written under lock_.
 */
#include "ui/controls/KeyFuncControl.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"

#include <algorithm>
#include <cstdint>

namespace vellum {

namespace {

// The height of a row. The icon row spans 0..28, and a key whose bottom is 0 spans from its top to
// top + 28.
constexpr int kItemHeight = 28;

// `value` is what the item reports. `file` is resolved through Manager::ResolveSkinFile.
// `description` is the text that DefaultDescription and UseDefaultDescriptions hand out.
struct IconEntry {
    int value;
    const wchar_t* file;
    const wchar_t* description;
};

// The media and application functions, left to right, one every 50 pixels.
constexpr IconEntry kIcons[KeyFuncControl::kIconItemCount] = {
    {249, L"icon//icon_pc.png", L"My computer"},
    {242, L"icon//icon_cal.png", L"Calculator"},
    {240, L"icon//icon_email.png", L"Mail"},
    {232, L"icon//icon_multimedia.png", L"Media player"},
    {238, L"icon//icon_playpause.png", L"Play / pause"},
    {236, L"icon//icon_stop.png", L"Stop"},
    {237, L"icon//icon_pre.png", L"Previous track"},
    {239, L"icon//icon_next.png", L"Next track"},
    {233, L"icon//icon_vol_down.png", L"Volume down"},
    {234, L"icon//icon_vol_up.png", L"Volume up"},
    {235, L"icon//icon_vol_mute.png", L"Mute"},
    {241, L"icon//icon_home.png", L"Browser home"},
    {246, L"icon//icon_web_refresh.png", L"Browser refresh"},
    {245, L"icon//icon_web_stop.png", L"Browser stop"},
    {243, L"icon//icon_web_backward.png", L"Browser back"},
    {244, L"icon//icon_web_foreward.png", L"Browser forward"},
    {248, L"icon//icon_favorites.png", L"Favourites"},
    {247, L"icon//icon_web_search.png", L"Browser search"},
};

// Coordinates are content pixels measured from the control's top-left corner. The keypad "+" and
// keypad Enter set `bottom` so that each spans two rows.
struct KeyEntry {
    const wchar_t* text;
    int usage; // USB HID keyboard/keypad page
    int left;
    int right;
    int top;
    int bottom = 0; // 0: top + one item height
};

// The 104 keys, row by row, left to right.
constexpr KeyEntry kKeys[KeyFuncControl::kKeyItemCount] = {
    {L"Esc", 41, 0, 36, 38},
    {L"F1", 58, 78, 114, 38},
    {L"F2", 59, 117, 153, 38},
    {L"F3", 60, 156, 192, 38},
    {L"F4", 61, 195, 231, 38},
    {L"F5", 62, 260, 296, 38},
    {L"F6", 63, 299, 335, 38},
    {L"F7", 64, 338, 374, 38},
    {L"F8", 65, 377, 413, 38},
    {L"F9", 66, 442, 478, 38},
    {L"F10", 67, 481, 517, 38},
    {L"F11", 68, 520, 556, 38},
    {L"F12", 69, 559, 595, 38},
    {L"Print", 70, 616, 652, 38},
    {L"Scroll Lock", 71, 655, 691, 38},
    {L"Pause", 72, 694, 730, 38},

    {L"~", 53, 0, 36, 76},
    {L"1", 30, 39, 75, 76},
    {L"2", 31, 78, 114, 76},
    {L"3", 32, 117, 153, 76},
    {L"4", 33, 156, 192, 76},
    {L"5", 34, 195, 231, 76},
    {L"6", 35, 234, 270, 76},
    {L"7", 36, 273, 309, 76},
    {L"8", 37, 312, 348, 76},
    {L"9", 38, 351, 387, 76},
    {L"0", 39, 390, 426, 76},
    {L"-", 45, 429, 465, 76},
    {L"=", 46, 468, 504, 76},
    {L"Back", 42, 507, 595, 76},
    {L"Ins", 73, 616, 652, 76},
    {L"Home", 74, 655, 691, 76},
    {L"PgUp", 75, 694, 730, 76},
    {L"Num Lock", 83, 750, 786, 76},
    {L"/", 84, 789, 825, 76},
    {L"*", 85, 828, 864, 76},
    {L"-", 86, 867, 903, 76},

    {L"Tab", 43, 0, 75, 109},
    {L"Q", 20, 78, 114, 109},
    {L"W", 26, 117, 153, 109},
    {L"E", 8, 156, 192, 109},
    {L"R", 21, 195, 231, 109},
    {L"T", 23, 234, 270, 109},
    {L"Y", 28, 273, 309, 109},
    {L"U", 24, 312, 348, 109},
    {L"I", 12, 351, 387, 109},
    {L"O", 18, 390, 426, 109},
    {L"P", 19, 429, 465, 109},
    {L"[", 47, 468, 503, 109},
    {L"]", 48, 507, 542, 109},
    {L"\\", 49, 546, 595, 109},
    {L"Del", 76, 616, 652, 109},
    {L"End", 77, 655, 691, 109},
    {L"PgDn", 78, 694, 730, 109},
    {L"7", 95, 750, 786, 109},
    {L"8", 96, 789, 825, 109},
    {L"9", 97, 828, 864, 109},
    {L"+", 87, 867, 903, 109, 170},

    {L"Caps", 57, 0, 85, 142},
    {L"A", 4, 88, 124, 142},
    {L"S", 22, 127, 163, 142},
    {L"D", 7, 166, 202, 142},
    {L"F", 9, 205, 241, 142},
    {L"G", 10, 244, 280, 142},
    {L"H", 11, 283, 319, 142},
    {L"J", 13, 322, 358, 142},
    {L"K", 14, 361, 397, 142},
    {L"L", 15, 400, 436, 142},
    {L";", 51, 439, 475, 142},
    {L"'", 52, 478, 514, 142},
    {L"Enter", 40, 517, 595, 142},
    {L"4", 92, 750, 786, 142},
    {L"5", 93, 789, 825, 142},
    {L"6", 94, 828, 864, 142},

    {L"Shift", 225, 0, 101, 175},
    {L"Z", 29, 104, 140, 175},
    {L"X", 27, 143, 179, 175},
    {L"C", 6, 182, 218, 175},
    {L"V", 25, 221, 257, 175},
    {L"B", 5, 260, 296, 175},
    {L"N", 17, 299, 335, 175},
    {L"M", 16, 338, 374, 175},
    {L",<", 54, 377, 413, 175},
    {L".>", 55, 416, 452, 175},
    {L"/?", 56, 455, 491, 175},
    {L"Shift", 229, 494, 595, 175},
    {L"Up", 82, 655, 691, 175},
    {L"1", 89, 750, 786, 175},
    {L"2", 90, 789, 825, 175},
    {L"3", 91, 828, 864, 175},
    {L"Enter", 88, 867, 903, 175, 236},

    {L"Ctrl", 224, 0, 50, 208},
    {L"Win", 227, 53, 103, 208},
    {L"Alt", 226, 106, 156, 208},
    {L"Space", 44, 159, 383, 208},
    {L"Alt", 230, 386, 436, 208},
    {L"Win", 231, 439, 489, 208},
    {L"App", 101, 492, 542, 208},
    {L"Ctrl", 228, 545, 595, 208},
    {L"Left", 80, 616, 652, 208},
    {L"Down", 81, 655, 691, 208},
    {L"Right", 79, 694, 730, 208},
    {L"0", 98, 750, 786, 208},
    {L".", 99, 789, 864, 208},
};

// Shows `shape` at once and from every later move over the control.
void ShowCursor(MControl& control, const wchar_t* name, CursorShape shape) {
    control.SetCursorEx(name);
    if (PaintManager* manager = control.GetManager()) {
        manager->SetCursor(shape);
    }
}

// A label centred on its item; one too wide for the item at the control's size is set smaller, down to
// kMinLabelPx, and then over two lines.
constexpr int kMinLabelPx = 9;
// The room for a label is the item width less this: a 36-pixel key leaves 32 pixels.
constexpr int kLabelPadding = 4;

// `style` is a copy, so shrinking it for one label leaves the caller's style at full size for the
// next item.
void DrawLabel(cairo_t* cr, const CRect& place, const std::wstring& text, TextStyle style, ARGB color) {
    const int room = place.Width() - kLabelPadding;
    bool wrap = false;
    // Shrinks one pixel at a time until the text fits. Once the size reaches kMinLabelPx and the
    // text is still too wide, it is drawn at that size over two lines instead.
    while (MRender::GetTextBounds(style, text).cx > room) {
        if (style.sizePx <= kMinLabelPx) {
            wrap = true;
            break;
        }
        --style.sizePx;
    }
    MRender::DrawTextW(cr, place, text, color, style, kAlignCenter, kVAlignCenter, wrap);
}

// Returns a moved copy, so the stored item rect always stays in content coordinates.
CRect Moved(CRect rect, int dx, int dy) {
    rect.OffsetRect(dx, dy);
    return rect;
}

} // namespace

KeyFuncControl::KeyFuncControl(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {
    SetDblClk(0);
}

KeyFuncControl::~KeyFuncControl() {
    ClearItems();
}

// Runs the rect through SetControlRect once the panel is attached, so ApplyContentSize applies the
// current content size.
void KeyFuncControl::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    SetControlRect(GetRect());
}

void KeyFuncControl::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    ApplyContentSize();
}

// Takes a copy of content_ under the lock and then works without the lock. A virtual size of 0
// means that direction fits. Example: content 903×236 in an 800×300 rect is wide, so the height
// becomes 236 + kScrollThickness and turns virtual only if that exceeds 300. The width becomes
// virtual at 903.
void KeyFuncControl::ApplyContentSize() {
    CSize content;
    {
        std::lock_guard guard(lock_);
        content = content_;
    }
    const CRect r = GetRect();
    // A bar across one direction hides a strip of the other: the content grows by it so nothing stays
    // under the bar.
    const bool wide = content.cx > r.Width();
    const bool tall = content.cy > r.Height();
    // The content.cy > 0 test keeps an empty list from gaining a bar's thickness.
    const int height = content.cy + (wide && content.cy > 0 ? kScrollThickness : 0);
    const int width = content.cx + (tall && content.cx > 0 ? kScrollThickness : 0);
    SetVirtualHeight(height > r.Height() ? height : 0);
    SetVirtualWidth(width > r.Width() ? width : 0);
}

// Builds the new list in a local vector and swaps it in under the lock, so the images load while
// the lock is free. Icon i spans x = i·50 to i·50 + 43; for example, item 2 spans 100..143.
void KeyFuncControl::InitItemInfo() {
    ClearItems();
    std::vector<std::unique_ptr<KeyFuncItem>> items;
    items.reserve(kItemCount);
    for (int i = 0; i < kIconItemCount; ++i) {
        auto item = std::make_unique<KeyFuncItem>();
        item->value = kIcons[i].value;
        item->rect = CRect(i * 50, 0, i * 50 + 43, kItemHeight);
        // An icon item holding no image is drawn with its text instead. That text stays empty
        // until SetItemDesc or UseDefaultDescriptions sets it.
        item->icon = Image::Load(Manager::ResolveSkinFile(kIcons[i].file));
        items.push_back(std::move(item));
    }
    for (const KeyEntry& key : kKeys) {
        auto item = std::make_unique<KeyFuncItem>();
        item->text = key.text;
        item->value = key.usage;
        item->rect = CRect(key.left, key.top, key.right, key.bottom ? key.bottom : key.top + kItemHeight);
        items.push_back(std::move(item));
    }
    // With the tables as they stand, the content comes to 903×236. The right edge is set by the
    // keypad column, and the bottom by the last row and the keypad Enter.
    CSize content;
    for (const auto& item : items) {
        content.cx = std::max(content.cx, item->rect.right);
        content.cy = std::max(content.cy, item->rect.bottom);
    }
    {
        std::lock_guard guard(lock_);
        items_ = std::move(items);
        content_ = content;
    }
    ApplyContentSize();
}

// Also resets content_ to zero. After a clear, ApplyContentSize must run before the virtual size
// matches, as InitItemInfo does.
void KeyFuncControl::ClearItems() {
    std::lock_guard guard(lock_);
    items_.clear();
    content_ = CSize();
    // Indexes into the old list would name other items of a rebuilt one.
    tooltipItem_ = -1;
    hovered_ = -1;
    pressed_ = -1;
    checked_ = -1;
}

// Renames only the first item holding `value`; a value that matches no item changes nothing. No
// repaint is requested.
void KeyFuncControl::SetItemDesc(int value, const std::wstring& text) {
    std::lock_guard guard(lock_);
    for (auto& item : items_) {
        if (item->value == value) {
            item->text = text;
            return;
        }
    }
}

// Looks only in the icon table, so a key's value gives an empty string.
const wchar_t* KeyFuncControl::DefaultDescription(int value) {
    for (const IconEntry& icon : kIcons) {
        if (icon.value == value) {
            return icon.description;
        }
    }
    return L"";
}

// Looks only in the key table, so an icon's value gives an empty string.
const wchar_t* KeyFuncControl::KeyLabel(int value) {
    for (const KeyEntry& key : kKeys) {
        if (key.usage == value) {
            return key.text;
        }
    }
    return L"";
}

void KeyFuncControl::UseDefaultDescriptions() {
    for (const IconEntry& icon : kIcons) {
        SetItemDesc(icon.value, icon.description);
    }
}

// Value 0 only clears the mark. Otherwise value, data2 and data3 must all match. Clearing pressed_
// as well makes GetCurItemData return false until the next press.
void KeyFuncControl::SetItemCheckByItemData(int value, int data2, int data3) {
    {
        std::lock_guard guard(lock_);
        checked_ = -1;
        pressed_ = -1;
        if (value != 0) {
            for (std::size_t i = 0; i < items_.size(); ++i) {
                const KeyFuncItem& item = *items_[i];
                if (item.value == value && item.data2 == data2 && item.data3 == data3) {
                    checked_ = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    UpdateControl(1, 0);
}

bool KeyFuncControl::GetCurItemData(int&, int& value, int& data2, int& data3, std::wstring& text) {
    std::lock_guard guard(lock_);
    // The pressed item, not the hovered one: the pointer may have left it since the press.
    const int pressed = pressed_;
    if (pressed < 0 || pressed >= static_cast<int>(items_.size())) {
        return false;
    }
    const KeyFuncItem& item = *items_[pressed];
    value = item.value;
    data2 = item.data2;
    data3 = item.data3;
    text = item.text;
    return true;
}

int KeyFuncControl::GetItemCount() {
    std::lock_guard guard(lock_);
    return static_cast<int>(items_.size());
}

// These getters return 0, an empty string, an empty rect or false for an index outside the list.
int KeyFuncControl::GetItemValue(int index) {
    std::lock_guard guard(lock_);
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index]->value : 0;
}

std::wstring KeyFuncControl::GetItemText(int index) {
    std::lock_guard guard(lock_);
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index]->text : std::wstring();
}

CRect KeyFuncControl::GetItemRect(int index) {
    std::lock_guard guard(lock_);
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index]->rect : CRect();
}

bool KeyFuncControl::HasItemIcon(int index) {
    std::lock_guard guard(lock_);
    return index >= 0 && index < static_cast<int>(items_.size()) && items_[index]->icon != nullptr;
}

CSize KeyFuncControl::GetContentSize() {
    std::lock_guard guard(lock_);
    return content_;
}

// The caller holds lock_. `pt` is in content coordinates; each item rect is moved by the control's
// top-left corner before the test. The first item hit wins, and -1 means no item.
int KeyFuncControl::ItemAt(CPoint pt) const {
    const CRect r = GetRect();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (Moved(items_[i]->rect, r.left, r.top).PtInRect(pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Takes window coordinates. A point over a visible scroll bar counts as outside the items.
bool KeyFuncControl::IsOnItems(CPoint pt) const {
    if (!GetRect().PtInRect(pt)) {
        return false;
    }
    for (const MControl* bar : {static_cast<const MControl*>(GetScrollVertical()),
                                static_cast<const MControl*>(GetScrollHorizontal())}) {
        if (bar->IsVisible() && bar->GetRect().PtInRect(pt)) {
            return false;
        }
    }
    return true;
}

void KeyFuncControl::HideItemTooltip() {
    tooltipItem_ = -1;
    // The routing shows a control's stored tooltip over the whole control: forget it as well.
    SetTooltip(L"");
    ClearTooltip();
}

int KeyFuncControl::OnControlMouseMove(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    // The routing hands this control its point moved into the content; the bars and the inside test
    // work on the window's.
    const CPoint offset = GetScrollOffset();
    const CPoint window(pt.x - offset.x, pt.y - offset.y);
    const int before = hovered_;
    int hovered = -1;
    if (IsOnItems(window)) {
        std::wstring tip;
        CRect tipRect;
        {
            std::lock_guard guard(lock_);
            hovered = ItemAt(pt);
            if (hovered >= 0) {
                const KeyFuncItem& item = *items_[hovered];
                // A tooltip appears only over an item whose value is above kLastKeyValue and which
                // has text. Its rect is moved back into window coordinates.
                if (item.value > kLastKeyValue && !item.text.empty()) {
                    tip = item.text;
                    const CRect r = GetRect();
                    tipRect = Moved(item.rect, r.left - offset.x, r.top - offset.y);
                }
            }
        }
        ShowCursor(*this, hovered >= 0 ? kCursorHand : kCursorArrow,
                   hovered >= 0 ? CursorShape::Hand : CursorShape::Arrow);
        if (!tip.empty()) {
            // Sets the tip only when the hovered item changes, so moving within one item leaves
            // the tooltip as it is.
            if (tooltipItem_ != hovered) {
                tooltipItem_ = hovered;
                SetTooltip(tip, tipRect);
            }
        } else if (tooltipItem_ >= 0) {
            HideItemTooltip();
        }
    } else {
        ShowCursor(*this, kCursorArrow, CursorShape::Arrow);
        PaintManager* manager = GetManager();
        // Also clears a tooltip the manager attributes to this control while tooltipItem_ is -1.
        if (tooltipItem_ >= 0 || (manager && manager->GetTooltipOwner() == GetControlID())) {
            HideItemTooltip();
        }
    }
    hovered_ = hovered;
    // Repaints only when the hovered index changed.
    if (hovered != before && IsVisible()) {
        UpdateControl(1, 0);
    }
    return 0;
}

int KeyFuncControl::OnControlLButtonDown(unsigned, CPoint pt) {
    const CPoint offset = GetScrollOffset();
    const CPoint window(pt.x - offset.x, pt.y - offset.y);
    if (!IsEnabled() || !GetRect().PtInRect(window)) {
        return 1;
    }
    int pressed = -1;
    if (IsOnItems(window)) {
        std::lock_guard guard(lock_);
        // The item under the pointer now: a wheel scroll since the last move leaves the hovered index
        // naming the item that was there before.
        pressed = ItemAt(pt);
    }
    hovered_ = pressed;
    pressed_ = pressed;
    // A press over a bar or between items sends index -1, which arrives as all bits set in the
    // unsigned wParam; GetCurItemData then returns false.
    SendMessageW(kNotifyPress, static_cast<unsigned>(pressed), 0);
    if (IsVisible()) {
        UpdateControl(1, 0);
    }
    return 1;
}

// Uses 64-bit arithmetic so that wanted × range cannot overflow. Returns false when nothing is
// hidden, when the bar has no range, or when SetPosition refuses.
bool KeyFuncControl::ScrollToPixel(int top) {
    CScrollVertical* bar = GetScrollVertical();
    const CRect r = GetRect();
    const std::int64_t hidden = std::int64_t(GetVirtualHeight()) - r.Height();
    const std::int64_t range = bar->GetRange();
    if (hidden <= 0 || range <= 0) {
        return false;
    }
    // The smallest position whose offset (position × hidden ÷ range, rounded down) is `top`.
    const std::int64_t wanted = std::clamp<std::int64_t>(top, 0, hidden);
    // Example: with 200 pixels hidden and a range of 100, top 50 gives (5000 + 199) / 200 = 25, an
    // offset of 50. Top 51 gives 26, an offset of 52: when no position lands exactly on `top`, the
    // next one past it is taken.
    const std::int64_t position = std::min<std::int64_t>((wanted * range + hidden - 1) / hidden, range);
    if (!bar->SetPosition(static_cast<int>(position))) {
        return false;
    }
    bar->UpdateControl(1, 0);
    UpdateControl(1, 0);
    return true;
}

int KeyFuncControl::OnControlScroll(int, unsigned down, CPoint) {
    // The wheel never reaches what lies beneath the picker, whether it can scroll or not.
    if (IsEnabled() && GetVirtualHeight() > GetRect().Height()) {
        // Moves by kWheelPixels from the present offset; ScrollToPixel clamps the target to
        // 0..hidden.
        ScrollToPixel(GetScrollOffset().y + (down ? kWheelPixels : -kWheelPixels));
    }
    return 1;
}

void KeyFuncControl::DrawControl(HDC& hdc, CRect) {
    const CPoint offset = GetScrollOffset();
    // The text style and colour are read before the lock is taken. Then each item is painted in
    // state 2 when checked or pressed, 1 when hovered, and 0 otherwise.
    DrawStatePictures(hdc, 1, 0, [&](cairo_t* cache, const CRect& slot, int) {
        const TextStyle style = GetTextStyle();
        const ARGB color = GetTextColor();
        int painted = 0;
        std::lock_guard guard(lock_);
        const int checked = checked_;
        const int pressed = pressed_;
        const int hovered = hovered_;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const KeyFuncItem& item = *items_[i];
            const CRect place = Moved(item.rect, slot.left - offset.x, slot.top - offset.y);
            // Items lying wholly outside the slot are skipped, and painted_ counts only the items
            // that were drawn.
            if (!place.Intersects(slot)) {
                continue;
            }
            const int index = static_cast<int>(i);
            const int state = index == checked || index == pressed ? 2 : index == hovered ? 1 : 0;
            // An item wider than kStretchMaxWidth, such as Space, gets its background sliced with
            // kFrameCorner corners.
            DrawImageSlice(cache, state, place, place.Width() > kStretchMaxWidth ? kFrameCorner : 0);
            if (item.icon) {
                // Centres a kIconSize square image in the item. Only items with no image fall back
                // to their label.
                const int x = place.left + (place.Width() - kIconSize) / 2;
                const int y = place.top + (place.Height() - kIconSize) / 2;
                MRender::DrawImage(cache, item.icon.get(), CRect(x, y, x + kIconSize, y + kIconSize), 0, 0,
                                   kIconSize, kIconSize);
            } else if (!item.text.empty()) {
                DrawLabel(cache, place, item.text, style, color);
            }
            ++painted;
        }
        painted_ = painted;
    });
}

int KeyFuncControl::DrawSubControls(HDC& hdc, CRect clip) {
    // While the panel is scrolling, it draws through DrawScrolledContent instead of the panel's
    // own child drawing.
    if (!IsScrolling()) {
        return MPanel::DrawSubControls(hdc, clip);
    }
    DrawScrolledContent(hdc, clip);
    return 1;
}

} // namespace vellum
