/*
 * Draws a keyboard picture and the keys placed on it, tracks which keys the pages check and
 * colour, and reports clicks, right clicks and frame selections to its owner. The key list, the
 * light-animation frames and the outline masks are guarded by lock_; the view's other state is
 * single atomic values that mouse handlers and the timer read without the lock. Every change goes
 * through Rerender, which marks the cached picture stale; DrawControl then rebuilds it with Render
 * according to mode_. InitControl must run before the timer can animate, and the owner adds keys
 * before setting light data, since the data is divided per key.
 */
#include "ui/controls/KeyboardCtrl.h"

#include "ui/controls/KeyboardTips.h"
#include "ui/framework/Image.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/PaintManager.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>
#include <cstdlib>

namespace vellum {

namespace {

constexpr int kOutlineRadius = 12;
constexpr float kOutlinePen = 2.0f;
// Colours here are ARGB with alpha in the top byte; Outline skips any colour whose alpha is 0.
constexpr ARGB kPlainFill{0xFF007ACC};
constexpr ARGB kTextWhite{0xFFFFFFFF};
constexpr ARGB kTextShadow{0xFF505050};
constexpr ARGB kMarked{0xFFFF0000};
constexpr ARGB kFramePen{0xFF4CFF29};
// The preview outline's RGB; each frame byte becomes its alpha, so the light data sets only the
// opacity.
constexpr std::uint32_t kPreviewRgb = 0x00FFFF;
constexpr int kLabelPx = 10;
// Height kept free at the bottom of a key that shows both a label and an icon; the icon starts at
// the top of that strip.
constexpr int kIconGap = 20;
// A drag updates the frame only after moving this far from where it last did, in x or in y.
constexpr int kFrameStep = 20;
// A frame narrower or lower than this selects nothing.
constexpr int kFrameMin = 6;
// Colours that SetLightModeColor (white) and SetMusicBrightness give every key.
constexpr COLORREF kWhite(0x00FFFFFF);
constexpr COLORREF kMusicColour(0x00FFFF00);
constexpr const wchar_t* kTipBackground = L"img_tip_bk.png";

// The rect is taken by value, so the caller's rect is left untouched and the moved copy is
// returned.
CRect Moved(CRect rect, int dx, int dy) {
    rect.OffsetRect(dx, dy);
    return rect;
}

// The room around a key's rectangle that its outline's pen and antialiasing reach into.
constexpr int kMaskPad = 2;

// Strokes a rounded rectangle of r's size with its top-left at (x, y), not r's own corner, so the
// same call serves direct drawing and drawing into a padded mask; it is never filled.
void StrokeOutline(cairo_t* cr, double x, double y, const CRect& r, ARGB colour) {
    MRender::DrawRoundRectange(cr, static_cast<float>(x), static_cast<float>(y),
                               static_cast<float>(r.Width()), static_cast<float>(r.Height()),
                               static_cast<float>(kOutlineRadius), colour, kOutlinePen, false, ARGB());
}

// An empty name gives no image without touching the skin folder; callers treat a null result as no
// picture or no icon.
std::shared_ptr<const Image> LoadSkinImage(const std::wstring& file) {
    if (file.empty()) {
        return nullptr;
    }
    return Image::Load(Manager::ResolveSkinFile(file));
}

} // namespace

KeyboardCtrl::KeyboardCtrl(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {
    // Double clicks and the panel's own scrolling are switched off.
    SetDblClk(0);
    SetEnableScroll(0);
}

KeyboardCtrl::~KeyboardCtrl() {
    // The animation tick must not reach a half-destroyed view: this waits for a running tick.
    if (PaintManager* manager = GetManager()) {
        manager->DeleteFSTimer(this);
    }
    SetRunTimer(0);
    // The panel's own (unused) bars go now, outside the child list's lock: destroyed under it, as the
    // base class would, a bar would take the animation tick's lock while holding the list's, the
    // reverse of the order a tick repaints this view in.
    RemoveAllControl();
    if (tips_) {
        tips_->Hide();
    }
}

// The timer is registered here, so the animation flag set earlier by SetAnimate only takes effect
// now; re-applying the current rect places the picture and requests the first render.
void KeyboardCtrl::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    AddMTimer();
    SetRunTimer(animate_ ? 1 : 0);
    SetControlRect(GetRect());
}

// Centres the picture horizontally and pins it to the top. Example: control 900 wide, picture 800
// gives originX_ 50; a picture wider than the control gets a negative origin and overhangs both
// sides equally. An empty rect leaves the old origin.
void KeyboardCtrl::PlacePicture(CRect rect) {
    const int width = width_;
    if (!rect.IsRectEmpty()) {
        originX_ = (rect.Width() - width) / 2;
        originY_ = 0;
    }
}

void KeyboardCtrl::SetControlRect(CRect rect) {
    // Without both dimensions the origin is left as it was.
    if (width_ != 0 && height_ != 0) {
        PlacePicture(rect);
    }
    MPanel::SetControlRect(rect);
    Rerender();
}

void KeyboardCtrl::SetControlVisible(int visible) {
    MPanel::SetControlVisible(visible);
    if (!visible) {
        hovered_ = -1;
        HideTip();
    }
}

void KeyboardCtrl::SetKeyboardImage(const std::wstring& file) {
    // The file is loaded before taking the lock, so a paint holding lock_ is not held up by disk
    // access.
    std::shared_ptr<const Image> picture = LoadSkinImage(file);
    {
        std::lock_guard guard(lock_);
        picture_ = std::move(picture);
    }
    Rerender();
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height) {
    // Negative sizes clamp to 0; Render then falls back to the picture's own size.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    PlacePicture(GetRect());
    Rerender();
}

// A key's index is its position at insertion and is returned to the caller. Its icon's size is
// read once here. When two keys share a code, per-key calls only ever reach the earlier one,
// because FindKey returns the first match.
int KeyboardCtrl::AddKeyItem(const std::wstring& label, const std::wstring& name, unsigned long keyCode,
                             CRect rect, const std::wstring& icon) {
    KeyInfo key;
    key.keyCode = static_cast<unsigned>(keyCode);
    key.label = label;
    key.name = name;
    key.rect = rect;
    key.icon = LoadSkinImage(icon);
    if (key.icon) {
        key.iconWidth = key.icon->Width();
        key.iconHeight = key.icon->Height();
    }
    std::lock_guard guard(lock_);
    key.index = static_cast<int>(keys_.size());
    keys_.push_back(std::move(key));
    return keys_.back().index;
}

void KeyboardCtrl::ClearItem() {
    {
        std::lock_guard guard(lock_);
        keys_.clear();
        masks_.clear();
        // Indexes into the old list would name keys of the next one.
        hovered_ = -1;
        selected_ = -1;
    }
    Rerender();
}

// A copy taken under the lock; later changes to the view do not show in it.
std::vector<KeyInfo> KeyboardCtrl::GetKeyItems() {
    std::lock_guard guard(lock_);
    return keys_;
}

int KeyboardCtrl::GetKeyCount() {
    std::lock_guard guard(lock_);
    return static_cast<int>(keys_.size());
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode) {
    mode_ = mode;
    Rerender();
}

void KeyboardCtrl::SetSelectItem(int index) {
    std::lock_guard guard(lock_);
    // An out-of-range index clears the selection; nothing is repainted.
    selected_ = index >= 0 && index < static_cast<int>(keys_.size()) ? index : -1;
}

// Caller must hold lock_. Returns the first key with this code, or null.
KeyInfo* KeyboardCtrl::FindKey(unsigned long keyCode) {
    for (KeyInfo& key : keys_) {
        if (key.keyCode == keyCode) {
            return &key;
        }
    }
    return nullptr;
}

void KeyboardCtrl::SetKeyCheck(unsigned long keyCode, int check) {
    std::lock_guard guard(lock_);
    if (KeyInfo* key = FindKey(keyCode)) {
        // Any non-zero check is stored as 1.
        key->check = check ? 1 : 0;
    }
}

int KeyboardCtrl::GetKeyCheck(unsigned long keyCode) {
    std::lock_guard guard(lock_);
    const KeyInfo* key = FindKey(keyCode);
    return key ? key->check : 0;
}

void KeyboardCtrl::ResetAllItemCheck(int check) {
    {
        std::lock_guard guard(lock_);
        for (KeyInfo& key : keys_) {
            key.check = check ? 1 : 0;
        }
        // The selection is dropped too, so a later SetAllSelectColor reaches only checked keys.
        selected_ = -1;
    }
    Rerender();
}

int KeyboardCtrl::GetCheckItemCount() {
    std::lock_guard guard(lock_);
    return static_cast<int>(
        std::count_if(keys_.begin(), keys_.end(), [](const KeyInfo& k) { return k.check; }));
}

void KeyboardCtrl::SetKeyColor(unsigned long keyCode, COLORREF color) {
    std::lock_guard guard(lock_);
    if (KeyInfo* key = FindKey(keyCode)) {
        key->color = color;
    }
}

COLORREF KeyboardCtrl::GetKeyColor(unsigned long keyCode) {
    std::lock_guard guard(lock_);
    const KeyInfo* key = FindKey(keyCode);
    return key ? key->color : COLORREF(0);
}

void KeyboardCtrl::ResetAllItemsColor(COLORREF color) {
    {
        std::lock_guard guard(lock_);
        for (KeyInfo& key : keys_) {
            key.color = color;
        }
    }
    Rerender();
}

// Recolours checked keys and the selected key. Example: keys 3 and 5 checked and 7 selected
// recolours three keys.
void KeyboardCtrl::SetAllSelectColor(COLORREF color) {
    {
        std::lock_guard guard(lock_);
        const int selected = selected_;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i].check || static_cast<int>(i) == selected) {
                keys_[i].color = color;
            }
        }
    }
    Rerender();
}

