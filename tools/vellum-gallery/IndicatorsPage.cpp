/*
 * Builds the indicators page: a device list of three keyboards with a label naming the current
 * one, five batteries, a backlight level, an update button and two download buttons. OnMessage
 * refreshes the label when the device list reports a press and toggles the update badge on a
 * click. A click on a download button starts a simulated download, which OnTimer advances by 4 per
 * tick until it passes 100 and resets. downloading_ holds the running button's id, or 0 when none
 * runs, and is shared by the click and timer handlers.
 */
#include "tools/vellum-gallery/IndicatorsPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "ui/controls/BatteryCtrl.h"
#include "ui/controls/CDeviceCtrl.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/DownloadButton.h"
#include "ui/controls/MLevelCtrl.h"
#include "ui/controls/MText.h"
#include "ui/controls/UpgradeButton.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr int kLeft = 30;
constexpr int kRight = 400;
constexpr int kTop = 64;
// Heading ids are this base plus a small number, giving 1001, 1003, 1004 and 1005.
constexpr unsigned kLabelIdBase = 1000;
// The five batteries get ids 70 to 74.
constexpr unsigned kBatteryIdBase = 70;

// The keyboards: model name in English and Chinese, and the device type the list keys them by.
struct Keyboard {
    const wchar_t* english;
    const wchar_t* chinese;
    // ShowCurrent uses this type to match the list's current device back to a name.
    int type;
};

const Keyboard kKeyboards[] = {
    {L"K75 wired", L"K75 有线", 0x3021},
    {L"K98 wireless", L"K98 无线", 0x3042},
    {L"K61 Bluetooth", L"K61 蓝牙", 0x3013},
};

// A section heading at (x, y).
void AddHeading(MDialog& page, unsigned id, int x, int y, const wchar_t* text) {
    AddLabel(page, kLabelIdBase + id, CRect(x, y, x + 330, y + 22), text, 13, palette::kTextSecondary);
}

} // namespace

void IndicatorsPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);

    // The keyboards: K98 unplugged, K75 connected, K61 connected last and so current.
    AddHeading(*this, 1, kLeft, kTop, Say(L"Keyboards", L"键盘"));
    // The panel frames the device list with 10 pixels of margin on the left and 12 above.
    if (auto* panel = CreateArea<CArea>(2, CRect(kLeft - 10, kTop + 28, kLeft + 330, kTop + 214))) {
        panel->SetColor(ARGBToColorRef(palette::kSurface));
        panel->SetFrame(1, palette::kBorder, 1);
    }
    auto* devices = CreateControl<CDeviceCtrl>(kDevicesId, CRect(kLeft, kTop + 40, kLeft + 310, kTop + 204));
    devices->SetImage(L"img_device_state.png", 2);
    devices->SetFont(devices->GetTextFont(), 16, 1);
    devices->SetTextColor(palette::kWhite);
    for (const Keyboard& keyboard : kKeyboards) {
        // Each keyboard is added under its type, which SetDeviceState below uses to find it.
        devices->AddDevice(Say(keyboard.english, keyboard.chinese), 0, 0, keyboard.type, false);
    }
    devices->SetDeviceState(kKeyboards[1].type, DeviceItem::kListed);
    devices->SetDeviceState(kKeyboards[0].type, DeviceItem::kConnected);
    devices->SetDeviceState(kKeyboards[2].type, DeviceItem::kConnected);
    AddLabel(*this, kCurrentId, CRect(kLeft, kTop + 222, kLeft + 330, kTop + 246), L"", 13, palette::kText);
    // Fills the label at once, before any press comes from the list.
    ShowCurrent();

    // Batteries: full, half, low, empty, and charging.
    AddHeading(*this, 3, kRight, kTop, Say(L"Battery", L"电池电量"));
    const struct {
        int level;
        int charging;
    } batteries[] = {{100, 0}, {57, 0}, {15, 0}, {0, 0}, {80, 1}};
    int x = kRight;
    unsigned id = kBatteryIdBase;
    for (const auto& b : batteries) {
        // Each battery is 60 wide and the next starts 64 to the right, so the five sit at x 400,
        // 464, 528, 592 and 656.
        auto* battery = CreateControl<BatteryCtrl>(id++, CRect(x, kTop + 34, x + 60, kTop + 54));
        battery->SetImage(L"icon/icon_battery_bkg.png", 1);
        battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
        battery->SetFontWidth(10);
        battery->SetTextColor(palette::kText);
        battery->SetBatteryInfo(b.level, b.charging);
        x += 64;
    }

    // The backlight level, 0 to 15, with its value beneath.
    AddHeading(*this, 4, kRight, kTop + 80, Say(L"Backlight level", L"背光亮度"));
    auto* level = CreateControl<MLevelCtrl>(kLevelId, CRect(kRight, kTop + 110, kRight + 316, kTop + 150));
    level->SetTitle(Say(L"Level ", L"亮度 "));
    level->SetFontWidth(13);
    level->SetTextColor(palette::kText);
    level->SetLevelValue(9);

    // Updates: the check button carries the badge, one download runs and one waits.
    AddHeading(*this, 5, kRight, kTop + 174, Say(L"Updates", L"更新"));
    auto* upgrade =
        CreateControl<UpgradeButton>(kUpgradeId, CRect(kRight, kTop + 204, kRight + 150, kTop + 240),
                                     Say(L"Check for updates", L"检查更新"));
    upgrade->SetImage(L"btn_apply.png", 4);
    upgrade->SetFontWidth(13);
    upgrade->SetTextColor(palette::kText);
    upgrade->SetUpgradeStatus(1);
    const wchar_t* downloadTitle = Say(L"Download", L"下载");
    for (unsigned download : {kDownloadId, kIdleDownloadId}) {
        // The running download sits at y 320 and the waiting one at y 372.
        const int top = kTop + (download == kDownloadId ? 256 : 308);
        auto* button = CreateControl<DownloadButton>(download, CRect(kRight, top, kRight + 316, top + 36),
                                                     downloadTitle);
        button->SetImage(L"btn_download.png", 4);
        button->SetFontWidth(13);
        button->SetTextColor(palette::kText);
    }
    // Only the first button is given a progress, 40.
    if (auto* running = dynamic_cast<DownloadButton*>(GetControl(kDownloadId))) {
        running->SetDownloadProcess(40);
    }
}

