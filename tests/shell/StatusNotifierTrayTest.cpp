// The tray icon on a private message bus: a watcher written for the test stands for the desktop's
// notification area. The item registers (also with a watcher that comes later), a host reads its
// properties and menu, its activation and menu clicks reach the program, and without a watcher or a
// bus no host is said to show it.

#include "app/shell/tray/StatusNotifierTray.h"
#include "app/shell/tray/TrayPixmaps.h"
#include "tests/shell/PrivateBus.h"
#include "tests/support/TestSupport.h"

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kw {
namespace {

using namespace std::chrono_literals;
using test::Connect;
using test::FakeWatcher;
using test::PrivateBus;

// Each tray callback changes its record under `lock` and then wakes `changed`. The test thread can
// then wait for a callback and read the fields under the same mutex.
struct RecordingListener : TrayListener {
    void OnTrayActivate() override {
        Record([this] { ++activations; });
    }
    void OnTrayCommand(int id) override {
        Record([&] { commands.push_back(id); });
    }
    void OnTrayMenu(int x, int y) override {
        Record([&] { menus.emplace_back(x, y); });
    }
    void OnTrayShown(bool shown) override {
        Record([&] { reports.push_back(shown); });
    }

    // `change` runs under the lock, and the notify comes after the lock is released so that a
    // woken waiter can take the mutex at once.
    void Record(const std::function<void()>& change) {
        {
            std::lock_guard guard(lock);
            change();
        }
        changed.notify_all();
    }
    // Waits (at most five seconds) until `done` holds; its answer.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock guard(lock);
        // wait_for with a predicate checks `done` under the lock before waiting, after each
        // wake-up and at the timeout. It returns the predicate's last value.
        return changed.wait_for(guard, 5s, done);
    }
    // The last report, once there are `count` of them.
    bool WaitForReports(size_t count, bool last) {
        // Both conditions must hold. With reports {false}, WaitForReports(2, true) keeps waiting
        // until a second report, true, arrives. A later report of the wrong value would make it
        // wait until the timeout.
        return WaitFor([&] { return reports.size() >= count && reports.back() == last; });
    }

    std::mutex lock;
    std::condition_variable changed;
    int activations = 0;
    std::vector<int> commands;
    std::vector<bool> reports;
    std::vector<std::pair<int, int>> menus;
};

// Tests are skipped when the private bus has no address. The client connection acts as the host,
// and the menu is set before any Show, with ids 200 then 100 in that order.
class StatusNotifier : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.Address().empty()) {
            GTEST_SKIP() << "dbus-daemon is not available";
        }
        client = Connect(bus.Address());
        ASSERT_NE(client, nullptr);
        tray.SetMenu({{200, L"关闭按钮设置"}, {100, L"Exit"}});
    }
    // The item is removed before the client connection is flushed and closed.
    void TearDown() override {
        tray.Remove();
        sd_bus_flush_close_unref(client);
    }

    void Show() {
        // A 2×1 picture with two ARGB pixels. AHostReadsTheItemAndItsMenu expects it on the bus as
        // the bytes FF 11 22 33 80 FF FF FF.
        TrayPixmap picture{2, 1, {0xFF112233u, 0x80FFFFFFu}};
        tray.Show({picture}, L"Keywright 测试");
    }
    // A failed read returns "<error>", so the failure shows up in the property comparison. free
    // and sd_bus_error_free are called on both paths.
    std::string ItemString(const char* property) {
        char* value = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        std::string result = "<error>";
        if (sd_bus_get_property_string(client, tray.BusName().c_str(), StatusNotifierTray::kItemPath,
                                       "org.kde.StatusNotifierItem", property, &error, &value) >= 0) {
            result = value;
        }
        free(value);
        sd_bus_error_free(&error);
        return result;
    }
    // Calls a method of the item (kItemPath) or its menu; the reply, or nullptr.
    sd_bus_message* Call(const char* path, const char* interface, const char* member, const char* types,
                         ...) {
        sd_bus_message* call = nullptr;
        sd_bus_message* reply = nullptr;
        if (sd_bus_message_new_method_call(client, &call, tray.BusName().c_str(), path, interface, member) <
            0) {
            return nullptr;
        }
        va_list args;
        va_start(args, types);
        const int r = sd_bus_message_appendv(call, types, args);
        va_end(args);
        if (r >= 0) {
            // A timeout of 0 gives sd-bus its default timeout.
            sd_bus_call(client, call, 0, nullptr, &reply);
        }
        sd_bus_message_unref(call);
        return reply;
    }
    // The arguments pass through C varargs, so each one must have the width its type letter needs,
    // e.g. 0u for "u".
    sd_bus_message* CallMenu(const char* member, const char* types, auto... args) {
        return Call(StatusNotifierTray::kMenuPath, "com.canonical.dbusmenu", member, types, args...);
    }
    // Asks the bus daemon whether the tray's name has an owner. If the call fails, `has` stays 0
    // and the answer is false.
    bool ItemOnBus() {
        int has = 0;
        sd_bus_message* reply = nullptr;
        sd_bus_call_method(client, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", nullptr, &reply, "s", tray.BusName().c_str());
        if (reply) {
            sd_bus_message_read(reply, "b", &has);
            sd_bus_message_unref(reply);
        }
        return has != 0;
    }

    // Members are built in this order: bus uses dir's path, and tray uses bus's address.
    // Destruction runs in reverse, so the tray goes before the bus and the folder.
    test::TempDir dir;
    PrivateBus bus{dir.path()};
    sd_bus* client = nullptr;
    RecordingListener listener;
    StatusNotifierTray tray{listener, "keywright-test", bus.Address()};
};

