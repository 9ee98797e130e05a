#pragma once

// The keyboard view: a picture of the whole keyboard with one clickable item per physical key laid
// over it. The program adds the keys from the keyboard layout (AddKeyItem, in file order), sets the
// picture and its size, then uses the view in one of its modes: to pick the key to re-assign, to
// choose the keys that take a custom colour, and to preview lighting.
//
// Modes (SetKeyboardCtrlMode):
//   kModePlain   100  no picture; each key a blue rectangle with its label and icon
//   kModeCustom  101  picture; red outline on checked, hovered and selected keys; rubber-band frame
//   kModePreview 102  picture; outline whose opacity follows the light frames (SetLightModeData)
//   kModeColours 103  picture; outline in each key's colour; a click toggles the key's colour
//   kModeMusic   104  picture; outline in each key's colour
//
// Notifications to the parent: 2 on a left click released inside (wParam = selected index or -1,
// lParam = its key code or 0); 5 on a right click released inside without a frame (wParam = the key
// under the mouse or -1, lParam = its code or 0); 24 when a frame drawn with the right button ends.
//
// Per-key operations address the first key with the given code; indexes from outside are checked.
// The key list and the light frames are changed from worker and animation threads as well as the
// window thread: every walk or change holds the view's lock, and the repaint request goes out after it
// is released. The whole keyboard is rendered into the control's cached picture, again only after a
// change that shows: hover and selection only in the custom mode, where they are drawn.
//
// The tip (second move of the pointer inside the same key, when tips are enabled) belongs to the
// window thread, like the mouse input and the rubber band.

#include "ui/controls/KeyInfo.h"
#include "ui/framework/CairoPtr.h"
#include "ui/framework/MPanel.h"
#include "ui/framework/TextStyle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vellum {

class KeyboardTips;

class KeyboardCtrl : public MPanel {
public:
    static constexpr int kModePlain = 100;
    static constexpr int kModeCustom = 101;
    static constexpr int kModePreview = 102;
    static constexpr int kModeColours = 103;
    static constexpr int kModeMusic = 104;

    static constexpr unsigned kNotifyClick = 2;
    static constexpr unsigned kNotifyRightClick = 5;
    static constexpr unsigned kNotifyFrameSelected = 24;

    KeyboardCtrl(MObject* parent, unsigned id, CRect rect, int visible = 1);
    ~KeyboardCtrl() override;

    // The keyboard picture, a file of the skin folder; one that cannot be loaded leaves none.
    void SetKeyboardImage(const std::wstring& file);
    // The picture's drawn size; it is centred horizontally in the control.
    void SetWidthAndHeight(int width, int height);

    // Appends a key (not repainted); its index. An icon that cannot be loaded leaves none.
    int AddKeyItem(const std::wstring& label, const std::wstring& name, unsigned long keyCode, CRect rect,
                   const std::wstring& icon = {});
    void ClearItem();
    // Copies of the keys, in list order.
    std::vector<KeyInfo> GetKeyItems();
    int GetKeyCount();

    void SetKeyboardCtrlMode(int mode);
    int GetKeyboardCtrlMode() const { return mode_; }
    void SetSelectItem(int index);
    int GetSelectItem() const { return selected_; }
    int GetHoverItem() const { return hovered_; }

    void SetKeyCheck(unsigned long keyCode, int check);
    int GetKeyCheck(unsigned long keyCode);
    void ResetAllItemCheck(int check = 0);
    int GetCheckItemCount();

    void SetKeyColor(unsigned long keyCode, COLORREF color);
    COLORREF GetKeyColor(unsigned long keyCode); // 0 when no key has the code
    void ResetAllItemsColor(COLORREF color);
    void SetAllSelectColor(COLORREF color);
    void SetCustomColor(COLORREF color);
    void SetLightModeColor(int white, COLORREF color);
    void SetMusicBrightness(int brightness);

    // Light preview frames: one opacity byte per key and frame, frame after frame; a copy is kept.
    // length / key count frames (none without keys or data). Keys added later show at full opacity.
    void SetLightModeData(const unsigned char* data, int length);
    int GetLightFrameCount();
    int GetLightFrame();
    // Speed 0..3 advance a frame every 5..2 ticks, any other speed every tick (also before the first
    // call).
    void SetLightSpeed(int speed);
    // Whether the window's animation tick advances the preview; on by default. The window's tick must
    // run (PaintManager::SetMTimer) for the preview to move.
    void SetAnimate(bool on);

