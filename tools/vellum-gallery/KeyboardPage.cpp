/*
 * Builds the keyboard view page. It reads the kw104 layout and puts its keys on a KeyboardCtrl
 * over the layout picture. It also prepares what each mode shows: checked keys, a tip key, a wave
 * animation and a colour per key. The mode buttons, built from kModes, switch the view through
 * UseMode, which also rewrites the status line with the mode name and checked count. OnMessage
 * toggles checks on key clicks in the custom mode and refreshes the status after clicks and frame
 * selections; OpenPopups opens the tip over the kTipCode key.
 */
#include "tools/vellum-gallery/KeyboardPage.h"

#include "app/device/product/LayoutReader.h"
#include "app/shell/Language.h"
#include "app/store/XmlDocument.h"
#include "tools/vellum-gallery/GalleryButton.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr int kLeft = 30;
constexpr int kTop = 56;
constexpr unsigned kLabelId = 1000;
constexpr unsigned kPanelId = 2;
constexpr int kViewTop = kTop + 118;
constexpr int kPreviewFrames = 24;
constexpr unsigned kTickMs = 40;

// W, A, S and D: checked when the page opens; the tip stands over W.
constexpr unsigned long kChecked[] = {0x1A, 0x04, 0x16, 0x07};
// OpenPopups looks this code up among the view's keys and opens no tip when none matches.
constexpr unsigned long kTipCode = 0x1A;

struct ModeButton {
    int mode;
    const wchar_t* english;
    const wchar_t* chinese;
};

// The order sets the button ids: button kModeButtonBase + i switches to kModes[i].mode.
const ModeButton kModes[] = {
    {KeyboardCtrl::kModePlain, L"Plain", L"普通"},
    {KeyboardCtrl::kModeCustom, L"Custom", L"自定义"},
    {KeyboardCtrl::kModePreview, L"Light preview", L"灯效预览"},
    {KeyboardCtrl::kModeColours, L"Key colours", L"按键颜色"},
    {KeyboardCtrl::kModeMusic, L"Music", L"音乐"},
};

const wchar_t* ModeName(int mode) {
    for (const ModeButton& m : kModes) {
        if (m.mode == mode) {
            return Say(m.english, m.chinese);
        }
    }
    return L"";
}

// The keyboard of the kw104 layout file, as the program reads it.
DeviceDefinition ReadLayout() {
    DeviceDefinition definition;
    XmlDocument doc;
    // Any failing step skips the read and returns the definition as declared.
    if (doc.Load(Manager::GetProgramFolder() / "layouts" / "kw104.xml") && doc.IsWellFormed() &&
        doc.FindElem(L"device.info") && doc.IntoElem()) {
        ReadKeyboardElement(doc, definition);
    }
    return definition;
}

// A wave running left to right: each key's opacity by its distance from the crest.
std::vector<unsigned char> WaveFrames(const std::vector<KeyInfo>& keys, int pictureWidth) {
    // Frame-major layout: frame f holds bytes f*n to f*n+n-1 for n keys, in the order of keys,
    // which InitUI takes from the view's own key list.
    std::vector<unsigned char> data(keys.size() * kPreviewFrames);
    const int width = std::max(1, pictureWidth);
    for (int f = 0; f < kPreviewFrames; ++f) {
        // The crest moves a 24th of the width per frame, from the left edge at frame 0 to 23/24 at
        // frame 23.
        const double crest = double(f) / kPreviewFrames;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const double x = (keys[i].rect.left + keys[i].rect.right) / 2.0 / width;
            double d = std::fabs(x - crest);
            // Distance wraps round the width, so the wave leaving the right edge re-enters on the
            // left: x 0.95 and crest 0.05 are 0.1 apart, not 0.9.
            d = std::min(d, 1.0 - d);
            // Opacity falls 3*255 per unit of distance with a floor of 24: d 0 gives 255, d 0.1
            // gives 178, and any d from about 0.3 up gives 24.
            data[f * keys.size() + i] =
                static_cast<unsigned char>(std::clamp(255.0 * (1.0 - 3.0 * d), 24.0, 255.0));
        }
    }
    return data;
}

