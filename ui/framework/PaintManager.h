#pragma once

// The control host of one window: it owns the top-level control lists, turns window messages into
// control input and repaint requests into invalidated rectangles, and keeps the documented interface
// of the window's drawing side. Each job is a collaborator of its own:
//   MouseRouter     mouse routing, hover, press, capture, tracking, wheel, window drag
//   KeyboardFocus   the focus control, keys and Tab navigation
//   WindowPainter   background, composition in the kept back buffer, layered alpha, presenting
//   ImageCache      skin images, PrivateFonts the private fonts
//   MessageOverlay  the message box and progress overlay, TextCaret the caret
//   ControlTimers   the controls' window timers, AnimationTicker the animation tick

#include "ui/framework/AnimationTicker.h"
#include "ui/framework/CairoPtr.h"
#include "ui/framework/ControlList.h"
#include "ui/framework/ControlTimers.h"
#include "ui/framework/Gdi.h"
#include "ui/framework/ImageCache.h"
#include "ui/framework/ImgResInfo.h"
#include "ui/framework/KeyboardFocus.h"
#include "ui/framework/MObject.h"
#include "ui/framework/MessageOverlay.h"
#include "ui/framework/MouseRouter.h"
#include "ui/framework/PrivateFonts.h"
#include "ui/framework/TextCaret.h"
#include "ui/framework/WinTypes.h"
#include "ui/framework/WindowPainter.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vellum {

class MControl;
class MWindow;
class ToolTipWindow;

class PaintManager {
public:
    // Window timer ids of the overlay and the caret.
    static constexpr UINT kTimerMessageHold = MessageOverlay::kTimerHold;
    static constexpr UINT kTimerMessageFade = MessageOverlay::kTimerFade;
    static constexpr UINT kTimerProgress = MessageOverlay::kTimerProgress;
    static constexpr UINT kTimerCaret = TextCaret::kTimerBlink;
    // Control timers take window timer ids from here on, kept apart from the ids above.
    static constexpr UINT kControlTimerBase = ControlTimers::kIdBase;
    static constexpr COLORREF kDefaultBackColor = WindowPainter::kDefaultBackColor;
    static constexpr COLORREF kDefaultBorderColor = WindowPainter::kDefaultBorderColor;

    // `owner` is what top-level controls see as their parent (the dialog's MObject side).
    explicit PaintManager(MObject* owner = nullptr);
    ~PaintManager();
    PaintManager(const PaintManager&) = delete;
    PaintManager& operator=(const PaintManager&) = delete;

    void Init(HWND hwnd, MWindow* window);
    // Releases controls, timers, images and fonts (at WM_NCDESTROY).
    void DestroyData();
    bool IsInitialized() const { return initialized_; }
    HWND GetPaintWnd() const { return hwnd_; }
    MWindow* GetMDialog() const { return window_; }
    MObject* GetOwner() const { return owner_; }
    void SetOwner(MObject* owner) { owner_ = owner; }

    // Window messages; a non-zero result means handled.
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Tab navigation and tooltip relay; 1 when the message is consumed.
    int PreTranslateMessage(const MSG& msg);

    // The window's controls.
    MControl* CreateArea(MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                         const wchar_t* text, int a, int b);
    MControl* CreateControl(MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                            const wchar_t* text, int a, int b);
    // Adds a control made with its constructor (list 0 areas, 1 controls); the window owns it.
    MControl* AddControl(std::unique_ptr<MControl> control, unsigned list = 1);
    MControl* GetControl(unsigned id);
    void RemoveControl(MControl* control);
    // Drops every reference the window keeps to a control that is about to go (focus, hover, tooltip
    // owner, caret, timers, animation tick). `notify` tells a focused control that it lost the focus.
    void ForgetControl(MControl* control, bool notify);
    void ClearAllControls();
    void ClearAreaControls();
    void ClearControls();
    std::vector<MControl*> GetControls();
    std::vector<MControl*> GetAreas();

    // Input state.
    MControl* GetFocusControl() const { return focus_.Get(); }
    void SetFocusControl(MControl* control);
    MControl* GetHoverControl() const { return mouse_.Hover(); }
    // The control that takes typed text (an open text editor). While one is set, key presses and typed
    // characters reach it before anything else. It ends (OnTextInputEnd) when another one is set or it
    // is cleared, on a press outside it, when the window loses activation, when the focus moves to a
    // control that is not one of its ancestors, and when it goes away.
    void SetTextInput(MControl* control);
    MControl* GetTextInput() const { return textInput_; }
    // Ends the text input unless it is `keep` or lies inside it (the focus or a press moved to `keep`).
    void EndTextInputOutside(MControl* keep);
    void SetWindowDrag(int on) { mouse_.SetWindowDrag(on); }
    int GetWindowDrag() const { return mouse_.GetWindowDrag(); }
    void SetWindowMaxSize(CSize size) { maxSize_ = size; }
    CSize GetWindowManSize() const { return maxSize_; }
    void SetWindowMixSize(CSize size) { minSize_ = size; }
    CSize GetWindowMinSize() const { return minSize_; }
    void SetCaptionRect(CRect rect) { caption_ = rect; }
    CRect GetCaptionRect() const { return caption_; }
    void SetCursor(CursorShape shape);