void KeyboardCtrl::SetCustomColor(COLORREF color) {
    // The colour a left click in kModeColours gives a key whose colour is 0.
    customColor_ = color;
}

void KeyboardCtrl::SetLightModeColor(int white, COLORREF color) {
    ResetAllItemsColor(white ? kWhite : color);
}

void KeyboardCtrl::SetMusicBrightness(int brightness) {
    // Setting the same brightness again returns early; a change recolours every key to
    // kMusicColour.
    if (musicBrightness_.exchange(brightness) == brightness) {
        return;
    }
    ResetAllItemsColor(kMusicColour);
}

// data holds one byte per key per frame, frames back to back, and the frame counter restarts at 0.
// Example: 104 keys and length 312 give 3 frames; length 320 also gives 3, and the last 8 bytes
// are never read.
void KeyboardCtrl::SetLightModeData(const unsigned char* data, int length) {
    {
        std::lock_guard guard(lock_);
        const int keys = static_cast<int>(keys_.size());
        frame_ = 0;
        ticks_ = 0;
        // No keys or no data: no frames (a view without keys has nothing to divide the data among).
        if (!data || length <= 0 || keys == 0) {
            frames_.clear();
            frameStride_ = 0;
            frameCount_ = 0;
        } else {
            frames_.assign(data, data + length);
            frameStride_ = keys;
            frameCount_ = length / keys;
        }
    }
    Rerender();
}