// The menu's layout as (id, label) of the root's children.
std::vector<std::pair<int, std::string>> ReadLayout(sd_bus_message* reply, unsigned* revision) {
    std::vector<std::pair<int, std::string>> items;
    int root = -1;
    if (!reply || sd_bus_message_read(reply, "u", revision) < 0 ||
        sd_bus_message_enter_container(reply, 'r', "ia{sv}av") < 0 ||
        sd_bus_message_read(reply, "i", &root) < 0 || root != 0 || sd_bus_message_skip(reply, "a{sv}") < 0 ||
        sd_bus_message_enter_container(reply, 'a', "v") < 0) {
        return items;
    }
    // enter_container returns 0 at the end of the children's array, which ends the loop.
    while (sd_bus_message_enter_container(reply, 'v', "(ia{sv}av)") > 0) {
        int id = 0;
        std::string label;
        sd_bus_message_enter_container(reply, 'r', "ia{sv}av");
        sd_bus_message_read(reply, "i", &id);
        sd_bus_message_enter_container(reply, 'a', "{sv}");
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(reply, "s", &key);
            // Other properties are skipped; a child without a label keeps an empty string.
            if (std::strcmp(key, "label") == 0) {
                const char* text = nullptr;
                sd_bus_message_read(reply, "v", "s", &text);
                label = text;
            } else {
                sd_bus_message_skip(reply, "v");
            }
            sd_bus_message_exit_container(reply);
        }
        sd_bus_message_exit_container(reply);
        sd_bus_message_skip(reply, "av");
        sd_bus_message_exit_container(reply);
        sd_bus_message_exit_container(reply);
        items.emplace_back(id, label);
    }
    return items;
}

// With no watcher on the bus, Show reports false but keeps its name. A tray given an address whose
// socket does not exist also reports false and claims no host.
TEST_F(StatusNotifier, WithoutAWatcherOrABusNoHostShowsIt) {
    Show();
    ASSERT_TRUE(listener.WaitForReports(1, false));
    EXPECT_FALSE(tray.HostShows());
    EXPECT_TRUE(ItemOnBus()); // still there for a watcher that comes later

    RecordingListener other;
    StatusNotifierTray nowhere(other, "keywright-test", "unix:path=" + (dir.path() / "no-bus").string());
    nowhere.Show({}, L"x");
    ASSERT_TRUE(other.WaitForReports(1, false));
    EXPECT_FALSE(nowhere.HostShows());
}

