/*
 * Publishes the tray icon as a StatusNotifierItem with an exported dbusmenu on the session bus, or
 * on a given address. A private Service serves it on its own poll thread. The public methods only
 * store the pictures, tooltip and menu entries under the Service's lock, set change flags and wake
 * the thread. The thread turns those flags into signals, answers hosts' property and method calls
 * from the stored copies, and tells the listener whether a host shows the item. Registration with
 * the watcher is asynchronous and is repeated whenever the watcher's name gains a new owner. Show
 * starts the thread; Remove and the destructor stop it.
 */
#include "app/shell/tray/StatusNotifierTray.h"

#include "base/PollThread.h"
#include "base/TextConvert.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

namespace kw {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// The id of the menu's invisible root. Clicked rejects it, so only entries with other ids can be
// clicked.
constexpr int kRootId = 0;

// Shared across the process, so each item gets a distinct bus name: the first one is ...-<pid>-1,
// the next ...-<pid>-2.
std::atomic<int> g_itemCount{0};

uint64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Microseconds on the monotonic clock, the clock that sd_bus_get_timeout reports its deadline
    // in.
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// Frees a string array that sd-bus handed over.
struct Strv {
    // Null until sd_bus_message_read_strv fills it. The list ends with a null pointer, and both
    // the strings and the array are released with free.
    char** items = nullptr;
    ~Strv() {
        if (items) {
            for (char** s = items; *s; ++s) {
                free(*s);
            }
            free(items);
        }
    }
    // True when `name` is asked for (an empty list asks for everything).
    bool Wants(const char* name) const {
        // A null list and an empty list both let every property through.
        if (!items || !*items) {
            return true;
        }
        for (char** s = items; *s; ++s) {
            if (std::strcmp(*s, name) == 0) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

// Holds everything that touches sd-bus. The fields under lock are written by the public methods on
// other threads and read on the bus thread. bus and registered are used only on the bus thread,
// where every callback runs from inside sd_bus_process.
struct StatusNotifierTray::Service {
    struct MenuEntry {
        int id = 0;
        std::string label;
    };

    Service(StatusNotifierTray& owner, std::string id, std::string address)
        : owner(owner), id(std::move(id)), address(std::move(address)) {}
    ~Service() { Stop(); }

    void Start() {
        thread.Start([this] { Run(); });
    }
    void Stop() { thread.Stop(); }
    void Wake() { thread.Wake(); }

    // --- the bus thread ---

    void Run() {
        sd_bus* opened = nullptr;
        // With no bus connection the listener hears false once and the thread ends.
        if (Open(&opened) < 0) {
            SetShown(false);
            return;
        }
        bus = opened;
        if (Publish() < 0) {
            SetShown(false);
        } else {
            Register();
            Serve();
        }
        // However the thread leaves, by Stop or by a lost bus, the item stops counting as shown.
        // Queued signals are flushed before the connection is closed.
        registered = false;
        owner.hostShows_ = false;
        sd_bus_flush_close_unref(bus);
        bus = nullptr;
    }

    int Open(sd_bus** out) {
        if (address.empty()) {
            // An empty address means the user's session bus.
            return sd_bus_open_user(out);
        }
        sd_bus* b = nullptr;
        int r = sd_bus_new(&b);
        if (r < 0) {
            return r;
        }
        if ((r = sd_bus_set_address(b, address.c_str())) < 0 || (r = sd_bus_set_bus_client(b, 1)) < 0 ||
            (r = sd_bus_start(b)) < 0) {
            sd_bus_unref(b);
            return r;
        }
        *out = b;
        return 0;
    }

    // The item's name, its two objects, and the watcher's comings and goings.
    int Publish() {
        // With flags 0 the request neither queues nor replaces an owner. The name is already
        // unique through the pid and the counter.
        int r = sd_bus_request_name(bus, owner.busName_.c_str(), 0);
        if (r < 0) {
            return r;
        }
        if ((r = sd_bus_add_object_vtable(bus, nullptr, kItemPath, kItemInterface, kItemVtable, this)) < 0 ||
            (r = sd_bus_add_object_vtable(bus, nullptr, kMenuPath, kMenuInterface, kMenuVtable, this)) < 0) {
            return r;
        }
        // Tracks the watcher's name, so the item registers again when a watcher appears and hides
        // when it leaves.
        r = sd_bus_match_signal(bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "NameOwnerChanged", OnNameOwnerChanged, this);
        if (r < 0) {
            return r;
        }
        // With no sender given, the match takes the signal from whoever sends it on the watcher's
        // path.
        return sd_bus_match_signal(bus, nullptr, nullptr, kWatcherPath, kWatcherName,
                                   "StatusNotifierHostRegistered", OnHostRegistered, this);
    }

    void Serve() {
        while (!thread.Stopping()) {
            // Flags set by Show or SetMenu are turned into signals first, so the change that woke
            // the thread is announced before it waits again.
            EmitChanges();
            int r = 0;
            // sd_bus_process returns a positive value while it handled something and zero when
            // idle. All queued work is drained before polling.
            while ((r = sd_bus_process(bus, nullptr)) > 0) {
            }
            if (r < 0) {
                SetShown(false); // the bus went away
                return;
            }
            // until is an absolute time in microseconds. Example: until = now + 1500 gives (1500 +
            // 999) / 1000 = 2 ms. A deadline already past gives 0, and waits are capped at 60000
            // ms.
            uint64_t until = UINT64_MAX;
            sd_bus_get_timeout(bus, &until);
            int timeout = -1;
            if (until != UINT64_MAX) {
                const uint64_t now = MonotonicMicroseconds();
                timeout =
                    until > now ? static_cast<int>(std::min<uint64_t>((until - now + 999) / 1000, 60000)) : 0;
            }
            pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0},
                             {thread.WakeFd(), POLLIN, 0}};
            // EINTR only loops again. The wake descriptor is cleared here, and the while condition
            // checks Stopping before the next round.
            if (poll(fds, 2, timeout) < 0 && errno != EINTR) {
                SetShown(false);
                return;
            }
            if (fds[1].revents & POLLIN) {
                thread.ClearWake();
            }
        }
    }

    void Register() {
        sd_bus_message* call = nullptr;
        if (sd_bus_message_new_method_call(bus, &call, kWatcherName, kWatcherPath, kWatcherName,
                                           "RegisterStatusNotifierItem") < 0) {
            SetShown(false);
            return;
        }
        // Auto-start is off, so no watcher is launched for this call. When none runs, OnRegistered
        // receives an error reply.
        sd_bus_message_set_auto_start(call, 0);
        if (sd_bus_message_append(call, "s", owner.busName_.c_str()) < 0 ||
            sd_bus_call_async(bus, nullptr, call, OnRegistered, this, 0) < 0) {
            SetShown(false);
        }
        // The message is released on every path, including after the asynchronous call was queued.
        sd_bus_message_unref(call);
    }

    // Runs only on the bus thread. Every report reaches the listener, repeated ones included.
    void SetShown(bool shown) {
        owner.hostShows_ = shown;
        owner.listener_.OnTrayShown(shown);
    }

    void EmitChanges() {
        bool icon = false;
        bool tip = false;
        bool menu = false;
        uint32_t revision = 0;
        {
            std::lock_guard guard(lock);
            // Each swap reads and clears a flag in one step under the lock, so a change made while
            // the signals go out is kept for the next round.
            std::swap(icon, iconChanged);
            std::swap(tip, tooltipChanged);
            std::swap(menu, menuChanged);
            // The revision is copied together with the flags, so the signal names the menu as it
            // stood at that moment.
            revision = menuRevision;
        }
        if (icon) {
            sd_bus_emit_signal(bus, kItemPath, kItemInterface, "NewIcon", "");
        }
        if (tip) {
            sd_bus_emit_signal(bus, kItemPath, kItemInterface, "NewTitle", "");
            sd_bus_emit_signal(bus, kItemPath, kItemInterface, "NewToolTip", "");
        }
        if (menu) {
            // LayoutUpdated with parent 0 tells the host to fetch the whole menu again through
            // GetLayout.
            sd_bus_emit_signal(bus, kMenuPath, kMenuInterface, "LayoutUpdated", "ui", revision, kRootId);
        }
    }

    static int OnRegistered(sd_bus_message* reply, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Service*>(userdata);
        // An error reply, such as no watcher or a refusal, hides the item.
        if (sd_bus_message_is_method_error(reply, nullptr)) {
            self->registered = false;
            self->SetShown(false);
            return 0;
        }
        self->registered = true;
        // A watcher without a host shows nothing; one that cannot tell is taken at its word.
        if (sd_bus_call_method_async(self->bus, nullptr, kWatcherName, kWatcherPath,
                                     "org.freedesktop.DBus.Properties", "Get", OnHostProperty, self, "ss",
                                     kWatcherName, "IsStatusNotifierHostRegistered") < 0) {
            self->SetShown(true);
        }
        return 0;
    }

    static int OnHostProperty(sd_bus_message* reply, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Service*>(userdata);
        // host starts at 1, so an error reply or an unreadable value counts as a host. Only a
        // readable false hides the item.
        int host = 1;
        if (!sd_bus_message_is_method_error(reply, nullptr) &&
            sd_bus_message_read(reply, "v", "b", &host) < 0) {
            host = 1;
        }
        // registered may have been cleared by the watcher leaving before this reply came.
        self->SetShown(self->registered && host);
        return 0;
    }

    static int OnHostRegistered(sd_bus_message*, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Service*>(userdata);
        // Reports only the change from hidden to shown, and only for an item that has registered.
        if (self->registered && !self->owner.hostShows_) {
            self->SetShown(true);
        }
        return 0;
    }

    static int OnNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Service*>(userdata);
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 ||
            std::strcmp(name, kWatcherName) != 0) {
            return 0;
        }
        // An empty new owner means the watcher left. A new owner gets the item registered anew.
        if (after && *after) {
            self->Register();
        } else {
            self->registered = false;
            self->SetShown(false);
        }
        return 0;
    }