    void SetKeyDesc(unsigned long keyCode, const std::wstring& text);
    void SetTipKey(unsigned long keyCode, const std::wstring& title, const std::wstring& text);
    void ResetTipKey();
    void EnableKBTips(bool enable);
    void EnableFrameSelect(int enable);
    int GetCurrentKeyValue() const { return currentKeyCode_; }

    // The tip over `key` (rect in screen coordinates); its three lines as shown, for tests.
    void SetTips(const KeyInfo* key, CRect keyRect, bool show);
    bool IsTipShown() const;
    std::vector<std::wstring> GetTipLines() const;
    // The tip window's rectangle on the screen; empty before the first tip.
    CRect GetTipRect() const;

    // For tests and benchmarks: how often the whole keyboard was rendered into the cached picture, the
    // picture's origin in the control, the animation's tick divisor and whether a frame is being drawn.
    int GetRenderCount() const { return renders_; }
    CPoint GetPictureOrigin() const { return CPoint(originX_, originY_); }
    int GetTickDivisor() const { return tickDivisor_; }
    bool IsFrameActive() const { return frameActive_; }
    bool GetAnimate() const { return animate_; }

    const wchar_t* GetClassNameW() const override { return L"KeyboardCtrl"; }
    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    // A hidden view hides its tip.
    void SetControlVisible(int visible) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;
    int OnControlMouseMove(unsigned keys, CPoint pt) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlLButtonUp(unsigned keys, CPoint pt) override;
    int OnControlRButtonDown(unsigned keys, CPoint pt) override;
    int OnControlRButtonUp(unsigned keys, CPoint pt) override;

private:
    // Repaint request with a fresh rendering; callers must not hold the lock.
    void Rerender();
    // The window client rectangle of a key (picture coordinates moved by the origin and the control's
    // top-left corner).
    CRect ClientRectOf(const KeyInfo& key) const;
    // The first key containing `pt` (window client coordinates), -1 for none. Must hold the lock.
    int KeyAt(CPoint pt) const;
    // The first key with `keyCode`, null for none. Must hold the lock.
    KeyInfo* FindKey(unsigned long keyCode);
    // Places the picture in a control of `rect`.
    void PlacePicture(CRect rect);
    // Rubber-band selection for a move to `pt` with a button held.
    void CalFrameSelect(CPoint pt);
    // Shows the tip over key `index`, hides it for -1.
    void ShowTipFor(int index);
    void HideTip();
    // The whole keyboard, by mode, into the cached picture.
    void Render(cairo_t* cr, const CRect& slot);
    void DrawTextAndIcon(cairo_t* cr, const TextStyle& style, const KeyInfo& key, const CRect& rect) const;
    void DrawFrame(HDC& hdc) const;
    // Strokes the outline of `r` in `colour`, through a mask made once for each key size and scale.
    // Must hold the lock.
    void Outline(cairo_t* cr, const CRect& r, ARGB colour);
    // Whether hover and selection show in the current mode.
    bool ShowsSelection() const { return mode_ == kModeCustom; }

    // Guards the key list, the picture and the light frames.
    mutable std::mutex lock_;
    std::vector<KeyInfo> keys_;
    std::shared_ptr<const Image> picture_;
    std::vector<unsigned char> frames_;
    int frameStride_ = 0; // keys per frame when the frames were given
    int frameCount_ = 0;
    int frame_ = 0;
    int ticks_ = 0;

    std::atomic<int> mode_ = kModePlain;
    std::atomic<int> selected_ = -1;
    std::atomic<int> hovered_ = -1;
    std::atomic<unsigned> currentKeyCode_ = 0;
    std::atomic<int> originX_ = 6;
    std::atomic<int> originY_ = 6;
    std::atomic<int> width_ = 0;
    std::atomic<int> height_ = 0;
    std::atomic<int> musicBrightness_ = 255;
    std::atomic<int> tickDivisor_ = 0;
    std::atomic<COLORREF> customColor_ = COLORREF(0x000000FF);
    std::atomic<bool> tipsEnabled_ = false;
    std::atomic<int> frameSelect_ = 0;
    std::atomic<bool> animate_ = true;
    std::atomic<int> renders_ = 0;

    // The rubber band: window thread only.
    std::atomic<bool> frameActive_ = false;
    bool pressed_ = false; // a press inside started a possible frame
    CPoint frameStart_;
    CPoint frameCurrent_;

    std::unique_ptr<KeyboardTips> tips_;

    // The outline of a key size, as coverage: every key of that size has the same one.
    struct OutlineMask {
        CSize size;
        int scale = 1;
        CairoSurface mask;
    };
    std::vector<OutlineMask> masks_; // guarded by the lock
};

} // namespace vellum