int KeyboardCtrl::GetLightFrameCount() {
    std::lock_guard guard(lock_);
    return frameCount_;
}

int KeyboardCtrl::GetLightFrame() {
    std::lock_guard guard(lock_);
    return frame_;
}

void KeyboardCtrl::SetLightSpeed(int speed) {
    // Speeds 0..3 give 5..2 ticks per frame (speed 3 advances every second tick); any other speed
    // gives 1, a frame every tick.
    tickDivisor_ = speed >= 0 && speed <= 3 ? 5 - speed : 1;
}

void KeyboardCtrl::SetAnimate(bool on) {
    animate_ = on;
    // Only switches the run flag; the timer itself is registered in InitControl.
    SetRunTimer(on ? 1 : 0);
}

void KeyboardCtrl::SetKeyDesc(unsigned long keyCode, const std::wstring& text) {
    std::lock_guard guard(lock_);
    if (KeyInfo* key = FindKey(keyCode)) {
        // The text replaces both the drawn label and the name shown in tips.
        key->label = text;
        key->name = text;
    }
}

void KeyboardCtrl::SetTipKey(unsigned long keyCode, const std::wstring& title, const std::wstring& text) {
    std::lock_guard guard(lock_);
    if (KeyInfo* key = FindKey(keyCode)) {
        key->tipTitle = title;
        key->tipText = text;
    }
}