TEST_F(StatusNotifier, AHostReadsTheItemAndItsMenu) {
    FakeWatcher watcher(bus.Address(), true);
    ASSERT_TRUE(watcher.Running());
    Show();
    ASSERT_TRUE(listener.WaitForReports(1, true));
    EXPECT_TRUE(tray.HostShows());
    EXPECT_EQ(watcher.Items(), std::vector<std::string>{tray.BusName()});

    // Property values are read as strings; the title keeps its non-ASCII text in UTF-8.
    const std::map<std::string, std::string> strings = {{"Category", "ApplicationStatus"},
                                                        {"Id", "keywright-test"},
                                                        {"Title", "Keywright 测试"},
                                                        {"Status", "Active"}};
    for (const auto& [property, value] : strings) {
        EXPECT_EQ(ItemString(property.c_str()), value) << property;
    }

    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const char* menu = nullptr;
    // The Menu property is an object path that must equal kMenuPath, where the dbusmenu calls
    // below are sent.
    ASSERT_GE(sd_bus_get_property(client, tray.BusName().c_str(), StatusNotifierTray::kItemPath,
                                  "org.kde.StatusNotifierItem", "Menu", &error, &reply, "o"),
              0);
    ASSERT_GE(sd_bus_message_read(reply, "o", &menu), 0);
    EXPECT_STREQ(menu, StatusNotifierTray::kMenuPath);
    sd_bus_message_unref(reply);
    reply = nullptr;

    // The picture: width, height and the pixels as ARGB bytes in network order.
    ASSERT_GE(sd_bus_get_property(client, tray.BusName().c_str(), StatusNotifierTray::kItemPath,
                                  "org.kde.StatusNotifierItem", "IconPixmap", &error, &reply, "a(iiay)"),
              0);
    int width = 0, height = 0;
    const void* bytes = nullptr;
    size_t size = 0;
    ASSERT_GE(sd_bus_message_enter_container(reply, 'a', "(iiay)"), 0);
    ASSERT_GT(sd_bus_message_enter_container(reply, 'r', "iiay"), 0);
    ASSERT_GE(sd_bus_message_read(reply, "ii", &width, &height), 0);
    ASSERT_GE(sd_bus_message_read_array(reply, 'y', &bytes, &size), 0);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    // Each ARGB pixel becomes four bytes, most significant first: 0xFF112233 gives FF 11 22 33 and
    // 0x80FFFFFF gives 80 FF FF FF.
    const std::vector<uint8_t> expected{0xFF, 0x11, 0x22, 0x33, 0x80, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(
        std::vector<uint8_t>(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size),
        expected);
    sd_bus_message_unref(reply);
    reply = nullptr;

    // The tooltip's title.
    ASSERT_GE(sd_bus_get_property(client, tray.BusName().c_str(), StatusNotifierTray::kItemPath,
                                  "org.kde.StatusNotifierItem", "ToolTip", &error, &reply, "(sa(iiay)ss)"),
              0);
    const char* title = nullptr;
    ASSERT_GE(sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss"), 0);
    // Skips the icon name and the icon pixmaps of the tooltip to reach its title.
    ASSERT_GE(sd_bus_message_skip(reply, "sa(iiay)"), 0);
    ASSERT_GE(sd_bus_message_read(reply, "s", &title), 0);
    EXPECT_STREQ(title, "Keywright 测试");
    sd_bus_message_unref(reply);

    // The menu: version, layout with both entries in order, their properties.
    uint32_t version = 0;
    ASSERT_GE(sd_bus_get_property_trivial(client, tray.BusName().c_str(), StatusNotifierTray::kMenuPath,
                                          "com.canonical.dbusmenu", "Version", &error, 'u', &version),
              0);
    EXPECT_EQ(version, 3u);
    unsigned revision = 0;
    // GetLayout takes the parent id, a depth (-1 for all levels) and property names. An empty list
    // and a list of just "label" must give the same children. Depth 0 returns the root without
    // children, and an unknown parent gives an error reply, so the reply is null.
    reply = CallMenu("GetLayout", "iias", 0, -1, 0);
    const std::vector<std::pair<int, std::string>> layout{{200, "关闭按钮设置"}, {100, "Exit"}};
    EXPECT_EQ(ReadLayout(reply, &revision), layout);
    sd_bus_message_unref(reply);
    reply = CallMenu("GetLayout", "iias", 0, -1, 1, "label");
    EXPECT_EQ(ReadLayout(reply, &revision), layout);
    sd_bus_message_unref(reply);
    reply = CallMenu("GetLayout", "iias", 0, 0, 0); // the root alone
    EXPECT_TRUE(ReadLayout(reply, &revision).empty());
    sd_bus_message_unref(reply);
    reply = CallMenu("GetLayout", "iias", 4711, -1, 0);
    EXPECT_EQ(reply, nullptr);

    // Asks for the label of id 100 alone. The reply is read as one (id, one-entry dict) element
    // whose variant holds a string.
    reply = CallMenu("GetGroupProperties", "aias", 1, 100, 1, "label");
    int id = 0;
    const char* key = nullptr;
    const char* label = nullptr;
    ASSERT_NE(reply, nullptr);
    ASSERT_GE(sd_bus_message_read(reply, "a(ia{sv})", 1, &id, 1, &key, "s", &label), 0);
    EXPECT_EQ(id, 100);
    EXPECT_STREQ(label, "Exit");
    sd_bus_message_unref(reply);

    // AboutToShow answers whether the menu needs an update. `update` starts at 1, so a reply that
    // cannot be read fails the check.
    reply = CallMenu("AboutToShow", "i", 0);
    int update = 1;
    ASSERT_NE(reply, nullptr);
    sd_bus_message_read(reply, "b", &update);
    EXPECT_EQ(update, 0);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);

    // A new menu is announced with a new revision.
    tray.SetMenu({{100, L"退出"}});
    std::vector<std::pair<int, std::string>> changed;
    for (int i = 0; i < 100 && changed.empty(); ++i) {
        unsigned later = 0;
        reply = CallMenu("GetLayout", "iias", 0, -1, 0);
        auto items = ReadLayout(reply, &later);
        sd_bus_message_unref(reply);
        if (later != revision) {
            changed = items;
        }
    }
    EXPECT_EQ(changed, (std::vector<std::pair<int, std::string>>{{100, "退出"}}));
}

TEST_F(StatusNotifier, ActivationAndMenuClicksReachTheProgram) {
    FakeWatcher watcher(bus.Address(), true);
    Show();
    ASSERT_TRUE(listener.WaitForReports(1, true));

    sd_bus_message* reply =
        Call(StatusNotifierTray::kItemPath, "org.kde.StatusNotifierItem", "Activate", "ii", 5, 5);
    EXPECT_NE(reply, nullptr);
    sd_bus_message_unref(reply);
    // Activate at (5, 5) must reach OnTrayActivate exactly once.
    EXPECT_TRUE(listener.WaitFor([&] { return listener.activations == 1; }));
    // A host that leaves the menu to the program; the middle button does nothing.
    sd_bus_message_unref(
        Call(StatusNotifierTray::kItemPath, "org.kde.StatusNotifierItem", "ContextMenu", "ii", 640, 12));
    sd_bus_message_unref(
        Call(StatusNotifierTray::kItemPath, "org.kde.StatusNotifierItem", "SecondaryActivate", "ii", 0, 0));

    // Only "clicked" on an entry of the menu is a choice; hovering, unknown items and the root are not.
    sd_bus_message_unref(CallMenu("Event", "isvu", 200, "hovered", "i", 0, 0u));
    sd_bus_message_unref(CallMenu("Event", "isvu", 4711, "clicked", "i", 0, 0u));
    sd_bus_message_unref(CallMenu("Event", "isvu", 0, "clicked", "i", 0, 0u));
    reply = CallMenu("Event", "isvu", 100, "clicked", "i", 0, 0u);
    EXPECT_NE(reply, nullptr);
    sd_bus_message_unref(reply);
    // Several at once: the unknown ones are returned.
    reply = CallMenu("EventGroup", "a(isvu)", 2, 200, "clicked", "s", "", 0u, 4711, "clicked", "s", "", 0u);
    ASSERT_NE(reply, nullptr);
    const void* ids = nullptr;
    size_t size = 0;
    ASSERT_GE(sd_bus_message_read_array(reply, 'i', &ids, &size), 0);
    ASSERT_EQ(size, sizeof(int));
    EXPECT_EQ(*static_cast<const int*>(ids), 4711);
    sd_bus_message_unref(reply);

    // The clicks must arrive as 100 then 200. The 50 ms pause lets any stray extra callback land
    // before the records are compared.
    EXPECT_TRUE(listener.WaitFor([&] { return listener.commands.size() == 2; }));
    std::this_thread::sleep_for(50ms);
    // The records are read under the listener's lock because callbacks may still be writing them.
    std::lock_guard guard(listener.lock);
    EXPECT_EQ(listener.commands, (std::vector<int>{100, 200}));
    EXPECT_EQ(listener.activations, 1);
    EXPECT_EQ(listener.menus, (std::vector<std::pair<int, int>>{{640, 12}}));
}

// Reports run: false with no watcher, true when a watcher with a host comes, false when it goes. A
// fourth report of either value comes with a watcher that has no host, and the item is still
// registered with that watcher.
TEST_F(StatusNotifier, WatchersComeAndGo) {
    Show();
    ASSERT_TRUE(listener.WaitForReports(1, false));
    {
        // A watcher that comes later is registered with at once.
        FakeWatcher watcher(bus.Address(), true);
        ASSERT_TRUE(listener.WaitForReports(2, true));
        EXPECT_EQ(watcher.Items(), std::vector<std::string>{tray.BusName()});
    }
    // ... and when it goes, no host shows the icon.
    ASSERT_TRUE(listener.WaitForReports(3, false));
    EXPECT_FALSE(tray.HostShows());
    {
        // A watcher without a host.
        FakeWatcher watcher(bus.Address(), false);
        ASSERT_TRUE(listener.WaitFor([&] { return listener.reports.size() >= 4; }));
        EXPECT_FALSE(tray.HostShows());
        EXPECT_EQ(watcher.Items().size(), 1u);
    }
}

// After Remove the name is gone from the bus at once, and a second Remove must not fail. Showing
// again registers a second time with the same watcher, so it lists two items.
TEST_F(StatusNotifier, RemovedTheItemLeavesTheBusAndComesBack) {
    FakeWatcher watcher(bus.Address(), true);
    Show();
    ASSERT_TRUE(listener.WaitForReports(1, true));
    tray.Remove();
    EXPECT_FALSE(tray.HostShows());
    EXPECT_FALSE(ItemOnBus());
    tray.Remove(); // nothing to take away

    Show();
    ASSERT_TRUE(listener.WaitForReports(2, true));
    EXPECT_TRUE(ItemOnBus());
    EXPECT_EQ(watcher.Items().size(), 2u);
}

// Pictures whose names start with "Keywright" in the skin folder must be square, with one ARGB
// value per pixel, and the first must be 16 wide. The parent folder has no matching pictures and
// gives an empty list.
TEST(TrayPixmaps, TheSkinsPicturesStraightAndMissingOnesLeftOut) {
    const std::vector<TrayPixmap> pictures =
        LoadTrayPixmaps(std::filesystem::path(KW_SOURCE_DIR) / "product/skins/theme1", "Keywright");
    ASSERT_FALSE(pictures.empty());
    for (const TrayPixmap& p : pictures) {
        EXPECT_EQ(p.width, p.height);
        EXPECT_EQ(p.argb.size(), static_cast<size_t>(p.width * p.height));
    }
    EXPECT_EQ(pictures.front().width, 16);
    EXPECT_TRUE(LoadTrayPixmaps(std::filesystem::path(KW_SOURCE_DIR) / "product", "Keywright").empty());

    // A half-transparent pixel comes out with its colour undone from the alpha.
    test::TempDir dir;
    // Red painted at alpha 0.5 must come back with alpha 128 (±1 for rounding), full red and zero
    // green and blue, not the halved red of a premultiplied value.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, (dir.path() / "Icon_16.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    const std::vector<TrayPixmap> red = LoadTrayPixmaps(dir.path(), "Icon");
    ASSERT_EQ(red.size(), 1u);
    const uint32_t pixel = red[0].argb[0];
    EXPECT_NEAR(static_cast<int>(pixel >> 24), 128, 1);
    EXPECT_EQ((pixel >> 16) & 0xFF, 0xFFu);
    EXPECT_EQ(pixel & 0xFFFF, 0u);
}

} // namespace
} // namespace kw
