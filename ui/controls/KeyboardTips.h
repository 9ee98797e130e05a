#pragma once

// The floating tip of the keyboard view: a small layered popup standing centred above a key, its
// bottom edge on the key's top edge, with three lines (the key's name in grey, then two lines in
// white, the last one larger). It is drawn on the skin's tip background as a frame with 6-pixel
// corners, clipped to a rounded rectangle. It never takes the focus and ignores mouse and keyboard.

#include "ui/framework/WinTypes.h"
#include "ui/popups/PaintedPopup.h"

#include <array>
#include <memory>
#include <string>

namespace vellum {

class Image;

class KeyboardTips : public PaintedPopup {
public:
    static constexpr int kWidth = 190;
    static constexpr int kHeight = 100;
    static constexpr UINT kHideTimer = 10;
    static constexpr const wchar_t* kTitle = L"KeyboardTip Window";
    static constexpr ARGB kNameColor{0xFFC8C8C8};
    static constexpr ARGB kLineColor{0xFFFFFFFF};

    KeyboardTips();
    ~KeyboardTips() override;

    const wchar_t* GetWindowClassName() const override { return L"VellumKeyboardTip"; }

    // The background from the skin folder, or one of the library's built-in pictures; 0 when it cannot
    // be loaded (the tip is then drawn on a plain dark panel).
    int LoadBKImage(const std::wstring& file);
    int LoadBKImage(unsigned resourceId, const std::wstring& type);

    // Shows the three lines with the tip's bottom centre at `anchor` (screen coordinates). The window
    // is made on first use, owned by `owner`. Unchanged arguments leave a shown tip alone; an empty first
    // line stores the lines but neither moves nor shows the tip. Returns 1 when the tip is shown.
    int SetAirBladderMsg(const std::wstring& line1, const std::wstring& line2, const std::wstring& line3,
                         CPoint anchor, HWND owner = 0);
    void Hide();
    bool IsShown() const;
    // Hides the tip after `ms` milliseconds.
    void HideAfter(unsigned ms);

    const std::array<std::wstring, 3>& Lines() const { return lines_; }
    CPoint Anchor() const { return anchor_; }

    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void PaintPopup(cairo_t* cr, CSize size) override;
    void OnPopupTimer(UINT id) override;

private:
    std::array<std::wstring, 3> lines_;
    CPoint anchor_;
    std::unique_ptr<Image> back_;
};

} // namespace vellum
