/*
 * Builds a desktop entry that starts a given program with the session, writes or deletes it, and
 * reads back whether the file on disk still asks for that start. EntryText renders the text: it
 * puts the name on one line and escapes the program path for the Exec key in three passes. Set
 * replaces the entry whole through a temporary sibling file and a rename, or deletes it. Every
 * path through Set ends in Enabled, which rereads the file, so the returned state is the disk's
 * and not the request's. The object keeps only the path, program and name it was built with.
 */
#include "app/shell/settings/StartWithLogon.h"

#include "base/TextConvert.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace kw {

namespace {

// An Exec argument in double quotes: '"', '`', '$' and '\' get a backslash; the value is then a
// string value, where every backslash is written twice.
std::string QuoteExecArgument(const std::string& argument) {
    // First pass, example: the path a"b becomes "a\"b", wrapped in double quotes with a backslash
    // before the inner quote.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    // Second pass doubles every backslash, including the ones just added: "a\"b" becomes "a\\"b".
    std::string escaped;
    for (const char c : quoted) {
        escaped += c;
        if (c == '\\') {
            escaped += '\\';
        }
    }
    // A '%' would be taken for a field code.
    std::string result;
    // Third pass doubles each percent sign, so 100% becomes 100%%, and the session runs the path
    // as written.
    for (const char c : escaped) {
        result += c;
        if (c == '%') {
            result += '%';
        }
    }
    return result;
}

// A line break in a name would end the key.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

} // namespace

StartWithLogon::StartWithLogon(std::filesystem::path entry, std::filesystem::path program, std::wstring name)
    : entry_(std::move(entry)), program_(std::move(program)), name_(std::move(name)) {}

std::string StartWithLogon::EntryText(const std::filesystem::path& program, const std::wstring& name) {
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=" << OneLine(ToUtf8(name)) << "\n"
         << "Exec=" << QuoteExecArgument(program.string()) << "\n"
         << "Terminal=false\n"
         << "X-GNOME-Autostart-enabled=true\n";
    return text.str();
}

bool StartWithLogon::Enabled() const {
    std::ifstream in(entry_);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    return true;
}

bool StartWithLogon::Set(bool on) {
    std::error_code ec;
    if (!on) {
        // The error code is dropped and the result comes from rereading the disk, so a removal
        // that failed still reports as enabled.
        std::filesystem::remove(entry_, ec);
        return Enabled();
    }
    // With an empty entry path the temporary name would be ".new.<pid>" in the working directory,
    // so nothing is written.
    if (entry_.empty()) {
        return false;
    }
    std::filesystem::create_directories(entry_.parent_path(), ec);
    std::filesystem::path temporary = entry_;
    // The process id gives each process its own temporary name, for example
    // entry.desktop.new.4321.
    temporary += ".new." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << EntryText(program_, name_);
        out.flush();
        // A failed write or flush leaves the old entry untouched, removes the partial temporary
        // file and reports the state that is unchanged on disk.
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return Enabled();
        }
    }
    // On one filesystem, rename swaps the new file in one step, so a reader sees either the old
    // entry or the whole new one. When it fails, the temporary file is deleted.
    std::filesystem::rename(temporary, entry_, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
    }
    return Enabled();
}

} // namespace kw
