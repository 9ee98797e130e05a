/*
 * Asks the user for a file to open or save. It tries the desktop portal's FileChooser on the
 * user's session bus first, and runs zenity when the portal call cannot be made. The portal path
 * sends OpenFile or SaveFile. It then pumps the bus until the Response signal on its request
 * object fills a PortalAnswer, and PathFromUri turns the returned file URI into a local path. Both
 * paths report their outcome as a FileChoice whose status is chosen, cancelled or unavailable.
 */
#include "app/exchange/DesktopFileChooser.h"

#include "base/TextConvert.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, which is passed unchanged to the spawned zenity.
extern char** environ;

namespace kw {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr uint64_t kWaitSlice = 200000; // microseconds between checks of the bus

// Owners for the sd-bus objects, so every early return in AskPortal releases them. The bus is
// flushed before it is closed.
struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageDeleter {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotDeleter {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};

// What the portal's Response signal carried.
struct PortalAnswer {
    // OnResponse sets this even when the message cannot be parsed, and that ends the wait loop in
    // AskPortal.
    bool arrived = false;
    // Starts at 2, not 0, so a response that could not be read is never taken as a choice. Only 0
    // leads to a path.
    uint32_t response = 2;
    std::string uri;
};

// Reads the "uris" value, a variant holding a string array, and keeps only the first URI. The loop
// also stops at the first read error.
int ReadUris(sd_bus_message* message, PortalAnswer& answer) {
    int r = sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, "as");
    if (r < 0) {
        return r;
    }
    r = sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "s");
    const char* uri = nullptr;
    while (r >= 0 && (r = sd_bus_message_read(message, "s", &uri)) > 0) {
        if (answer.uri.empty()) {
            answer.uri = uri;
        }
    }
    // Leaves the array, then the variant, so the caller's exit of the dict entry lines up with the
    // message.
    sd_bus_message_exit_container(message);
    return sd_bus_message_exit_container(message);
}

// Handles the portal's Response signal: a uint32 response code followed by an a{sv} of results.
// Parse failures simply leave the default fields in place.
int OnResponse(sd_bus_message* message, void* userdata, sd_bus_error* /*error*/) {
    auto& answer = *static_cast<PortalAnswer*>(userdata);
    answer.arrived = true;
    if (sd_bus_message_read(message, "u", &answer.response) < 0 ||
        sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0) {
        return 0;
    }
    // Walks every dict entry. Values other than "uris" are skipped so that the read position stays
    // on the next entry.
    while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(message, "s", &key) < 0) {
            break;
        }
        if (std::string(key) == "uris") {
            ReadUris(message, answer);
        } else {
            sd_bus_message_skip(message, "v");
        }
        sd_bus_message_exit_container(message);
    }
    return 0;
}

// Appends one "{sv}" entry holding a string.
int AppendString(sd_bus_message* m, const char* key, const std::string& value) {
    // Each step runs only if the one before succeeded, so the first negative error code is the one
    // returned. AppendFilter uses the same chaining.
    int r = sd_bus_message_open_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv");
    r = r < 0 ? r : sd_bus_message_append(m, "s", key);
    r = r < 0 ? r : sd_bus_message_append(m, "v", "s", value.c_str());
    return r < 0 ? r : sd_bus_message_close_container(m);
}

// Appends the "filters" entry: one filter of one glob pattern.
int AppendFilter(sd_bus_message* m, const std::string& name, const std::string& pattern) {
    int r = sd_bus_message_open_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv");
    r = r < 0 ? r : sd_bus_message_append(m, "s", "filters");
    r = r < 0 ? r : sd_bus_message_open_container(m, SD_BUS_TYPE_VARIANT, "a(sa(us))");
    // The two 1s are array lengths: one filter, holding one (kind, pattern) pair whose kind is 0.
    r = r < 0 ? r : sd_bus_message_append(m, "a(sa(us))", 1, name.c_str(), 1, 0u, pattern.c_str());
    r = r < 0 ? r : sd_bus_message_close_container(m);
    return r < 0 ? r : sd_bus_message_close_container(m);
}