void KeyboardCtrl::ResetTipKey() {
    std::lock_guard guard(lock_);
    for (KeyInfo& key : keys_) {
        key.tipTitle.clear();
        key.tipText.clear();
    }
}

void KeyboardCtrl::EnableKBTips(bool enable) {
    tipsEnabled_ = enable;
    if (!enable) {
        HideTip();
    }
}

void KeyboardCtrl::EnableFrameSelect(int enable) {
    frameSelect_ = enable;
}

// ---- tips ----

void KeyboardCtrl::SetTips(const KeyInfo* key, CRect keyRect, bool show) {
    if (!show || !key) {
        HideTip();
        return;
    }
    if (!tipsEnabled_) {
        return;
    }
    std::wstring second;
    std::wstring third;
    // Lines set by SetTipKey replace the default pair: the control's title, then the key's name.
    if (!key->tipTitle.empty() || !key->tipText.empty()) {
        second = key->tipTitle;
        third = key->tipText;
    } else {
        second = GetTitle();
        third = key->name;
    }
    // The tip window is created on first use and keeps its background image from then on.
    if (!tips_) {
        tips_ = std::make_unique<KeyboardTips>();
        tips_->LoadBKImage(kTipBackground);
    }
    PaintManager* manager = GetManager();
    // The tip points at the top centre of the key.
    const CPoint anchor(keyRect.left + keyRect.Width() / 2, keyRect.top);
    tips_->SetAirBladderMsg(key->name, second, third, anchor, manager ? manager->GetPaintWnd() : 0);
}

bool KeyboardCtrl::IsTipShown() const {
    return tips_ && tips_->IsShown();
}

std::vector<std::wstring> KeyboardCtrl::GetTipLines() const {
    if (!tips_) {
        return {};
    }
    const auto& lines = tips_->Lines();
    return {lines.begin(), lines.end()};
}

CRect KeyboardCtrl::GetTipRect() const {
    return tips_ && tips_->GetSafeHwnd() ? tips_->GetWindowRect() : CRect();
}

void KeyboardCtrl::HideTip() {
    if (tips_) {
        tips_->Hide();
    }
}

// The key is copied under the lock so the tip is built without holding it; the rect is converted
// from client to screen coordinates when there is a paint window.
void KeyboardCtrl::ShowTipFor(int index) {
    if (!tipsEnabled_) {
        return;
    }
    KeyInfo key;
    CRect rect;
    {
        std::lock_guard guard(lock_);
        if (index < 0 || index >= static_cast<int>(keys_.size())) {
            return;
        }
        key = keys_[index];
        rect = ClientRectOf(key);
    }
    if (PaintManager* manager = GetManager()) {
        CPoint topLeft = rect.TopLeft();
        if (HWND hwnd = manager->GetPaintWnd()) {
            ClientToScreen(hwnd, topLeft);
        }
        rect.MoveToXY(topLeft.x, topLeft.y);
    }
    SetTips(&key, rect, true);
}

// ---- hit tests and mouse ----

CRect KeyboardCtrl::ClientRectOf(const KeyInfo& key) const {
    const CRect r = GetRect();
    return Moved(key.rect, originX_ + r.left, originY_ + r.top);
}