    // --- org.kde.StatusNotifierItem ---

    static int AppendPixmaps(sd_bus_message* reply, const std::vector<TrayPixmap>& pictures) {
        // An error in any step ends the loop and is returned as it is. Containers are closed only
        // while every step succeeds.
        int r = sd_bus_message_open_container(reply, 'a', "(iiay)");
        for (const TrayPixmap& p : pictures) {
            if (r < 0) {
                break;
            }
            std::vector<uint8_t> bytes;
            bytes.reserve(p.argb.size() * 4);
            // Each ARGB pixel is written most significant byte first. Example: 0xFF102030 becomes
            // FF 10 20 30.
            for (const uint32_t pixel : p.argb) { // network byte order
                bytes.push_back(static_cast<uint8_t>(pixel >> 24));
                bytes.push_back(static_cast<uint8_t>(pixel >> 16));
                bytes.push_back(static_cast<uint8_t>(pixel >> 8));
                bytes.push_back(static_cast<uint8_t>(pixel));
            }
            // Each picture goes in as one (width, height, bytes) struct.
            if ((r = sd_bus_message_open_container(reply, 'r', "iiay")) >= 0 &&
                (r = sd_bus_message_append(reply, "ii", p.width, p.height)) >= 0 &&
                (r = sd_bus_message_append_array(reply, 'y', bytes.data(), bytes.size())) >= 0) {
                r = sd_bus_message_close_container(reply);
            }
        }
        return r < 0 ? r : sd_bus_message_close_container(reply);
    }

