#pragma once

// The gallery's "keyboard" page: the keyboard view with the keys of the kw104 layout over its picture,
// in the custom mode with a few keys checked and the tip over one of them, and a row of buttons that
// switch the view's mode (the light preview animates, the colour mode gives every key a colour of its
// own). Clicking a key in the custom mode checks or unchecks it; a frame drawn with either button
// checks the keys it touches. Texts in the user's language (LANG).

#include "tools/vellum-gallery/GalleryPages.h"
#include "tools/vellum-gallery/PopupPage.h"

namespace vellum {
class KeyboardCtrl;
}

namespace kw::gallery {

class KeyboardPage : public PopupPage {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kViewId = 67;
    static constexpr unsigned kStatusId = 68;
    static constexpr unsigned kModeButtonBase = 70; // one button a mode, plain first

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

protected:
    void OpenPopups() override;

private:
    vellum::KeyboardCtrl* View();
    void UseMode(int mode);
    void ShowStatus(const std::wstring& line);
};

int RunKeyboardPage(const GalleryRun& run);

} // namespace kw::gallery