    // Tooltip.
    void SetTooltip(const std::wstring& text, CRect rect);
    void ClearTooltip();
    // Hides a shown tooltip and forgets its owner (the pointer moved off it).
    void HideTooltip();
    unsigned GetTooltipOwner() const { return tooltipOwner_; }
    void SetTooltipOwner(unsigned id) { tooltipOwner_ = id; }
    ToolTipWindow* GetToolTipWnd() const { return tooltip_.get(); }

    // Repaint.
    long OnControlUpdate(CRect rect, int redraw, MControl* control);
    void Invalidate();
    void InvalidateRect(CRect rect, int erase);

    // Painting settings.
    void SetBackColor(COLORREF background, COLORREF border);
    COLORREF GetBackColor() const { return painter_.GetBackColor(); }
    COLORREF GetBorderColor() const { return painter_.GetBorderColor(); }
    int LoadBKImage(const std::wstring& file);
    int LoadBKImage(unsigned resourceId, const std::wstring& type);
    void SetBackMode(enumBackMode mode, int corner);
    void SetLayeredWindow(int layered);
    int IsLayered() const { return painter_.IsLayered(); }
    void SetScrollResID(unsigned vertical, unsigned horizontal) {
        scrollV_ = vertical;
        scrollH_ = horizontal;
    }
    unsigned GetScrollVID() const { return scrollV_; }
    unsigned GetScrollHID() const { return scrollH_; }
    void SetDefaultEnabledColor(ARGB color) { enabledColor_ = color; }
    ARGB GetDefaultEnabledColor() const { return enabledColor_; }

    // Paints the update area (WM_PAINT).
    void OnPaint();
    // Composes `area` of the client into `target` (client-sized ARGB32 surface): background, controls,
    // caret, layered fix-up and overlay. Used by OnPaint and by tests and benchmarks.
    void Compose(cairo_surface_t* target, CRect area);

    // Message box overlay.
    void SetMessage(const std::wstring& text, CRect rect, MsgLevel level);
    void SetProgress(int percent, const std::wstring& text, CRect rect);
    int GetMessageOpacity() const { return overlay_.Opacity(); }
    int GetProgressShown() const { return overlay_.ProgressShown(); }
    CRect GetMessageRect() const { return overlay_.Rect(); }

    // Image cache: loads from the skin folder once per file; null when it cannot be loaded (then
    // nothing is cached and a later call tries again).
    ImgResInfo* AddImgResInfo(const wchar_t* file, int count);
    ImgResInfo* AddImgResInfo(unsigned resourceId, const std::wstring& type, int count, int = 0);
    void ClearImgResInfo();

    // Private fonts: a face name registered for a font file; returns the family name to draw with.
    // FindTempFont falls back to the installed fonts; empty when there is no such font.
    std::wstring AddTempFont(const wchar_t* face, const wchar_t* file);
    std::wstring FindTempFont(const wchar_t* face);
    void ClearTempFont();

    // Animation tick on its own thread.
    unsigned SetMTimer(unsigned periodMs);
    void KillMTimer(unsigned id);
    void KillMTimer();
    void AddMTimer(MControl* control);
    void DeleteFSTimer(MControl* control);
    // Called by the tick thread.
    void OnAnimationTick();

    // Control timers.
    int SetTimer(MControl* control, unsigned key, unsigned elapseMs);
    int KillTimer(MControl* control, unsigned key);
    void KillTimer(MControl* control);
    void ClearTimers();

    // Caret of the focused text control.
    void CreateCaret(int width, int height);
    void ShowCaret(int show);
    void SetCaretPos(MControl* owner, int x, int y);
    MControl* GetCurrentCaretObject() const { return caret_.Owner(); }
    void DrawCaret(HDC hdc, CRect clip);
    int IsCaretVisible() const { return caret_.IsVisible(); }

    // Window geometry.
    CRect GetClientRect() const;
    CRect GetWindowRect() const;
    CSize GetClientSize() const;
    LRESULT SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam);
    bool PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    MControl* Attach(std::unique_ptr<MControl> control, unsigned list);
    int OnTimer(UINT id);

    MObject* owner_ = nullptr;
    HWND hwnd_ = 0;
    MWindow* window_ = nullptr;
    std::atomic<bool> initialized_ = false;
    std::atomic<MControl*> textInput_ = nullptr;

    ControlList areas_;
    ControlList controls_;

    KeyboardFocus focus_{*this, controls_};
    MouseRouter mouse_{*this, controls_, focus_};
    CSize minSize_;
    CSize maxSize_;
    CRect caption_;
    std::unique_ptr<ToolTipWindow> tooltip_;
    std::atomic<unsigned> tooltipOwner_ = 0;

    unsigned scrollV_ = 0;
    unsigned scrollH_ = 0;
    ARGB enabledColor_{0xFFFFFFFF};

    MessageOverlay overlay_{*this};
    TextCaret caret_{*this};
    WindowPainter painter_{*this, areas_, controls_, caret_, overlay_};

    ImageCache images_;
    PrivateFonts fonts_;

    AnimationTicker animation_;
    // Set while the window's controls are destroyed, after the tick has stopped: they need not
    // leave it one by one (which would take the tick's lock under the control tree's).
    std::atomic<bool> tickStopped_ = false;
    ControlTimers controlTimers_{*this};
};

} // namespace vellum