// A colour wheel across the keyboard.
COLORREF ColourAt(double t) {
    // Hue in six sectors of the wheel: t 0 is red; t 0.25 gives h 1.5, sector 1, f 0.5, up 127, so
    // RGB(128, 255, 0); t 1.0 wraps to sector 0, red again.
    const double h = t * 6.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const unsigned up = static_cast<unsigned>(255 * f);
    const unsigned down = 255 - up;
    switch (sector) {
    case 0:
        return RGB(255, up, 0);
    case 1:
        return RGB(down, 255, 0);
    case 2:
        return RGB(0, 255, up);
    case 3:
        return RGB(0, down, 255);
    case 4:
        return RGB(up, 0, 255);
    default:
        return RGB(255, 0, down);
    }
}

} // namespace

KeyboardCtrl* KeyboardPage::View() {
    return dynamic_cast<KeyboardCtrl*>(GetControl(kViewId));
}

void KeyboardPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);
    AddLabel(*this, kLabelId, CRect(kLeft, kTop, client.right - kLeft, kTop + 22),
             Say(L"Keyboard view: click a key to check it, or drag a frame over keys with either button",
                 L"键盘视图：单击按键以选中，或用任一鼠标键拖出选框选中多个按键"),
             13, palette::kTextSecondary);
    int x = kLeft;
    for (std::size_t i = 0; i < std::size(kModes); ++i) {
        const wchar_t* title = Say(kModes[i].english, kModes[i].chinese);
        // Buttons are 120 px wide and 130 px apart; ids run from kModeButtonBase, 70 to 74 for the
        // five modes.
        CreateControl<GalleryButton>(kModeButtonBase + static_cast<unsigned>(i),
                                     CRect(x, kTop + 30, x + 120, kTop + 58), title);
        x += 130;
    }
    AddLabel(*this, kStatusId, CRect(kLeft, kTop + 68, client.right - kLeft, kTop + 90), L"", 13,
             palette::kText);

    const DeviceDefinition layout = ReadLayout();
    const int width = layout.picture.width;
    const int height = layout.picture.height;
    const CRect viewRect(kLeft, kViewTop, kLeft + width, kViewTop + height);
    if (auto* panel = CreateArea<CArea>(kPanelId, CRect(viewRect.left - 10, viewRect.top - 10,
                                                        viewRect.right + 10, viewRect.bottom + 10))) {
        panel->SetColor(ARGBToColorRef(palette::kSurface));
        panel->SetFrame(1, palette::kBorder, 1);
    }
    auto* view = CreateControl<KeyboardCtrl>(kViewId, viewRect, 1);
    if (!view) {
        return;
    }
    view->SetTitle(Say(L"Custom keys", L"自定义按键"));
    view->SetTextFont(Manager::GetFontName());
    view->SetKeyboardImage(layout.picture.image);
    view->SetWidthAndHeight(width, height);
    // Key codes and rectangles come straight from the layout; rectangles are in picture
    // coordinates, which OpenPopups relies on when it offsets them.
    for (const KeyItem& key : layout.keys) {
        view->AddKeyItem(key.name, key.desc, static_cast<unsigned long>(key.code),
                         CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), key.icon);
    }
    for (unsigned long code : kChecked) {
        view->SetKeyCheck(code, 1);
    }
    view->SetTipKey(kTipCode, Say(L"Macro", L"宏"), Say(L"Move forward", L"前进"));
    view->EnableKBTips(true);
    view->EnableFrameSelect(1);
    view->SetCustomColor(RGB(0x10, 0xA8, 0xFD));
    view->SetLightSpeed(3);
    // The frames and colours are built from the view's key list after all keys are added, so they
    // cover the keys the view holds.
    const std::vector<KeyInfo> keys = view->GetKeyItems();
    const std::vector<unsigned char> frames = WaveFrames(keys, width);
    view->SetLightModeData(frames.data(), static_cast<int>(frames.size()));
    for (const KeyInfo& key : keys) {
        // Colour from each key's left edge across the picture width: a key at left 0 is red, one
        // at a quarter of the width is RGB(128, 255, 0).
        view->SetKeyColor(key.keyCode, ColourAt(double(key.rect.left) / std::max(1, width)));
    }
    // The window's animation tick drives the light preview.
    GetPaintManager().SetMTimer(kTickMs);
    // Set last so the status line counts the checks made above, four when every code in kChecked
    // is in the layout.
    UseMode(KeyboardCtrl::kModeCustom);
}