// Caller must hold lock_. Returns the first key in list order that contains pt, so with
// overlapping keys the earlier one wins.
int KeyboardCtrl::KeyAt(CPoint pt) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (ClientRectOf(keys_[i]).PtInRect(pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int KeyboardCtrl::OnControlMouseMove(unsigned keys, CPoint pt) {
    if (!IsEnabled()) {
        return 0;
    }
    // After a press inside the control with frame selection on, a move holding either button drags
    // the frame and skips hover handling.
    if (pressed_ && frameSelect_ && (keys & (MK_LBUTTON | MK_RBUTTON))) {
        CalFrameSelect(pt);
        return 1;
    }
    const int before = hovered_;
    // Leaving the control clears the hover and hides the tip; a repaint is needed only if a key
    // was hovered before.
    if (!GetRect().PtInRect(pt)) {
        hovered_ = -1;
        HideTip();
        if (before != -1 && ShowsSelection()) {
            Rerender();
        }
        return 0;
    }
    // The first move onto a key only hovers it; the tip appears on a later move that stays within
    // it.
    if (before >= 0) {
        bool still = false;
        {
            std::lock_guard guard(lock_);
            still = before < static_cast<int>(keys_.size()) && ClientRectOf(keys_[before]).PtInRect(pt);
        }
        if (still) {
            // The second move inside the same key shows its tip.
            ShowTipFor(before);
            return 1;
        }
        HideTip();
    }
    // The pointer left the old key or none was hovered: find the new one and repaint only if the
    // hover changed.
    int hovered = -1;
    {
        std::lock_guard guard(lock_);
        hovered = KeyAt(pt);
    }
    hovered_ = hovered;
    if (hovered != before && ShowsSelection()) {
        Rerender();
    }
    return hovered >= 0 ? 1 : 0;
}

// Checks every key that meets the frame from the press point to the pointer, and unchecks all
// others.
void KeyboardCtrl::CalFrameSelect(CPoint pt) {
    if (!GetRect().PtInRect(pt)) {
        return;
    }
    // Throttle: with frameCurrent_ at (100,100), a move to (115,118) is ignored; (125,100)
    // updates. frameCurrent_ starts at the press point, so the first update needs more than 20
    // pixels of travel.
    if (std::abs(pt.x - frameCurrent_.x) <= kFrameStep && std::abs(pt.y - frameCurrent_.y) <= kFrameStep) {
        return;
    }
    frameCurrent_ = pt;
    frameActive_ = true;
    CRect frame(std::min(frameStart_.x, pt.x), std::min(frameStart_.y, pt.y), std::max(frameStart_.x, pt.x),
                std::max(frameStart_.y, pt.y));
    // A frame under 6 pixels wide or high becomes empty, which unchecks every key.
    if (frame.Width() < kFrameMin || frame.Height() < kFrameMin) {
        frame.SetRectEmpty();
    }
    {
        std::lock_guard guard(lock_);
        for (KeyInfo& key : keys_) {
            // Checks are replaced, not added: a key checked before but outside the frame loses its
            // check.
            key.check = !frame.IsRectEmpty() && ClientRectOf(key).Intersects(frame) ? 1 : 0;
        }
    }
    Rerender();
}

int KeyboardCtrl::OnControlLButtonDown(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 1;
    }
    // A frame from an earlier drag is cleared, and the view repainted to remove it.
    bool repaint = frameActive_.exchange(false);
    if (GetRect().PtInRect(pt)) {
        frameStart_ = pt;
        frameCurrent_ = pt;
        pressed_ = true;
        int key = -1;
        {
            std::lock_guard guard(lock_);
            // The key under the press itself: a press without a move before it still finds its key.
            key = KeyAt(pt);
        }
        hovered_ = key;
        // The selection moves to the key under the press, or to -1 off the keys.
        if (selected_.exchange(key) != key && ShowsSelection()) {
            repaint = true;
        }
    } else {
        pressed_ = false;
        frameStart_ = CPoint();
        frameCurrent_ = CPoint();
    }
    if (repaint) {
        Rerender();
    }
    return 1;
}

int KeyboardCtrl::OnControlLButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 1;
    }
    pressed_ = false;
    bool repaint = frameActive_.exchange(false);
    if (!GetRect().PtInRect(pt)) {
        if (repaint) {
            Rerender();
        }
        return 1;
    }
    // currentKeyCode_ is zeroed first, so a release on empty space inside the control leaves it 0.
    currentKeyCode_ = 0;
    int selected = selected_;
    unsigned code = 0;
    {
        std::lock_guard guard(lock_);
        // The selection was read before taking the lock, so it is checked against the current list
        // size.
        if (selected >= static_cast<int>(keys_.size())) {
            selected = -1;
        }
        if (selected >= 0) {
            KeyInfo& key = keys_[selected];
            // In kModeColours a click toggles the key between colour 0 and customColor_. Example:
            // the default 0x0000E1FF is non-zero, so the first click sets 0 and the next sets
            // customColor_.
            if (mode_ == kModeColours) {
                key.color = key.color.Value() != 0 ? COLORREF(0) : customColor_.load();
                repaint = true;
            }
            code = key.keyCode;
        }
    }
    currentKeyCode_ = code;
    if (repaint) {
        Rerender();
    }
    // Reported on every release inside the control, with -1 (as unsigned) and code 0 when no key
    // is selected.
    SendMessageW(kNotifyClick, static_cast<unsigned>(selected), static_cast<long>(code));
    return 1;
}

