// The main window's frame: which tabs a connection offers, what the home page says, where control
// notifications go, and that work handed over from other threads runs on the window's thread.

#include "app/shell/Language.h"
#include "app/shell/ProgramMessages.h"
#include "app/shell/window/KeyboardDlg.h"
#include "app/shell/window/WindowBridge.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/CDeviceCtrl.h"
#include "ui/controls/MTabCtrl.h"
#include "ui/controls/MText.h"
#include "ui/framework/ControlNotify.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kw {
namespace {

using namespace vellum;
using namespace mainwindow;

struct FakePage : Page {
    void Build(MDialog&, MControl& area) override { builtInto = area.GetControlID(); }
    long OnNotify(unsigned id, unsigned code, unsigned, long) override {
        notes.push_back({id, code});
        return 7;
    }
    void OnConnection(const ConnectionView& connection) override { connections.push_back(connection.state); }
    void OnShown(bool shown) override { shows.push_back(shown); }
    void ReloadTexts() override { ++reloads; }

    // Control id of the area Build received, checked against kFirstPageArea plus the page's tab.
    unsigned builtInto = 0;
    std::vector<std::pair<unsigned, unsigned>> notes;
    std::vector<ConnectionState> connections;
    std::vector<bool> shows;
    int reloads = 0;
};

// Records the requests the window hands to the program instead of acting on them.
struct RecordingActions : MainWindowActions {
    void CloseRequested() override { ++closes; }
    void DeviceChosen(int deviceType) override { chosen.push_back(deviceType); }
    void OpenAddress(int which) override { addresses.push_back(which); }
    void ConnectionPresented() override { ++presented; }

    int closes = 0;
    std::vector<int> chosen;
    std::vector<int> addresses;
    int presented = 0;
};

// Before every test, opens a KeyboardDlg that has the two fake pages at their tab slots and
// devices 201 and 101. No connection update is sent, so each test starts with only the home tab.
class MainWindow : public vellum::test::OffscreenUi {
protected:
    void SetUp() override {
        OffscreenUi::SetUp();
        // Fixing the process-wide language at English keeps tests independent of one another,
        // since any test may change it.
        SetLanguageId(kLanguageEnglish);
        window.SetPage(PageSlot::Keys, &keys, kTabKeys);
        window.SetPage(PageSlot::Lighting, &lighting, kTabLighting);
        window.AddDevice(L"KW-104", 201);
        window.AddDevice(L"KW-87", 101);
        ASSERT_TRUE(window.Open());
        window.ShowWindow(SW_SHOWNORMAL);
        Settle();
    }
    void TearDown() override {
        window.DestroyWindow();
        OffscreenUi::TearDown();
    }

    // NoKeyboard goes with index -1 and other states with 0. The default type, 201, is the KW-104
    // added in SetUp.
    void Connect(ConnectionState state, int deviceType = 201) {
        window.ShowConnection({state, state == ConnectionState::NoKeyboard ? -1 : 0, deviceType});
        Settle();
    }
    // Indexes of the visible tabs in ascending order, from 0 up to kTabCount - 1.
    std::vector<int> VisibleTabs() const {
        std::vector<int> tabs;
        for (int tab = 0; tab < kTabCount; ++tab) {
            if (window.Tabs()->GetItemVisible(tab)) {
                tabs.push_back(tab);
            }
        }
        return tabs;
    }
    std::wstring Status() const { return window.StatusText()->GetTitle(); }
    std::wstring PageTitle() const { return window.PageTitle()->GetTitle(); }