void KeyboardPage::OpenPopups() {
    KeyboardCtrl* view = View();
    if (!view) {
        return;
    }
    for (const KeyInfo& key : view->GetKeyItems()) {
        if (key.keyCode != kTipCode) {
            continue;
        }
        // As after the second move of the pointer inside the key.
        CRect rect = key.rect;
        // Adding the picture origin and the control's position turns the key rectangle into page
        // client coordinates. The top-left is then moved to screen coordinates, keeping the size.
        const CPoint origin = view->GetPictureOrigin();
        const CRect r = view->GetRect();
        rect.OffsetRect(r.left + origin.x, r.top + origin.y);
        CPoint topLeft = rect.TopLeft();
        ClientToScreen(topLeft);
        rect.MoveToXY(topLeft.x, topLeft.y);
        view->SetTips(&key, rect, true);
        break;
    }
}

void KeyboardPage::ShowStatus(const std::wstring& line) {
    if (auto* status = dynamic_cast<MText*>(GetControl(kStatusId))) {
        status->SetTitle(line.c_str());
    }
}

void KeyboardPage::UseMode(int mode) {
    KeyboardCtrl* view = View();
    if (!view) {
        return;
    }
    view->SetKeyboardCtrlMode(mode);
    std::wstring line = Say(L"Mode: ", L"模式：");
    line += ModeName(mode);
    line += Say(L"    Checked keys: ", L"    已选按键：");
    line += std::to_wstring(view->GetCheckItemCount());
    ShowStatus(line);
}

long KeyboardPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    if (id == kCloseId && code == kNotifyClick) {
        DoClose();
        return 0;
    }
    if (id >= kModeButtonBase && id < kModeButtonBase + std::size(kModes) && code == kNotifyClick) {
        UseMode(kModes[id - kModeButtonBase].mode);
        return 0;
    }
    KeyboardCtrl* view = View();
    if (id != kViewId || !view) {
        return 0;
    }
    // A click with negative wParam is ignored; lParam carries the clicked key's code, and checks
    // toggle only in the custom mode, while other modes leave them as they are.
    if (code == KeyboardCtrl::kNotifyClick && static_cast<int>(wParam) >= 0 &&
        view->GetKeyboardCtrlMode() == KeyboardCtrl::kModeCustom) {
        const unsigned long keyCode = static_cast<unsigned long>(lParam);
        view->SetKeyCheck(keyCode, view->GetKeyCheck(keyCode) ? 0 : 1);
        view->UpdateControl(1, 0);
    }
    if (code == KeyboardCtrl::kNotifyClick || code == KeyboardCtrl::kNotifyFrameSelected) {
        // Runs for clicks in any mode and for frame selections, re-applying the current mode to
        // refresh the checked count after any toggle above.
        UseMode(view->GetKeyboardCtrlMode());
    }
    return 0;
}

int RunKeyboardPage(const GalleryRun& run) {
    // Labels and tips in the user's language (LANG): English, or Chinese for a Chinese locale.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    KeyboardPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: keyboard view", CSize(1090, 540));
}

} // namespace kw::gallery