    static int GetItemProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                               void* userdata, sd_bus_error*) {
        auto* self = static_cast<Service*>(userdata);
        // The lock keeps a Show on another thread from changing pictures or tooltip while the
        // reply is built.
        std::lock_guard guard(self->lock);
        const std::string_view name(property);
        if (name == "Category") {
            return sd_bus_message_append(reply, "s", "ApplicationStatus");
        }
        if (name == "Id") {
            return sd_bus_message_append(reply, "s", self->id.c_str());
        }
        if (name == "Title") {
            return sd_bus_message_append(reply, "s", self->tooltip.c_str());
        }
        if (name == "Status") {
            return sd_bus_message_append(reply, "s", "Active");
        }
        if (name == "WindowId") {
            return sd_bus_message_append(reply, "i", 0);
        }
        if (name == "ItemIsMenu") {
            return sd_bus_message_append(reply, "b", 0);
        }
        if (name == "Menu") {
            return sd_bus_message_append(reply, "o", kMenuPath);
        }
        if (name == "IconPixmap") {
            return AppendPixmaps(reply, self->pictures);
        }
        if (name == "AttentionIconPixmap" || name == "OverlayIconPixmap") {
            // Empty arrays mean there is no attention or overlay picture.
            return AppendPixmaps(reply, {});
        }
        if (name == "ToolTip") {
            // ToolTip is (icon name, pixmaps, title, text). Only the title carries the tooltip;
            // the other fields are empty.
            int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
            if (r >= 0 && (r = sd_bus_message_append(reply, "s", "")) >= 0 &&
                (r = AppendPixmaps(reply, {})) >= 0 &&
                (r = sd_bus_message_append(reply, "ss", self->tooltip.c_str(), "")) >= 0) {
                r = sd_bus_message_close_container(reply);
            }
            return r;
        }
        // IconName, OverlayIconName, AttentionIconName, AttentionMovieName, IconThemePath: the
        // pictures travel as pixmaps.
        return sd_bus_message_append(reply, "s", "");
    }

    static int OnActivate(sd_bus_message* m, void* userdata, sd_bus_error*) {
        static_cast<Service*>(userdata)->owner.listener_.OnTrayActivate();
        // The listener runs before the reply goes back to the host.
        return sd_bus_reply_method_return(m, "");
    }

    // A host that does not draw the exported menu asks the program for its own.
    static int OnContextMenu(sd_bus_message* m, void* userdata, sd_bus_error*) {
        int x = 0;
        int y = 0;
        // The host's coordinates for the menu, passed on unchanged.
        const int r = sd_bus_message_read(m, "ii", &x, &y);
        if (r < 0) {
            return r;
        }
        static_cast<Service*>(userdata)->owner.listener_.OnTrayMenu(x, y);
        return sd_bus_reply_method_return(m, "");
    }

    static int OnIgnored(sd_bus_message* m, void*, sd_bus_error*) {
        // SecondaryActivate and Scroll are answered but do nothing.
        return sd_bus_reply_method_return(m, "");
    }

    // --- com.canonical.dbusmenu ---

    bool Known(int item) const {
        // Id 0 is the root. Every other known id is one given to SetMenu.
        if (item == kRootId) {
            return true;
        }
        for (const MenuEntry& e : menu) {
            if (e.id == item) {
                return true;
            }
        }
        return false;
    }

    // The properties of `item` (lock held) asked for by `names`, as a{sv}.
    int AppendProperties(sd_bus_message* reply, int item, const Strv& names) const {
        int r = sd_bus_message_open_container(reply, 'a', "{sv}");
        if (r < 0) {
            return r;
        }
        // The root only says that it has a submenu. Example: a filter of just "label" gives the
        // root an empty dictionary.
        if (item == kRootId) {
            if (names.Wants("children-display")) {
                r = sd_bus_message_append(reply, "{sv}", "children-display", "s", "submenu");
            }
        } else {
            // Only an entry with the matching id contributes. Every entry is reported as a
            // standard item that is enabled and visible.
            for (const MenuEntry& e : menu) {
                if (e.id != item) {
                    continue;
                }
                if (r >= 0 && names.Wants("type")) {
                    r = sd_bus_message_append(reply, "{sv}", "type", "s", "standard");
                }
                if (r >= 0 && names.Wants("label")) {
                    r = sd_bus_message_append(reply, "{sv}", "label", "s", e.label.c_str());
                }
                if (r >= 0 && names.Wants("enabled")) {
                    r = sd_bus_message_append(reply, "{sv}", "enabled", "b", 1);
                }
                if (r >= 0 && names.Wants("visible")) {
                    r = sd_bus_message_append(reply, "{sv}", "visible", "b", 1);
                }
            }
        }
        return r < 0 ? r : sd_bus_message_close_container(reply);
    }

    // (ia{sv}av): the item and, `depth` levels down (-1: all), its children.
    int AppendLayout(sd_bus_message* reply, int item, int depth, const Strv& names) const {
        // Opens the struct, then writes the id and the property dictionary, then opens the
        // children array. The two closes at the end close the array and then the struct.
        int r = sd_bus_message_open_container(reply, 'r', "ia{sv}av");
        if (r >= 0 && (r = sd_bus_message_append(reply, "i", item)) >= 0 &&
            (r = AppendProperties(reply, item, names)) >= 0) {
            r = sd_bus_message_open_container(reply, 'a', "v");
        }
        // Only the root has children. Example: GetLayout(0, 1) lists the root and its entries,
        // GetLayout(0, 0) only the root, and -1 lists everything.
        if (r >= 0 && item == kRootId && depth != 0) {
            for (const MenuEntry& e : menu) {
                if ((r = sd_bus_message_open_container(reply, 'v', "(ia{sv}av)")) < 0 ||
                    (r = AppendLayout(reply, e.id, depth - 1, names)) < 0 ||
                    (r = sd_bus_message_close_container(reply)) < 0) {
                    break;
                }
            }
        }
        if (r >= 0 && (r = sd_bus_message_close_container(reply)) >= 0) {
            r = sd_bus_message_close_container(reply);
        }
        return r;
    }

    static int OnGetLayout(sd_bus_message* m, void* userdata, sd_bus_error* error) {
        auto* self = static_cast<Service*>(userdata);
        int parent = 0;
        int depth = 0;
        Strv names;
        int r = sd_bus_message_read(m, "ii", &parent, &depth);
        // names owns the list it reads, and frees it when the handler returns.
        if (r < 0 || (r = sd_bus_message_read_strv(m, &names.items)) < 0) {
            return r;
        }
        // The lock is held from the check through the send, so the revision and the layout
        // describe the same menu.
        std::lock_guard guard(self->lock);
        if (!self->Known(parent)) {
            return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "no such menu item");
        }
        sd_bus_message* reply = nullptr;
        if ((r = sd_bus_message_new_method_return(m, &reply)) < 0) {
            return r;
        }
        if ((r = sd_bus_message_append(reply, "u", self->menuRevision)) >= 0 &&
            (r = self->AppendLayout(reply, parent, depth, names)) >= 0) {
            // A null bus sends on the message's own connection.
            r = sd_bus_send(nullptr, reply, nullptr);
        }
        sd_bus_message_unref(reply);
        return r;
    }

    static int OnGetGroupProperties(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Service*>(userdata);
        const void* data = nullptr;
        size_t size = 0;
        Strv names;
        int r = sd_bus_message_read_array(m, 'i', &data, &size);
        if (r < 0 || (r = sd_bus_message_read_strv(m, &names.items)) < 0) {
            return r;
        }
        // The array arrives as raw bytes, and size / sizeof(int) gives the count. Example: 12
        // bytes are three ids.
        std::vector<int> ids(static_cast<const int*>(data),
                             static_cast<const int*>(data) + size / sizeof(int));
        std::lock_guard guard(self->lock);
        // An empty id list asks for the root and every entry.
        if (ids.empty()) { // all of them
            ids.push_back(kRootId);
            for (const MenuEntry& e : self->menu) {
                ids.push_back(e.id);
            }
        }
        sd_bus_message* reply = nullptr;
        if ((r = sd_bus_message_new_method_return(m, &reply)) < 0) {
            return r;
        }
        r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
        for (const int item : ids) {
            if (r < 0) {
                break;
            }
            // Unknown ids are left out of the reply instead of failing it.
            if (!self->Known(item)) {
                continue;
            }
            if ((r = sd_bus_message_open_container(reply, 'r', "ia{sv}")) >= 0 &&
                (r = sd_bus_message_append(reply, "i", item)) >= 0 &&
                (r = self->AppendProperties(reply, item, names)) >= 0) {
                r = sd_bus_message_close_container(reply);
            }
        }
        if (r >= 0 && (r = sd_bus_message_close_container(reply)) >= 0) {
            r = sd_bus_send(nullptr, reply, nullptr);
        }
        sd_bus_message_unref(reply);
        return r;
    }

    static int OnGetProperty(sd_bus_message* m, void* userdata, sd_bus_error* error) {
        auto* self = static_cast<Service*>(userdata);
        int item = 0;
        const char* name = nullptr;
        int r = sd_bus_message_read(m, "is", &item, &name);
        if (r < 0) {
            return r;
        }
        std::lock_guard guard(self->lock);
        for (const MenuEntry& e : self->menu) {
            // Only "label" is answered, and only for entries. The root and any other property get
            // an error.
            if (e.id == item && std::strcmp(name, "label") == 0) {
                return sd_bus_reply_method_return(m, "v", "s", e.label.c_str());
            }
        }
        return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "no such menu item property");
    }

    // A click on an entry of the menu; returns false for an unknown item.
    bool Clicked(int item, const char* event) {
        bool known = false;
        {
            std::lock_guard guard(lock);
            // The root cannot be clicked. The lock is released before the listener runs, so the
            // listener can take it again through SetMenu without a deadlock.
            known = item != kRootId && Known(item);
        }
        // Other event names are accepted but change nothing.
        if (known && std::strcmp(event, "clicked") == 0) {
            owner.listener_.OnTrayCommand(item);
        }
        return known;
    }

    static int OnEvent(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Service*>(userdata);
        int item = 0;
        const char* event = nullptr;
        uint32_t timestamp = 0;
        int r = sd_bus_message_read(m, "is", &item, &event);
        // The event's data variant is skipped. The timestamp is read but not used.
        if (r < 0 || (r = sd_bus_message_skip(m, "v")) < 0 ||
            (r = sd_bus_message_read(m, "u", &timestamp)) < 0) {
            return r;
        }
        // The event name is copied, and the reply goes out before the listener runs, so the host
        // is not kept waiting on the click.
        const std::string copy(event);
        if ((r = sd_bus_reply_method_return(m, "")) < 0) {
            return r;
        }
        self->Clicked(item, copy.c_str());
        // Returns 1 because the reply was already sent.
        return 1;
    }

    static int OnEventGroup(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Service*>(userdata);
        std::vector<std::pair<int, std::string>> events;
        int r = sd_bus_message_enter_container(m, 'a', "(isvu)");
        // enter_container returns 0 at the end of the array, which ends the loop with r = 0.
        while (r >= 0 && (r = sd_bus_message_enter_container(m, 'r', "isvu")) > 0) {
            int item = 0;
            const char* event = nullptr;
            uint32_t timestamp = 0;
            if ((r = sd_bus_message_read(m, "is", &item, &event)) < 0 ||
                (r = sd_bus_message_skip(m, "v")) < 0 || (r = sd_bus_message_read(m, "u", &timestamp)) < 0 ||
                (r = sd_bus_message_exit_container(m)) < 0) {
                break;
            }
            events.emplace_back(item, event);
        }
        if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) {
            return r;
        }
        std::vector<int> unknown;
        {
            std::lock_guard guard(self->lock);
            for (const auto& [item, event] : events) {
                // Ids that are the root or not in the menu go back in the method's id array. The
                // clicks are handled only after the reply is sent.
                if (item == kRootId || !self->Known(item)) {
                    unknown.push_back(item);
                }
            }
        }
        sd_bus_message* reply = nullptr;
        if ((r = sd_bus_message_new_method_return(m, &reply)) < 0) {
            return r;
        }
        // When every id is known, an empty array is sent.
        if ((r = sd_bus_message_append_array(reply, 'i', unknown.data(), unknown.size() * sizeof(int))) >=
            0) {
            r = sd_bus_send(nullptr, reply, nullptr);
        }
        sd_bus_message_unref(reply);
        for (const auto& [item, event] : events) {
            self->Clicked(item, event.c_str());
        }
        return r < 0 ? r : 1;
    }

    static int OnAboutToShow(sd_bus_message* m, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(m, "b", 0); // the menu is always up to date
    }

    static int OnAboutToShowGroup(sd_bus_message* m, void*, sd_bus_error*) {
        // Two empty arrays: no item needs an update and no id was unknown.
        return sd_bus_reply_method_return(m, "aiai", 0, 0);
    }

    static int GetMenuProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                               void*, sd_bus_error*) {
        const std::string_view name(property);
        if (name == "Version") {
            // The dbusmenu protocol version this object reports.
            return sd_bus_message_append(reply, "u", 3u);
        }
        if (name == "TextDirection") {
            return sd_bus_message_append(reply, "s", "ltr");
        }
        if (name == "Status") {
            return sd_bus_message_append(reply, "s", "normal");
        }
        // Anything else is IconThemePath, the last property left in kMenuVtable.
        return sd_bus_message_append(reply, "as", 0); // IconThemePath
    }

    static const sd_bus_vtable kItemVtable[];
    static const sd_bus_vtable kMenuVtable[];

    StatusNotifierTray& owner;
    const std::string id;
    const std::string address;

    // Shared with the other threads.
    std::mutex lock;
    std::vector<TrayPixmap> pictures;
    std::string tooltip;
    std::vector<MenuEntry> menu;
    // Starts at 1 and grows with each SetMenu. GetLayout and LayoutUpdated both report it, so a
    // host can tell a layout is out of date.
    uint32_t menuRevision = 1;
    // Set by the public methods and cleared by EmitChanges on the bus thread.
    bool iconChanged = false;
    bool tooltipChanged = false;
    bool menuChanged = false;

    PollThread thread;

    // The bus thread's own.
    sd_bus* bus = nullptr;
    // True from a successful registration reply until the watcher leaves or the thread ends.
    // OnHostRegistered and OnHostProperty show the item only while it holds.
    bool registered = false;
};

