/*
 * Builds the main window and keeps it in step with the program. Pages and device models are
 * registered first; Open creates the window, OnInitDialog marks it and releases queued tasks, and
 * InitUI builds the caption, the tab strip with one area per tab, the home page, and then each
 * page in its tab's area. Other threads queue tasks under tasksLock_, and one posted kMsgRunQueued
 * drains the whole queue on the window's thread. ShowConnection decides which tabs are visible and
 * which is selected, and tells every page. It then arms presentPending_, so the next WM_PAINT
 * reports ConnectionPresented once. Frame controls are handled in OnMessage; every other
 * notification goes through the page route table.
 */
#include "app/shell/window/KeyboardDlg.h"

#include "app/shell/Language.h"
#include "app/shell/ProgramMessages.h"
#include "ui/controls/BatteryCtrl.h"
#include "ui/controls/CDeviceCtrl.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MPicture.h"
#include "ui/controls/MTabCtrl.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"

namespace kw {

using namespace vellum;
using namespace mainwindow;

namespace {

// Posted to the window when another thread queued a task for it.
constexpr UINT kMsgRunQueued = WM_USER + 0x500;

// Frame geometry (the background picture is the window's size).
constexpr int kCaptionHeight = 64;
constexpr int kStripWidth = 96;
constexpr int kTabItem = 80;
// Pages start right of the strip and below the caption: left 96 + 24 = 120, top 64 + 56 = 120.
constexpr int kPageLeft = kStripWidth + 24;
constexpr int kPageTop = kCaptionHeight + 56;
constexpr int kMargin = 24;
constexpr int kSystemButton = 40;
constexpr int kSystemButtonHeight = 32;

// titleText 0 leaves the page title empty, and a null titleIcon hides the page icon (see
// SetPageHeader).
struct TabLook {
    const wchar_t* icon;
    int text;      // the tab's label
    int titleText; // the page title while the tab is selected
    const wchar_t* titleIcon;
};

// clang-format off
constexpr TabLook kTabs[kTabCount] = {
    {L"icon/tab_home.png", kTextHome, 0, nullptr},
    {L"icon/tab_customkey.png", kTextKeysTab, 51, L"icon/icon_keyboard.png"},
    {L"icon/tab_macro.png", 52, 52, L"icon/icon_macro.png"},
    {L"icon/tab_light.png", 53, 53, L"icon/icon_lightmode.png"},
    {L"icon/tab_config.png", 56, 56, L"icon/icon_config.png"},
};
// clang-format on

template <class Parent>
MText* AddText(Parent& parent, unsigned id, CRect rect, const std::wstring& text, int size, ARGB color) {
    // Creation can fail; a null label is returned unstyled, so callers check it before use.
    auto* label = parent.template CreateControl<MText>(id, rect, text.c_str());
    if (label) {
        label->SetFontWidth(size);
        label->SetTextColor(color);
        label->SetAlignment(kAlignLeft, kVAlignCenter);
    }
    return label;
}

} // namespace

KeyboardDlg::KeyboardDlg(MainWindowActions& actions) : actions_(actions) {}

KeyboardDlg::~KeyboardDlg() = default;

void KeyboardDlg::SetPage(PageSlot slot, Page* page, int tab) {
    const auto index = static_cast<size_t>(slot);
    // An out-of-range slot or tab is ignored without notice. A later call for the same slot
    // replaces the earlier page.
    if (index < pages_.size() && tab >= 0 && tab < kTabCount) {
        pages_[index] = {page, tab};
    }
}

// Must happen before InitUI, because BuildHome copies this list into the device control once.
// Registration order matters: ShowModelName uses the first entry with a matching type.
void KeyboardDlg::AddDevice(const std::wstring& name, int deviceType) {
    knownDevices_.push_back({name, deviceType});
}

bool KeyboardDlg::Open() {
    LoadBKImage(L"main_bkg.png");
    SetBackMode(kBackModeFrame, 10);
    const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    if (!Create(0, Manager::GetDeviceName().c_str(), style, 0, CRect(0, 0, kWidth, kHeight))) {
        return false;
    }
    CenterWindow();
    return true;
}

void KeyboardDlg::RunOnWindowThread(std::function<void(KeyboardDlg&)> task) {
    bool post = false;
    {
        std::lock_guard guard(tasksLock_);
        tasks_.push_back(std::move(task));
        // A message is posted only for the first task queued after the window is built. Any later
        // task joins the queue that an already-posted message will drain, since RunQueuedTasks
        // loops until empty. Before built_, OnInitDialog does the posting instead.
        post = built_ && tasks_.size() == 1;
    }
    if (post) {
        PostMessageW(kMsgRunQueued);
    }
}

void KeyboardDlg::RunQueuedTasks() {
    // The lock is released before each task runs, so a task may queue further tasks without
    // deadlocking on the non-recursive mutex.
    for (;;) {
        std::function<void(KeyboardDlg&)> task;
        {
            std::lock_guard guard(tasksLock_);
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task(*this);
    }
}

int KeyboardDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    EnableWndDrag(1);
    // A later start finds the window by this mark and asks it to come forward; the end request
    // (--quit) arrives the same way. Nothing else from other processes is let through.
    const HWND hwnd = GetSafeHwnd();
    SetPropW(hwnd, Manager::GetDeviceName(), 1);
    AcceptForeignMessage(hwnd, WM_USER_BRING_FORWARD);
    AcceptForeignMessage(hwnd, kMsgEndRequest);
    bool pending = false;
    {
        std::lock_guard guard(tasksLock_);
        // built_ is set under the same lock that RunOnWindowThread uses. A concurrent task is
        // therefore either seen here as pending or posts its own message; it is never stranded.
        built_ = true;
        pending = !tasks_.empty();
    }
    if (pending) {
        PostMessageW(kMsgRunQueued);
    }
    return 1;
}

void KeyboardDlg::InitUI(CRect client) {
    BuildCaption(client);
    BuildNavigation(client);
    // Pages can be built only after BuildNavigation has created the tab areas. An entry whose area
    // could not be created is skipped.
    for (PageEntry& entry : pages_) {
        if (entry.page && areas_[entry.tab]) {
            entry.page->Build(*this, *areas_[entry.tab]);
        }
    }
    // Until the first connection update only the home tab is offered and its status is empty.
    for (int tab = kTabKeys; tab < kTabCount; ++tab) {
        // ShowConnection makes these visible again once a keyboard is connected.
        tabs_->SetItemVisible(tab, 0);
    }
    tabs_->RefreshItems();
    tabs_->SetSelectItem(kTabHome);
    // currentTab_ already equals kTabHome here, so SwitchTab notifies no page. It only sets the
    // header and recomputes lightingShown_.
    SwitchTab(kTabHome);
}

void KeyboardDlg::BuildCaption(CRect client) {
    if (auto* caption = CreateArea<MPicture>(kCaption, CRect(0, 0, client.right, kCaptionHeight))) {
        caption->SetImage(L"pic_caption.png", 1);
    }
    if (auto* logo = CreateArea<MPicture>(kLogo, CRect(20, 16, 52, 48))) {
        logo->SetImage(L"logo/logo.png", 1);
    }
    title_ = AddText(*this, kTitleText, CRect(64, 16, 520, 48), Manager::GetDeviceName(), 17, palette::kText);

    // Buttons are placed from right to left, 4 pixels apart. With a client 1240 wide: close spans
    // 1184–1224, minimise 1140–1180 and website 1096–1136. The battery then takes 1016–1072 and
    // the connection icon 984–1004.
    int right = client.right - 16;
    auto addButton = [&](unsigned id, const wchar_t* image) {
        const CRect rect(right - kSystemButton, 16, right, 16 + kSystemButtonHeight);
        right -= kSystemButton + 4;
        auto* button = CreateControl<MButton>(id, rect, L"");
        if (button) {
            button->SetImage(image, 4);
        }
        return button;
    };
    closeButton_ = addButton(kCloseButton, L"main_sysbtn_close.png");
    minimiseButton_ = addButton(kMinimiseButton, L"main_sysbtn_min.png");
    websiteButton_ = addButton(kWebsiteButton, L"main_sysbtn_website.png");

    // The keyboard's connection and battery, left of the buttons.
    right -= 20;
    battery_ = CreateControl<BatteryCtrl>(kBattery, CRect(right - 56, 22, right, 42), 0);
    if (battery_) {
        battery_->SetImage(L"icon/icon_battery_bkg.png", 1);
        battery_->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
    }
    right -= 56 + 12;
    connectionIcon_ = CreateArea<MPicture>(kConnectionIcon, CRect(right - 20, 22, right, 42), 0);
    if (connectionIcon_) {
        connectionIcon_->SetImage(L"icon/mode_usb.png", 1);
    }
    // Runs before tabs_ exists, which is why ReloadFrameTexts checks each control for null.
    ReloadFrameTexts();
}

void KeyboardDlg::BuildNavigation(CRect client) {
    if (auto* strip = CreateArea<CArea>(kTabStrip, CRect(0, kCaptionHeight, kStripWidth, client.bottom))) {
        strip->SetColor(ARGBToColorRef(palette::kSurface));
    }
    pageIcon_ = CreateArea<MPicture>(
        kPageIcon, CRect(kPageLeft, kCaptionHeight + 22, kPageLeft + 20, kCaptionHeight + 42));
    pageTitle_ =
        AddText(*this, kPageTitle,
                CRect(kPageLeft + 30, kCaptionHeight + 14, client.right - kMargin, kCaptionHeight + 50), L"",
                18, palette::kText);

    // The tab control spans everything below the caption. Its items sit in the strip and its
    // panels in the page area.
    tabs_ = CreateControl<MTabCtrl>(kTabControl, CRect(0, kCaptionHeight, client.right, client.bottom));
    tabs_->SetTabType(MTabCtrl::kVertical);
    tabs_->SetTabCtrlWidth(kTabItem);
    tabs_->SetTabCtrlHeight(kTabItem);
    // (96 − 80) / 2 = 8 pixels on the left, which centres each 80-pixel item in the strip.
    tabs_->SetLeftRightPading((kStripWidth - kTabItem) / 2, 0);
    tabs_->SetTopBottomPading(16, 0);
    const CRect area(kPageLeft, kPageTop, client.right - kMargin, client.bottom - kMargin);
    for (int tab = 0; tab < kTabCount; ++tab) {
        // Area ids follow the item index: 51 for home through 55 for settings.
        areas_[tab] = tabs_->CreatePanel(L"MTabLayout", kFirstPageArea + tab, area);
        tabs_->InsertItem(kTabItemIds[tab], LoadText(kTabs[tab].text).c_str(), kTabs[tab].icon, areas_[tab]);
    }
    tabs_->SetItemHeight(kTabItem, kTabItem, 1);
    if (areas_[kTabHome]) {
        BuildHome(*areas_[kTabHome]);
    }
}

void KeyboardDlg::BuildHome(MControl& area) {
    const CRect r = area.GetRect();
    status_ = AddText(area, kStatusText, CRect(r.left, r.top, r.right, r.top + 32), L"", 16,
                      palette::kTextSecondary);
    devices_ =
        area.CreateControl<CDeviceCtrl>(kDeviceList, CRect(r.left, r.top + 48, r.left + 400, r.bottom));
    if (devices_) {
        devices_->SetImage(L"img_device_state.png", 2);
        devices_->SetFontWidth(14);
        devices_->SetTextColor(palette::kText);
        for (const DeviceEntry& device : knownDevices_) {
            devices_->AddDevice(device.name, 0, 0, device.deviceType, true);
        }
    }
}

vellum::LRESULT KeyboardDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The program's own messages are answered here and never reach MDialog.
    if (msg == kMsgRunQueued) {
        RunQueuedTasks();
        return 0;
    }
    if (msg == kMsgReloadTexts) {
        // The language changed or the settings were restored.
        ReloadTexts();
        return 0;
    }
    if (msg == kMsgEndRequest) {
        // It may come from any program on the display: only the agreed code ends this one.
        if (lParam == kEndRequestCode) {
            actions_.EndRequested();
        }
        return 0;
    }
    const LRESULT result = MDialog::OnWindowMessage(msg, wParam, lParam);
    // The frame is painted by the base first. The flag is cleared before ConnectionPresented is
    // called, so each update is reported only once.
    if (msg == WM_PAINT && presentPending_) {
        presentPending_ = false;
        actions_.ConnectionPresented();
    }
    return result;
}