int KeyboardCtrl::OnControlRButtonDown(unsigned, CPoint pt) {
    // A right press only starts a frame drag; it neither hovers nor selects.
    if (!IsEnabled() || !frameSelect_) {
        return 1;
    }
    if (GetRect().PtInRect(pt)) {
        frameStart_ = pt;
        frameCurrent_ = pt;
        pressed_ = true;
    } else {
        pressed_ = false;
        frameStart_ = CPoint();
        frameCurrent_ = CPoint();
    }
    return 1;
}

int KeyboardCtrl::OnControlRButtonUp(unsigned, CPoint pt) {
    if (!IsEnabled()) {
        return 1;
    }
    pressed_ = false;
    // A drawn frame ends the drag: repaint to remove it and report the frame selection instead of
    // a right click.
    if (frameActive_.exchange(false)) {
        Rerender();
        SendMessageW(kNotifyFrameSelected, 0, 0);
        return 1;
    }
    if (!GetRect().PtInRect(pt)) {
        return 1;
    }
    int key = -1;
    unsigned code = 0;
    {
        std::lock_guard guard(lock_);
        key = KeyAt(pt);
        code = key >= 0 ? keys_[key].keyCode : 0;
    }
    hovered_ = key;
    currentKeyCode_ = code;
    if (selected_.exchange(key) != key && ShowsSelection()) {
        Rerender();
    }
    SendMessageW(kNotifyRightClick, static_cast<unsigned>(key), static_cast<long>(code));
    return 1;
}

// ---- animation ----

int KeyboardCtrl::OnControlTimer() {
    // Every tick is acknowledged; only kModePreview animates.
    SetTicked(1);
    if (mode_ != kModePreview) {
        return 0;
    }
    bool advanced = false;
    {
        std::lock_guard guard(lock_);
        if (frameCount_ <= 0) {
            return 0;
        }
        // Before the first SetLightSpeed the divisor is 0: a frame every tick.
        if (++ticks_ >= tickDivisor_) {
            ticks_ = 0;
            // Frames wrap: with 3 frames the sequence is 0, 1, 2, 0.
            frame_ = (frame_ + 1) % frameCount_;
            advanced = true;
        }
    }
    if (advanced) {
        Rerender();
    }
    return advanced ? 1 : 0;
}

// ---- painting ----

void KeyboardCtrl::Rerender() {
    // Stale at once, whether or not the request reaches a window: the next paint renders again.
    MarkCacheValid(0);
    UpdateControl(1, 0);
}