// clang-format off
const sd_bus_vtable StatusNotifierTray::Service::kItemVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", GetItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", GetItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("Status", "s", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("WindowId", "i", GetItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("IconThemePath", "s", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("OverlayIconName", "s", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("AttentionIconName", "s", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("AttentionMovieName", "s", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", GetItemProperty, 0, 0),
    SD_BUS_PROPERTY("ItemIsMenu", "b", GetItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", GetItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("ContextMenu", "ii", "", OnContextMenu, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Activate", "ii", "", OnActivate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", OnIgnored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", OnIgnored, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

// Of this table's signals only LayoutUpdated is ever emitted, by EmitChanges. Menu contents are
// read through GetLayout, GetGroupProperties, GetProperty, Event and EventGroup.
const sd_bus_vtable StatusNotifierTray::Service::kMenuVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", GetMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", GetMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", GetMenuProperty, 0, 0),
    SD_BUS_PROPERTY("IconThemePath", "as", GetMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", OnGetLayout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", OnGetGroupProperties, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetProperty", "is", "v", OnGetProperty, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", OnEvent, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", OnEventGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", OnAboutToShow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", OnAboutToShowGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END,
};
// clang-format on

StatusNotifierTray::StatusNotifierTray(TrayListener& listener, std::string id, std::string busAddress)
    : listener_(listener), busName_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                                    std::to_string(++g_itemCount)),
      service_(std::make_unique<Service>(*this, std::move(id), std::move(busAddress))) {}

StatusNotifierTray::~StatusNotifierTray() {
    // Stops the bus thread while the members its callbacks use, the listener and hostShows_, are
    // still intact.
    service_->Stop();
}

void StatusNotifierTray::Show(std::vector<TrayPixmap> pictures, const std::wstring& tooltip) {
    {
        std::lock_guard guard(service_->lock);
        service_->pictures = std::move(pictures);
        service_->tooltip = ToUtf8(tooltip);
        // Each Show marks both the icon and the tooltip as changed, so the host fetches both
        // again.
        service_->iconChanged = true;
        service_->tooltipChanged = true;
    }
    // Start is called on each Show. The wake makes a thread that is already running emit the
    // changes at once.
    service_->Start();
    service_->Wake();
}

void StatusNotifierTray::SetMenu(std::vector<TrayMenuEntry> entries) {
    {
        std::lock_guard guard(service_->lock);
        service_->menu.clear();
        for (const TrayMenuEntry& e : entries) {
            service_->menu.push_back({e.id, ToUtf8(e.label)});
        }
        // Incremented under the lock together with the new entries, so a GetLayout sees the
        // revision that matches them.
        ++service_->menuRevision;
        service_->menuChanged = true;
    }
    service_->Wake();
}

void StatusNotifierTray::Remove() {
    service_->Stop();
    // After the thread stops, the item counts as not shown. The listener is not told.
    hostShows_ = false;
}

} // namespace kw