long KeyboardDlg::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    // Returns 1 when the notification was handled, 0 otherwise.
    switch (id) {
    case kTabControl:
        if (code == kNotifyClick) {
            SwitchTab(static_cast<int>(wParam));
            return 1;
        }
        return 0;
    case kDeviceList:
        if (code == kNotifyPress && devices_) {
            // The home page stays; the keyboard's pages follow when another model is chosen.
            if (const int type = devices_->GetCurDeviceType(); type != 0 && type != connection_.deviceType) {
                actions_.DeviceChosen(type);
            }
            return 1;
        }
        return 0;
    case kCloseButton:
        if (code == kNotifyClick) {
            actions_.CloseRequested();
            return 1;
        }
        return 0;
    case kMinimiseButton:
        if (code == kNotifyClick) {
            OnMinimize();
            return 1;
        }
        return 0;
    case kWebsiteButton:
    case kStoreButton:
        if (code == kNotifyClick) {
            // The website button maps to 0 and the store button id to 1, as
            // MainWindowActions::OpenAddress expects.
            actions_.OpenAddress(id == kWebsiteButton ? 0 : 1);
            return 1;
        }
        return 0;
    default:
        return RouteToPage(id, code, wParam, lParam);
    }
}

long KeyboardDlg::RouteToPage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    const std::optional<PageSlot> slot = FindPageRoute(PageRouteTable(), id, code);
    if (!slot) {
        return 0;
    }
    Page* page = pages_[static_cast<size_t>(*slot)].page;
    // An id and code not found in the table give 0. A routed slot with no page still reports the
    // notification as handled.
    return page ? page->OnNotify(id, code, wParam, lParam) : 1;
}