void IndicatorsPage::ShowCurrent() {
    auto* devices = dynamic_cast<CDeviceCtrl*>(GetControl(kDevicesId));
    auto* label = dynamic_cast<MText*>(GetControl(kCurrentId));
    if (!devices || !label) {
        return;
    }
    const int type = devices->GetCurDeviceType();
    // The text stays "none" when the current type matches no keyboard.
    std::wstring name = Say(L"none", L"无");
    for (const Keyboard& keyboard : kKeyboards) {
        if (keyboard.type == type) {
            name = Say(keyboard.english, keyboard.chinese);
        }
    }
    label->SetTitle((std::wstring(Say(L"Current keyboard: ", L"当前键盘：")) + name).c_str());
}

long IndicatorsPage::OnMessage(unsigned id, unsigned code, unsigned, long) {
    if (id == kDevicesId && code == kNotifyPress) {
        ShowCurrent();
        return 0;
    }
    if (code != kNotifyClick) {
        return 0;
    }
    if (id == kCloseId) {
        DoClose();
    } else if (id == kUpgradeId) {
        if (auto* upgrade = dynamic_cast<UpgradeButton*>(GetControl(kUpgradeId))) {
            upgrade->SetUpgradeStatus(!upgrade->GetUpgradeStatus());
        }
    } else if ((id == kDownloadId || id == kIdleDownloadId) && downloading_ == 0) {
        downloading_ = id;
        SetTimer(kDownloadTimer, kDownloadStepMs);
    }
    return 0;
}

int IndicatorsPage::OnTimer(unsigned id) {
    if (id != kDownloadTimer) {
        return 0;
    }
    auto* button = dynamic_cast<DownloadButton*>(GetControl(downloading_));
    // A missing button gives next 0 and ends the run like a finished one.
    const int next = button ? button->GetDownloadProcess() + 4 : 0;
    // From 40 the button steps 44, 48 and so on up to 100; the next step would be 104, so it
    // resets to 0 and the timer stops.
    if (!button || next > 100) {
        // Done: a button again, and the timer stops until the next download.
        if (button) {
            button->SetDownloadProcess(0);
        }
        KillTimer(kDownloadTimer);
        downloading_ = 0;
        // Returns 1 for this page's timer and 0 for any other.
        return 1;
    }
    button->SetDownloadProcess(next);
    return 1;
}

// Sets the language first, since every label and keyboard name is chosen while InitUI runs; the
// window is 760 by 480.
int RunIndicatorsPage(const GalleryRun& run) {
    // Labels and keyboard names in the user's language (LANG): English, or Chinese for a Chinese locale.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    IndicatorsPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: indicators", CSize(760, 480));
}

} // namespace kw::gallery