// The value of one hex digit in either case, or -1. It is used for the %XX escapes of file URIs.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::filesystem::path DesktopFileChooser::PathFromUri(const std::string& uri) {
    constexpr std::string_view kScheme = "file://";
    if (uri.compare(0, kScheme.size(), kScheme) != 0) {
        return {};
    }
    std::string path;
    for (size_t i = kScheme.size(); i < uri.size(); ++i) {
        // A % without two valid hex digits after it is copied as it stands. The test i + 2 < size
        // keeps both digit reads inside the string.
        if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 && HexDigit(uri[i + 2]) >= 0) {
            path += static_cast<char>(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // "file://host/path": only local files are usable.
    return path.empty() || path[0] != '/' ? std::filesystem::path() : std::filesystem::path(path);
}

FileChoice DesktopFileChooser::ChooseOpen(const std::wstring& title, const std::wstring& filterName,
                                          const std::wstring& pattern) {
    // zenity runs only when the portal gives no answer object (nullopt). A portal cancel, or a
    // failure while waiting, is returned as it is.
    if (auto choice = AskPortal(false, title, filterName, pattern, {})) {
        return *choice;
    }
    return AskZenity(false, title, filterName, pattern, {});
}

FileChoice DesktopFileChooser::ChooseSave(const std::wstring& title, const std::wstring& filterName,
                                          const std::wstring& pattern, const std::wstring& suggested) {
    if (auto choice = AskPortal(true, title, filterName, pattern, suggested)) {
        return *choice;
    }
    return AskZenity(true, title, filterName, pattern, suggested);
}

std::optional<FileChoice> DesktopFileChooser::AskPortal(bool save, const std::wstring& title,
                                                        const std::wstring& filterName,
                                                        const std::wstring& pattern,
                                                        const std::wstring& suggested) {
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0) {
        return std::nullopt;
    }
    std::unique_ptr<sd_bus, BusDeleter> bus(raw);
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus.get(), &unique) < 0 || !unique || unique[0] != ':') {
        return std::nullopt;
    }
    // The request object the portal will answer on is named after our bus name and the token.
    std::string sender = unique + 1;
    // The unique name ":1.42" becomes "1_42" in the request path.
    for (char& c : sender) {
        c = c == '.' ? '_' : c;
    }
    // The process id and the per-chooser counter give every request its own token, so two waits
    // never share a request path.
    const std::string token = "keywright" + std::to_string(getpid()) + "_" + std::to_string(++requests_);
    const std::string requestPath = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;

    PortalAnswer answer;
    sd_bus_slot* rawSlot = nullptr;
    // The match is added before the call, so a Response that comes right after the call's reply
    // cannot be missed.
    if (sd_bus_match_signal(bus.get(), &rawSlot, kPortalName, requestPath.c_str(),
                            "org.freedesktop.portal.Request", "Response", OnResponse, &answer) < 0) {
        return std::nullopt;
    }
    std::unique_ptr<sd_bus_slot, SlotDeleter> slot(rawSlot);

    sd_bus_message* rawCall = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &rawCall, kPortalName, kPortalPath, kChooserInterface,
                                       save ? "SaveFile" : "OpenFile") < 0) {
        return std::nullopt;
    }
    std::unique_ptr<sd_bus_message, MessageDeleter> call(rawCall);
    // The empty first argument leaves the dialog without a parent window.
    int r = sd_bus_message_append(call.get(), "ss", "", ToUtf8(title).c_str());
    r = r < 0 ? r : sd_bus_message_open_container(call.get(), SD_BUS_TYPE_ARRAY, "{sv}");
    r = r < 0 ? r : AppendString(call.get(), "handle_token", token);
    r = r < 0 ? r : AppendFilter(call.get(), ToUtf8(filterName), ToUtf8(pattern));
    if (save && !suggested.empty()) {
        r = r < 0 ? r : AppendString(call.get(), "current_name", ToUtf8(suggested));
    }
    r = r < 0 ? r : sd_bus_message_close_container(call.get());
    if (r < 0) {
        return std::nullopt;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* rawReply = nullptr;
    // Timeout 0 uses the bus default. The reply only confirms the request; the result arrives
    // later as the Response signal.
    r = sd_bus_call(bus.get(), call.get(), 0, &error, &rawReply);
    sd_bus_error_free(&error);
    if (r < 0) {
        return std::nullopt; // no portal on this desktop
    }
    std::unique_ptr<sd_bus_message, MessageDeleter> reply(rawReply);

    // Processes messages until OnResponse has run. When nothing was pending it blocks for up to
    // kWaitSlice, and a wait interrupted by a signal just loops again.
    while (!answer.arrived) {
        r = sd_bus_process(bus.get(), nullptr);
        if (r < 0) {
            return FileChoice{FileChoice::Status::Unavailable, {}};
        }
        if (r == 0 && sd_bus_wait(bus.get(), kWaitSlice) < 0 && errno != EINTR) {
            return FileChoice{FileChoice::Status::Unavailable, {}};
        }
    }
    FileChoice choice;
    // Only response 0 reads the URI; any other response returns a FileChoice built by default. A
    // chosen URI that is not a local file counts as a cancel.
    if (answer.response == 0) {
        choice.path = PathFromUri(answer.uri);
        choice.status = choice.path.empty() ? FileChoice::Status::Cancelled : FileChoice::Status::Chosen;
    }
    return choice;
}

FileChoice DesktopFileChooser::AskZenity(bool save, const std::wstring& title, const std::wstring& filterName,
                                         const std::wstring& pattern, const std::wstring& suggested) {
    // The filter is given as "name | pattern", zenity's form for a named filter.
    std::vector<std::string> words = {"zenity", "--file-selection", "--title=" + ToUtf8(title),
                                      "--file-filter=" + ToUtf8(filterName) + " | " + ToUtf8(pattern)};
    if (save) {
        words.push_back("--save");
        words.push_back("--confirm-overwrite");
        if (!suggested.empty()) {
            words.push_back("--filename=" + ToUtf8(suggested));
        }
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes onto stdout is
    // the only one the child keeps.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {FileChoice::Status::Unavailable, {}};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed at once, so that read sees end of file when zenity exits.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return {FileChoice::Status::Unavailable, {}};
    }
    std::string out;
    char buffer[4096];
    // Reads to end of file, retrying on EINTR and stopping on any other error.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // Waits for the child, retrying only when the wait was interrupted.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) {
        return {FileChoice::Status::Unavailable, {}};
    }
    // Exit 1 is a cancel; a missing program exits 127 from the spawn's child.
    if (WEXITSTATUS(status) != 0) {
        return {WEXITSTATUS(status) == 1 ? FileChoice::Status::Cancelled : FileChoice::Status::Unavailable,
                {}};
    }
    // Strips the trailing line break that zenity prints after the path.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    if (out.empty()) {
        return {FileChoice::Status::Cancelled, {}};
    }
    return {FileChoice::Status::Chosen, std::filesystem::path(out)};
}

} // namespace kw
