#pragma once

// A balloon tip with an arrow pointing at an anchor point (screen coordinates). The type says where
// the balloon sits: 1 right of the anchor, 2 left of it, 3 below it, 4 above it and centred, 5 right of
// it reaching up. Every type but 4 hides itself after 5 seconds. The balloon never takes the focus and
// is never smaller than 1 x 1 pixels, whatever the text.

#include "ui/framework/WindowPainter.h"
#include "ui/popups/PaintedPopup.h"

#include <memory>
#include <string>

namespace vellum {

class Image;

enum AIRBLADDER_TYPE : int {
    kBladderRight = 1,
    kBladderLeft = 2,
    kBladderBelow = 3,
    kBladderAbove = 4,
    kBladderRightUp = 5,
};
enum AIRBLADDER_MODE : int { kBladderModePlain = 0, kBladderModeShow = 3 };

class MAirBladder : public PaintedPopup {
public:
    static constexpr UINT kHideTimer = 10;
    static constexpr unsigned kHideAfterMs = 5000;
    static constexpr int kFontSize = 14;

    MAirBladder();
    ~MAirBladder() override;

    const wchar_t* GetWindowClassName() const override { return L"VellumAirBladder"; }

    // Skin images: the background (drawn as a frame) and the arrows for the left, right and top side.
    int LoadBKImage(const std::wstring& file);
    int LoadArrowLImage(const std::wstring& file);
    int LoadArrowRImage(const std::wstring& file);
    int LoadArrowTImage(const std::wstring& file);
    void SetBackMode(enumBackMode mode, int corner);

    // Shows `text` at `anchor`; unchanged arguments leave a shown tip as it is (a hidden one shows again).
    // Creates the window on first use (owned by `owner` when given). Returns 1 when the tip is shown.
    int SetAirBladderMsg(const std::wstring& text, CPoint anchor, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode,
                         HWND owner = 0);
    void Hide();

    // The window rectangle for a text block of `text` pixels: never below 1 x 1.
    static CRect Placement(CPoint anchor, int type, CSize text);

    int GetLineCount() const { return lines_; }

protected:
    void PaintPopup(cairo_t* cr, CSize size) override;
    void OnPopupTimer(UINT id) override;

private:
    std::wstring text_;
    CPoint anchor_;
    int type_ = 0;
    int mode_ = -1;
    int lines_ = 1;
    enumBackMode backMode_ = kBackModeFrame;
    int corner_ = 8;
    std::unique_ptr<Image> back_;
    std::unique_ptr<Image> arrowL_;
    std::unique_ptr<Image> arrowR_;
    std::unique_ptr<Image> arrowT_;
};

} // namespace vellum