void KeyboardDlg::ShowConnection(const ConnectionView& connection) {
    connection_ = connection;
    const bool connected = connection.state == ConnectionState::Connected;
    ShowModelName(connected ? connection.deviceType : 0);
    if (status_) {
        status_->SetTitle(LoadText(connected ? kTextConnected : kTextNotConnected).c_str());
    }
    if (connectionIcon_) {
        connectionIcon_->SetVisible(connected ? 1 : 0);
    }
    for (int tab = kTabKeys; tab < kTabCount; ++tab) {
        // A keys-to-settings tab shows only while connected and while ShowTabItem has not
        // withdrawn it.
        tabs_->SetItemVisible(tab, connected && tabOffered_[tab] ? 1 : 0);
    }
    tabs_->RefreshItems();
    const bool firstTime = !connectionShown_;
    connectionShown_ = true;
    // Connected: the keys page; otherwise home. A later update keeps the user's tab while connected.
    if (!connected) {
        SelectTab(kTabHome);
    } else if (firstTime || currentTab_ == kTabHome || !tabOffered_[currentTab_]) {
        // The first tab the model offers.
        for (int tab = kTabKeys; tab < kTabCount; ++tab) {
            // SelectTab fails for hidden items, so the first visible tab wins. If none is visible,
            // the selection is left unchanged.
            if (SelectTab(tab)) {
                break;
            }
        }
    }
    for (const PageEntry& entry : pages_) {
        if (entry.page) {
            entry.page->OnConnection(connection);
        }
    }
    // The window is repainted without erasing. The paint handler then reports that this update is
    // on screen.
    presentPending_ = true;
    InvalidateRect(nullptr, false);
}

