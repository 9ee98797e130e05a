#pragma once

// The program's main window: the frame (caption, logo, title, battery, connection icon, system
// buttons), the navigation tabs with one page area each, the home page with the device list and the
// connection status. Pages are given to it; it builds them into their areas, routes their
// notifications through the page table and tells them about the connection. Everything here runs on
// the user-interface thread; other threads reach the window through RunOnWindowThread.

#include "app/shell/window/MainWindowActions.h"
#include "app/shell/window/MainWindowIds.h"
#include "app/shell/window/Page.h"
#include "app/shell/window/PageRoutes.h"
#include "ui/framework/MDialog.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vellum {
class BatteryCtrl;
class CDeviceCtrl;
class MTabCtrl;
class MText;
class MPicture;
class MButton;
} // namespace vellum

namespace kw {

class KeyboardDlg : public vellum::MDialog {
public:
    // Wide enough for the largest keyboard picture where its layout places it, with the profile
    // list and the function picker below it.
    static constexpr int kWidth = 1240;
    static constexpr int kHeight = 820;

    explicit KeyboardDlg(MainWindowActions& actions);
    ~KeyboardDlg() override;

    const wchar_t* GetClassNameW() const override { return L"KeyboardDlg"; }

    // Before Create: the page of a route slot, built into the area of tab item `tab` (0-4). A slot
    // without a page answers nothing.
    void SetPage(PageSlot slot, Page* page, int tab);
    // Before Create: a model of the device list.
    void AddDevice(const std::wstring& name, int deviceType);

    // Creates the window (hidden); false without a window.
    bool Open();

    // Any thread: runs `task` on the window's thread, in posting order. Tasks posted before the
    // window exists run when it has been built.
    void RunOnWindowThread(std::function<void(KeyboardDlg&)> task);

    // The connection update: status, tabs and pages.
    void ShowConnection(const ConnectionView& connection);
    void SetDeviceState(int deviceType, int state);
    void ResetDeviceStates();
    void ShowTabItem(int tab, bool visible);
    void SetBattery(int level, bool charging, bool shown);
    void HidePopups();

    // Selects tab item `tab` (0-4) as a click would; false for a hidden or unknown item.
    bool SelectTab(int tab);
    int CurrentTab() const { return currentTab_; }
    // Re-reads every text (language change, restored settings).
    void ReloadTexts();
    // The close button's tooltip tells what closing does.
    void SetCloseHides(bool hides);

    // The program hears of the next frame shown (MainWindowActions::ConnectionPresented) again.
    void PresentAgain();

    // Any thread: the lighting tab is shown in a visible window.
    bool LightingPageShown() const { return lightingShown_.load(); }

    // MDialog
    int OnInitDialog() override;
    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    vellum::LRESULT OnWindowMessage(vellum::UINT msg, vellum::WPARAM wParam, vellum::LPARAM lParam) override;
    // The worker's light frames stop colouring the keyboard view before its controls go.
    int OnDestroy() override;

    // Frame controls, for tests and the program's own wiring.
    vellum::MTabCtrl* Tabs() const { return tabs_; }
    vellum::CDeviceCtrl* Devices() const { return devices_; }
    vellum::BatteryCtrl* Battery() const { return battery_; }
    vellum::MText* StatusText() const { return status_; }
    vellum::MText* PageTitle() const { return pageTitle_; }

private:
    struct PageEntry {
        Page* page = nullptr;
        int tab = -1;
    };
    struct DeviceEntry {
        std::wstring name;
        int deviceType = 0;
    };

    void BuildCaption(vellum::CRect client);
    void BuildNavigation(vellum::CRect client);
    void BuildHome(vellum::MControl& area);
    void ReloadFrameTexts();
    void ShowModelName(int deviceType);
    void SwitchTab(int index);
    void SetPageHeader(int tab);
    void UpdateLightingShown();
    void RunQueuedTasks();
    long RouteToPage(unsigned id, unsigned code, unsigned wParam, long lParam);

    MainWindowActions& actions_;
    std::array<PageEntry, kPageSlotCount> pages_{};
    std::vector<DeviceEntry> knownDevices_;

    std::mutex tasksLock_;
    std::deque<std::function<void(KeyboardDlg&)>> tasks_;
    bool built_ = false; // guarded by tasksLock_

    vellum::MTabCtrl* tabs_ = nullptr;
    std::array<vellum::MControl*, mainwindow::kTabCount> areas_{};
    vellum::CDeviceCtrl* devices_ = nullptr;
    vellum::BatteryCtrl* battery_ = nullptr;
    vellum::MText* title_ = nullptr;
    vellum::MText* status_ = nullptr;
    vellum::MText* pageTitle_ = nullptr;
    vellum::MPicture* pageIcon_ = nullptr;
    vellum::MPicture* connectionIcon_ = nullptr;
    vellum::MButton* closeButton_ = nullptr;
    vellum::MButton* minimiseButton_ = nullptr;
    vellum::MButton* websiteButton_ = nullptr;

    ConnectionView connection_;
    std::array<bool, mainwindow::kTabCount> tabOffered_{true, true, true, true, true};
    bool connectionShown_ = false;
    bool presentPending_ = false;
    bool closeHides_ = true;
    int currentTab_ = mainwindow::kTabHome;
    std::atomic<bool> lightingShown_{false};
};

} // namespace kw