// Labels are drawn twice, in the shadow colour one pixel down and right, then in white on top.
void KeyboardCtrl::DrawTextAndIcon(cairo_t* cr, const TextStyle& style, const KeyInfo& key,
                                   const CRect& rect) const {
    auto label = [&](const CRect& place) {
        // A label wider than its key goes over two lines rather than past the key's edges.
        const bool wrap = MRender::GetTextBounds(style, key.label).cx > place.Width() - 2;
        MRender::DrawTextW(cr, Moved(place, 1, 1), key.label, kTextShadow, style, kAlignCenter, kVAlignCenter,
                           wrap);
        MRender::DrawTextW(cr, place, key.label, kTextWhite, style, kAlignCenter, kVAlignCenter, wrap);
    };
    if (!key.icon) {
        label(rect);
        return;
    }
    const int w = key.iconWidth;
    const int h = key.iconHeight;
    // With a label, the label takes the key minus the bottom kIconGap strip and the icon is
    // centred horizontally at the top of that strip.
    if (!key.label.empty()) {
        label(CRect(rect.left, rect.top, rect.right, rect.bottom - kIconGap));
        const int x = rect.left + (rect.Width() - w) / 2;
        const int y = rect.bottom - kIconGap;
        MRender::DrawImage(cr, key.icon.get(), CRect(x, y, x + w, y + h), 0, 0, w, h);
    } else {
        // Icon only: centred both ways. Example: a key 40 wide with a 16-wide icon puts it 12
        // pixels in.
        const int x = rect.left + (rect.Width() - w) / 2;
        const int y = rect.top + (rect.Height() - h) / 2;
        MRender::DrawImage(cr, key.icon.get(), CRect(x, y, x + w, y + h), 0, 0, w, h);
    }
}

// Draws into the state picture's slot; the mode is read once and lock_ is held for the whole pass,
// so keys cannot change mid-paint.
void KeyboardCtrl::Render(cairo_t* cr, const CRect& slot) {
    ++renders_;
    const int mode = mode_;
    const int ox = slot.left + originX_;
    const int oy = slot.top + originY_;
    std::lock_guard guard(lock_);
    // Plain mode ignores the picture: each key is filled in kPlainFill, inset by 1 pixel, and
    // labelled.
    if (mode == kModePlain) {
        TextStyle style = GetTextStyle();
        style.sizePx = kLabelPx;
        for (const KeyInfo& key : keys_) {
            CRect r = Moved(key.rect, ox, oy);
            r.DeflateRect(1, 1);
            MRender::DrawColor(cr, r, kPlainFill);
            DrawTextAndIcon(cr, style, key, r);
        }
        return;
    }
    // Modes outside kModeCustom..kModeMusic, or with no picture loaded, draw nothing.
    if (mode < kModeCustom || mode > kModeMusic || !picture_) {
        return;
    }
    // A zero width or height means the picture's own size; otherwise the picture is stretched to
    // width_ by height_.
    const int width = width_ > 0 ? width_.load() : picture_->Width();
    const int height = height_ > 0 ? height_.load() : picture_->Height();
    MRender::DrawImage(cr, picture_.get(), CRect(ox, oy, ox + width, oy + height), 0, 0, picture_->Width(),
                       picture_->Height());
    const int hovered = hovered_;
    const int selected = selected_;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const KeyInfo& key = keys_[i];
        const CRect r = Moved(key.rect, ox, oy);
        const int index = static_cast<int>(i);
        switch (mode) {
        case kModeCustom:
            // Custom mode outlines in red only keys that are checked, hovered or selected.
            if (key.check || index == hovered || index == selected) {
                Outline(cr, r, kMarked);
            }
            break;
        case kModePreview: {
            unsigned opacity = 255;
            // Keys beyond frameStride_, added after the data was set, stay fully opaque.
            if (frameCount_ > 0 && index < frameStride_) {
                const std::size_t at = static_cast<std::size_t>(frameStride_) * frame_ + i;
                if (at < frames_.size()) {
                    opacity = frames_[at];
                }
            }
            // Example: a frame byte of 0x80 gives ARGB 0x8000FFFF; a byte of 0 gives alpha 0,
            // which Outline skips.
            Outline(cr, r, ARGB(opacity << 24 | kPreviewRgb));
            break;
        }
        default:
            Outline(cr, r, ColorRefToARGB(key.color));
            break;
        }
    }
}