void KeyboardDlg::ShowModelName(int deviceType) {
    // The caption and the window's title name the keyboard the pages work with.
    std::wstring model;
    // An unknown type, including 0 while disconnected, leaves model empty. Then only the product
    // name is shown.
    for (const DeviceEntry& device : knownDevices_) {
        if (device.deviceType == deviceType) {
            model = device.name;
            break;
        }
    }
    const std::wstring& product = Manager::GetDeviceName();
    if (title_) {
        // The caption separates product and model with a middle dot, and the window title with a
        // dash.
        title_->SetTitle((model.empty() ? product : product + L" · " + model).c_str());
    }
    SetWindowTextW(model.empty() ? product : product + L" — " + model);
}

void KeyboardDlg::PresentAgain() {
    presentPending_ = true;
    InvalidateRect(nullptr, false);
}

void KeyboardDlg::SetDeviceState(int deviceType, int state) {
    if (devices_) {
        devices_->SetDeviceState(deviceType, state);
    }
}

void KeyboardDlg::ResetDeviceStates() {
    if (devices_) {
        devices_->ResetAllState();
    }
}

void KeyboardDlg::ShowTabItem(int tab, bool visible) {
    // Home is always offered, and an out-of-range index is ignored.
    if (tab <= kTabHome || tab >= kTabCount) {
        return;
    }
    tabOffered_[tab] = visible;
    // While disconnected the choice is only recorded; the next ShowConnection applies it. While
    // connected, hiding the current tab sends the user home.
    if (tabs_ && connection_.state == ConnectionState::Connected) {
        tabs_->SetItemVisible(tab, visible ? 1 : 0);
        tabs_->RefreshItems();
        if (!visible && currentTab_ == tab) {
            SelectTab(kTabHome);
        }
    }
}