    // Declared before window, so LoadText can find the shipped language files while the window is
    // built and opened.
    test::ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    RecordingActions actions;
    FakePage keys, lighting;
    // Members are built in declaration order, so the window is constructed after the actions and
    // pages it is handed and destroyed before them.
    KeyboardDlg window{actions};
};

TEST_F(MainWindow, PagesAreBuiltIntoTheirTabsArea) {
    EXPECT_EQ(keys.builtInto, kFirstPageArea + kTabKeys);
    EXPECT_EQ(lighting.builtInto, kFirstPageArea + kTabLighting);
}

TEST_F(MainWindow, TheConnectionDecidesTabsStatusAndTitle) {
    // Before the first connection update: home only, nothing said yet.
    EXPECT_EQ(VisibleTabs(), std::vector<int>{kTabHome});
    EXPECT_EQ(Status(), L"");

    struct Case {
        ConnectionState state;
        std::vector<int> tabs;
        int current;
        std::wstring status;
        std::wstring title;
    };
    const std::vector<int> all{kTabHome, kTabKeys, kTabMacros, kTabLighting, kTabSettings};
    // Each case applies on top of the previous one: losing the keyboard falls back to home alone,
    // and a reconnect brings back all five tabs with keys selected.
    const Case cases[] = {
        {ConnectionState::NoKeyboard, {kTabHome}, kTabHome, LoadText(61), L""},
        {ConnectionState::Connected, all, kTabKeys, LoadText(60), LoadText(51)},
        {ConnectionState::ReceiverOnly, {kTabHome}, kTabHome, LoadText(61), L""},
        {ConnectionState::Connected, all, kTabKeys, LoadText(60), LoadText(51)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        Connect(c.state);
        EXPECT_EQ(VisibleTabs(), c.tabs);
        EXPECT_EQ(window.CurrentTab(), c.current);
        EXPECT_EQ(window.Tabs()->GetSelectItem(), c.current);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(PageTitle(), c.title);
    }
    // The keys page hears each of the four connection updates once.
    EXPECT_EQ(keys.connections.size(), std::size(cases));
    EXPECT_FALSE(LoadText(60).empty());
}

TEST_F(MainWindow, TheLightingPageCountsAsHiddenOnceTheWindowIsDestroyed) {
    // The worker colours the lighting page's keyboard view only while it is shown: never into
    // controls that are going.
    Connect(ConnectionState::Connected);
    window.Tabs()->SetSelectItem(kTabLighting);
    Settle();
    ASSERT_TRUE(window.LightingPageShown());
    // The lighting tab is still the selected one, yet destroying the window must make
    // LightingPageShown read false.
    window.DestroyWindow();
    EXPECT_FALSE(window.LightingPageShown());
}

TEST_F(MainWindow, TabsFollowClicksAndTheModelsFeatures) {
    Connect(ConnectionState::Connected);
    // Drops the show calls made while connecting, so only the tab switch below is counted.
    keys.shows.clear();
    // A click on the lighting tab: title, the pages told, the lighting page counted as shown.
    window.Tabs()->SetSelectItem(kTabLighting);
    Settle();
    EXPECT_EQ(window.CurrentTab(), kTabLighting);
    EXPECT_EQ(PageTitle(), LoadText(53));
    EXPECT_EQ(keys.shows, std::vector<bool>{false});
    EXPECT_EQ(lighting.shows, std::vector<bool>{true});
    EXPECT_TRUE(window.LightingPageShown());

    // A model without lighting: the tab goes, and the window leaves it.
    window.ShowTabItem(kTabLighting, false);
    Settle();
    EXPECT_FALSE(window.Tabs()->GetItemVisible(kTabLighting));
    EXPECT_EQ(window.CurrentTab(), kTabHome);
    EXPECT_FALSE(window.LightingPageShown());
    EXPECT_FALSE(window.SelectTab(kTabLighting));
    // ... and a later connection keeps it hidden.
    Connect(ConnectionState::Connected);
    EXPECT_FALSE(window.Tabs()->GetItemVisible(kTabLighting));
    EXPECT_EQ(window.CurrentTab(), kTabKeys);

    // Out-of-range indexes are refused and leave the current tab unchanged.
    for (int bad : {-1, kTabCount, 1000}) {
        EXPECT_FALSE(window.SelectTab(bad)) << bad;
    }
    EXPECT_EQ(window.CurrentTab(), kTabKeys);
}

TEST_F(MainWindow, NotificationsReachTheirPageOrTheFrame) {
    struct Case {
        unsigned id;
        unsigned code;
        long result;
        FakePage* page; // the page that must have heard it
    };
    const Case cases[] = {
        {67, kNotifyPress, 7, &keys}, // keys page, any notification
        {71, kNotifyTextChanged, 7, &lighting}, {107, kNotifyColorChanged, 7, &lighting},
        {107, kNotifyClick, 0, nullptr}, // the colour wheel answers only its pick
        {60, kNotifyClick, 1, nullptr},  // profiles: accepted although no page is set for them
        {43, kNotifyClick, 1, nullptr},  // accepted and ignored
        {999, kNotifyClick, 0, nullptr}, // nobody's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        keys.notes.clear();
        lighting.notes.clear();
        // OnMessage is called directly, so routing and the return value are checked without going
        // through the message queue.
        EXPECT_EQ(window.OnMessage(c.id, c.code, 0, 0), c.result);
        for (FakePage* page : {&keys, &lighting}) {
            const bool heard = !page->notes.empty();
            EXPECT_EQ(heard, page == c.page);
        }
    }

    // Only the click on close counts, not the press. The website and store buttons pass 0 and 1 to
    // OpenAddress, in that order.
    window.OnMessage(kCloseButton, kNotifyClick, 0, 0);
    window.OnMessage(kCloseButton, kNotifyPress, 0, 0);
    window.OnMessage(kWebsiteButton, kNotifyClick, 0, 0);
    window.OnMessage(kStoreButton, kNotifyClick, 0, 0);
    EXPECT_EQ(actions.closes, 1);
    EXPECT_EQ(actions.addresses, (std::vector<int>{0, 1}));
}

TEST_F(MainWindow, ChoosingAnotherConnectedModelAsksForIt) {
    window.SetDeviceState(201, 1);
    window.SetDeviceState(101, 1);
    Connect(ConnectionState::Connected, 201);
    CDeviceCtrl& devices = *window.Devices();
    ASSERT_TRUE(window.SelectTab(kTabHome));
    Settle();
    // Posts a move, a button down and a button up at the row's centre so the list gets a full
    // click through the window's message loop; Settle then lets them run.
    auto press = [&](const std::wstring& name) {
        for (int i = 0; i < devices.GetItemCount(); ++i) {
            if (devices.GetItemName(i) == name) {
                // Row rectangles are the list's own; the window takes its coordinates.
                CPoint at = devices.GetItemRect(i).CenterPoint();
                at.x += devices.GetRect().left;
                at.y += devices.GetRect().top;
                PostMessageW(window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
                PostMessageW(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                PostMessageW(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
                Settle();
                return;
            }
        }
        ADD_FAILURE() << "no row " << ToUtf8(name);
    };
    // Choosing the model already connected (201) asks for nothing; only KW-87 gives
    // DeviceChosen(101).
    press(L"KW-104"); // the model already current
    EXPECT_TRUE(actions.chosen.empty());
    press(L"KW-87");
    EXPECT_EQ(actions.chosen, std::vector<int>{101});
}

TEST_F(MainWindow, WorkFromOtherThreadsRunsOnTheWindowThreadInOrder) {
    std::vector<int> order;
    const std::thread::id windowThread = std::this_thread::get_id();
    bool onWindowThread = true;
    // All 50 tasks are queued before Settle runs any of them, because the worker is joined first.
    // The vectors are touched only by the tasks, so nothing races with the worker.
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            window.RunOnWindowThread([&, i](KeyboardDlg&) {
                onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
                order.push_back(i);
            });
        }
    });
    worker.join();
    Settle();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_TRUE(onWindowThread);
}

// The worker disables the window while a device job runs, and a job done before its wait dialog
// shows keeps the dialog from opening at all.
TEST_F(MainWindow, TheWorkerDisablesTheWindowAndEndsTheWait) {
    WindowBridge bridge(window);
    // The call comes from another thread and takes effect only once Settle runs the window's
    // messages.
    std::thread([&] { bridge.EnableWindow(false); }).join();
    Settle();
    EXPECT_FALSE(window.IsWindowEnabled());

    // Closing before Attach marks the token done, so Attach returns false and no dialog opens.
    const std::shared_ptr<WaitToken> early = bridge.PrepareWait();
    std::thread([&] { bridge.CloseWaitDialog(); }).join();
    EXPECT_FALSE(early->Attach([] {})) << "a dialog would wait for a job already done";

    // This token is attached before the closes, so its callback runs, and runs once even though
    // CloseWaitDialog is called twice.
    const std::shared_ptr<WaitToken> late = bridge.PrepareWait();
    int closed = 0;
    ASSERT_TRUE(late->Attach([&] { ++closed; }));
    std::thread([&] {
        bridge.CloseWaitDialog();
        bridge.CloseWaitDialog(); // a dropped job after it waits for nothing
        bridge.EnableWindow(true);
    }).join();
    Settle();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(window.IsWindowEnabled());
}

// The layout's keys reach the view of the page that shows their menu bit, on the window's thread and
// in the order the worker gave them; views of other bits hear nothing.
TEST_F(MainWindow, LayoutKeysReachTheirKeyboardViewOnTheWindowThread) {
    // Each call records whether it ran on the thread that created the view, which is the test's
    // window thread.
    struct RecordingView : KeyboardViewTarget {
        void ClearKeys() override { Note(L"clear"); }
        void SetPicture(const KeyboardPicture& picture) override {
            Note(L"picture " + picture.image + L" " + std::to_wstring(picture.xpos));
        }
        void AddKey(const KeyItem& key) override {
            Note(L"key " + key.name + L" " + std::to_wstring(key.code));
        }
        void Note(std::wstring call) {
            onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
            calls.push_back(std::move(call));
        }
        std::thread::id windowThread = std::this_thread::get_id();
        bool onWindowThread = true;
        std::vector<std::wstring> calls;
    };
    RecordingView keyView;
    RecordingView lightView;
    WindowBridge bridge(window);
    bridge.SetKeyboardView(kMenuCustomKey, &keyView);
    bridge.SetKeyboardView(kMenuLighting, &lightView);
    // With the lighting view cleared, key B for kMenuLighting and key C for kMenuSettingsView have
    // no view to reach.
    bridge.SetKeyboardView(kMenuLighting, nullptr); // replaced: that view is gone
    std::thread([&] {
        DeviceCatalogView& catalogView = bridge;
        catalogView.ClearKeyboardView(kMenuCustomKey);
        catalogView.SetKeyboardPicture(kMenuCustomKey, {125, 150, 1030, 326, L"keyboard/kw104.png"});
        catalogView.AddKeyItem(kMenuCustomKey, {L"A", L"A", 4, {1, 2, 3, 4}, L""});
        catalogView.AddKeyItem(kMenuLighting, {L"B", L"B", 5, {1, 2, 3, 4}, L""});
        catalogView.AddKeyItem(kMenuSettingsView, {L"C", L"C", 6, {1, 2, 3, 4}, L""});
        catalogView.AddKeyItem(kMenuCustomKey, {L"Fn", L"Fn", 175, {1, 2, 3, 4}, L""});
    }).join();
    Settle();
    // Only the keys view hears anything, and its calls come in the worker's order: clear, picture,
    // then keys A and Fn.
    EXPECT_EQ(keyView.calls, (std::vector<std::wstring>{L"clear", L"picture keyboard/kw104.png 125",
                                                        L"key A 4", L"key Fn 175"}));
    EXPECT_TRUE(keyView.onWindowThread);
    EXPECT_TRUE(lightView.calls.empty());
}

TEST_F(MainWindow, TheProgramHearsOfTheFirstFrameAfterAConnection) {
    EXPECT_EQ(actions.presented, 0);
    // Connect already settles, so the first frame after the connection has been reported by this
    // point.
    Connect(ConnectionState::Connected);
    EXPECT_EQ(actions.presented, 1);
    Settle();
    // A plain repaint is not reported again; only PresentAgain arms a second report.
    window.InvalidateRect(nullptr, false);
    Settle();
    EXPECT_EQ(actions.presented, 1);
    window.PresentAgain();
    Settle();
    EXPECT_EQ(actions.presented, 2);
}

TEST_F(MainWindow, TextsFollowTheLanguage) {
    Connect(ConnectionState::Connected);
    SetLanguageId(kLanguageChinese);
    // Texts reload when kMsgReloadTexts is handled, so they are checked only after Settle.
    window.PostMessageW(kMsgReloadTexts);
    Settle();
    EXPECT_EQ(Status(), LoadText(60));
    EXPECT_EQ(PageTitle(), LoadText(51));
    EXPECT_EQ(window.Tabs()->GetItemInfo(kTabHome)->text, LoadText(kTextHome));
    EXPECT_NE(LoadText(60), L"Keyboard connected");
    // The page's ReloadTexts runs once for one reload message.
    EXPECT_EQ(keys.reloads, 1);
    // Puts the process-wide language back for later tests.
    SetLanguageId(kLanguageEnglish);
}

} // namespace
} // namespace kw