// Caller must hold lock_, which guards masks_.
void KeyboardCtrl::Outline(cairo_t* cr, const CRect& r, ARGB colour) {
    if (colour.Alpha() == 0 || r.IsRectEmpty()) {
        return;
    }
    double sx = 1;
    double sy = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr), &sx, &sy);
    // The device scale is truncated to a whole number of at least 1, so the masks are sharp at
    // high DPI and cached per scale.
    const int scale = std::max(1, static_cast<int>(sx));
    auto found = std::find_if(masks_.begin(), masks_.end(),
                              [&](const OutlineMask& m) { return m.size == r.Size() && m.scale == scale; });
    if (found == masks_.end()) {
        // Stroking a rounded rectangle costs far more than blending a small mask: 104 keys come in a
        // handful of sizes.
        OutlineMask made{r.Size(), scale, {}};
        const int w = r.Width() + 2 * kMaskPad;
        const int h = r.Height() + 2 * kMaskPad;
        made.mask = MakeImageSurface(CAIRO_FORMAT_A8, w * scale, h * scale);
        // If no mask surface can be made, the outline is stroked directly and nothing is cached.
        if (!made.mask || cairo_surface_status(made.mask.get()) != CAIRO_STATUS_SUCCESS) {
            StrokeOutline(cr, r.left, r.top, r, colour);
            return;
        }
        cairo_surface_set_device_scale(made.mask.get(), scale, scale);
        {
            const CairoContext context = MakeCairoContext(made.mask.get());
            // Opaque black is stroked into the A8 mask at the pad offset; only its alpha is kept,
            // and the real colour comes from the source at blend time.
            StrokeOutline(context.get(), kMaskPad, kMaskPad, r, ARGB(0xFF000000));
        }
        cairo_surface_flush(made.mask.get());
        masks_.push_back(std::move(made));
        found = masks_.end() - 1;
    }
    cairo_save(cr);
    SetSourceARGB(cr, colour);
    // The mask is placed back by the pad, so the outline lands exactly where a direct stroke at r
    // would.
    cairo_mask_surface(cr, found->mask.get(), r.left - kMaskPad, r.top - kMaskPad);
    cairo_restore(cr);
}

// The selection frame is drawn straight onto the target, over the cached picture, as a dashed
// green rectangle clipped to the control.
void KeyboardCtrl::DrawFrame(HDC& hdc) const {
    const CRect frame(std::min(frameStart_.x, frameCurrent_.x), std::min(frameStart_.y, frameCurrent_.y),
                      std::max(frameStart_.x, frameCurrent_.x), std::max(frameStart_.y, frameCurrent_.y));
    const CRect r = GetRect();
    cairo_save(hdc);
    cairo_rectangle(hdc, r.left, r.top, r.Width(), r.Height());
    cairo_clip(hdc);
    const double dots[] = {kOutlinePen, kOutlinePen};
    cairo_set_dash(hdc, dots, 2, 0);
    cairo_set_line_width(hdc, kOutlinePen);
    SetSourceARGB(hdc, kFramePen);
    cairo_rectangle(hdc, frame.left, frame.top, frame.Width(), frame.Height());
    cairo_stroke(hdc);
    cairo_restore(hdc);
}

// The cached picture is redrawn through Render only when stale. The frame is drawn on top only in
// custom mode while a drag is active.
void KeyboardCtrl::DrawControl(HDC& hdc, CRect) {
    DrawStatePictures(hdc, 1, 0, [&](cairo_t* cache, const CRect& slot, int) { Render(cache, slot); });
    if (frameActive_ && mode_ == kModeCustom) {
        DrawFrame(hdc);
    }
}

} // namespace vellum