void KeyboardDlg::SetBattery(int level, bool charging, bool shown) {
    if (battery_) {
        battery_->SetBatteryInfo(level, charging ? 1 : 0);
        battery_->SetVisible(shown ? 1 : 0);
    }
}

void KeyboardDlg::HidePopups() {
    // Dialogs are asked to close as a cancel would; drop-down lists and key tips are hidden.
    for (const wchar_t* title :
         {L"CloseWindowTipDlg", L"CustomKeyDlg", L"MessageBox", L"WaitDlg", L"Menu Window"}) {
        if (HWND hwnd = FindWindowW(nullptr, title)) {
            vellum::PostMessageW(hwnd, WM_USER_CLOSE_WINDOW, IDCANCEL, 0);
        }
    }
    for (const wchar_t* title : {L"KeyboardTip Window", L"ComboWnd"}) {
        if (HWND hwnd = FindWindowW(nullptr, title)) {
            vellum::ShowWindow(hwnd, SW_HIDE);
        }
    }
}

bool KeyboardDlg::SelectTab(int tab) {
    if (tab < 0 || tab >= kTabCount || !tabs_ || !tabs_->GetItemVisible(tab)) {
        return false;
    }
    if (tabs_->GetSelectItem() != tab) {
        tabs_->SetSelectItem(tab); // notifies 2, which switches
    } else {
        // When the item is already selected, the tab control would not notify. The switch is
        // therefore made directly to refresh the header.
        SwitchTab(tab);
    }
    return true;
}

void KeyboardDlg::SwitchTab(int index) {
    if (index < 0 || index >= kTabCount) {
        return;
    }
    const int previous = currentTab_;
    currentTab_ = index;
    SetPageHeader(index);
    for (const PageEntry& entry : pages_) {
        // Pages on the old tab hear false and pages on the new tab hear true, in pages_ slot
        // order. Reselecting the same tab notifies no page.
        if (entry.page && (entry.tab == previous || entry.tab == index) && previous != index) {
            entry.page->OnShown(entry.tab == index);
        }
    }
    UpdateLightingShown();
}

void KeyboardDlg::SetPageHeader(int tab) {
    const TabLook& look = kTabs[tab];
    if (pageTitle_) {
        pageTitle_->SetTitle(look.titleText ? LoadText(look.titleText).c_str() : L"");
    }
    if (pageIcon_) {
        if (look.titleIcon) {
            pageIcon_->SetImage(look.titleIcon, 1);
        }
        pageIcon_->SetVisible(look.titleIcon ? 1 : 0);
    }
}

int KeyboardDlg::OnDestroy() {
    // Cleared before the base destroys the controls.
    lightingShown_ = false;
    return MDialog::OnDestroy();
}

void KeyboardDlg::UpdateLightingShown() {
    // Atomic because LightingPageShown is read from other threads. In this file it is recomputed
    // only on a tab switch and reset in OnDestroy.
    lightingShown_ = currentTab_ == kTabLighting && IsWindowVisible();
}

void KeyboardDlg::SetCloseHides(bool hides) {
    closeHides_ = hides;
    if (closeButton_) {
        closeButton_->SetTooltip(LoadText(hides ? kTextCloseHides : kTextCloseEnds).c_str());
    }
}

void KeyboardDlg::ReloadTexts() {
    ReloadFrameTexts();
    for (const PageEntry& entry : pages_) {
        if (entry.page) {
            entry.page->ReloadTexts();
        }
    }
}

void KeyboardDlg::ReloadFrameTexts() {
    // Reapplies the close tooltip in the current language without changing what closing does.
    SetCloseHides(closeHides_);
    if (minimiseButton_) {
        minimiseButton_->SetTooltip(LoadText(kTextMinimise).c_str());
    }
    if (websiteButton_) {
        websiteButton_->SetTooltip(LoadText(kTextWebsite).c_str());
    }
    if (tabs_) {
        for (int tab = 0; tab < kTabCount; ++tab) {
            tabs_->SetItemText(tab, LoadText(kTabs[tab].text).c_str());
        }
        SetPageHeader(currentTab_);
    }
    // Before the first connection update the status stays empty, as InitUI left it.
    if (status_ && connectionShown_) {
        const bool connected = connection_.state == ConnectionState::Connected;
        status_->SetTitle(LoadText(connected ? kTextConnected : kTextNotConnected).c_str());
    }
}

} // namespace kw
