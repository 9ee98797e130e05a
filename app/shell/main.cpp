// Keywright: configuration tool for RGB mechanical keyboards.

#include "app/shell/ProgramRoot.h"
#include "app/shell/RunningCopy.h"
#include "app/shell/StartUp.h"
#include "base/TextConvert.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Prints the usage text to standard output; main returns 0 right after, so no later option is
// looked at.
void PrintHelp() {
    std::printf("Usage: keywright [OPTION]...\n"
                "Configure keys, macros and lighting of an RGB mechanical keyboard.\n\n"
                "  --simulate[=MODEL[:MODE]]  use the simulated keyboard instead of the attached one:\n"
                "                             MODEL is a model name or device type, MODE 0 (cable),\n"
                "                             1 or 2 (wireless)\n"
                "  --trace                    print every report sent to and read from the keyboard\n"
                "  --tab NAME                 show home, keys, macros, lighting or settings once connected\n"
                "  --screenshot FILE          write the window to FILE (PNG) once connected, then exit\n"
                "  --no-host-route            play no key function on this computer: no virtual device\n"
                "                             is opened or installed\n"
                "  --sim-keys FILE            with --simulate: type on the simulated keyboard from FILE\n"
                "                             (a file, a named pipe or - for standard input), one\n"
                "                             event a line: down CODE, up CODE or tap CODE (CODE a\n"
                "                             HID keyboard usage, 4 = A)\n"
                "  --quit                     end the copy that runs for this user, waiting until it has\n"
                "                             ended (exit 1 when none runs or it does not end)\n"
                "  --help                     show this help and exit\n"
                "  --version                  show the version and exit\n\n"
                "A second start brings the running copy's window forward and exits.\n"
                "Product files are read from the program's folder, from ../share/keywright beside it,\n"
                "or from $KEYWRIGHT_PRODUCT_DIR.\n");
}

// Narrows a wide device name to UTF-8, since printf's %s takes narrow bytes.
std::string Utf8(const std::wstring& text) {
    return kw::ToUtf8(text);
}

// --tab NAME: the tab item, or -1 for an unknown name.
int TabIndex(const char* name) {
    // The position in this list is the tab index, so "home" gives 0 and "settings" gives 4. The
    // match is exact and case-sensitive: "Keys" gives -1.
    const char* const names[] = {"home", "keys", "macros", "lighting", "settings"};
    for (int i = 0; i < 5; ++i) {
        if (std::strcmp(name, names[i]) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Parses the options left to right, checks how they combine, then lets StartUp decide whether this
// process hands over to a running copy or builds the program. Exit codes are 0 for help, version,
// a hand-over or a successful quit; 2 for bad arguments; 1 for a product problem or a failed quit;
// otherwise the program's own result. A repeated option keeps its last value.
int main(int argc, char** argv) {
    kw::ProgramOptions options;
    bool quit = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Help and version end parsing where they stand: "--bogus --help" fails with 2, while
        // "--help --bogus" prints the help.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("keywright %s\n", KEYWRIGHT_VERSION);
            return 0;
        }
        if (std::strcmp(arg, "--simulate") == 0) {
            options.simulate = true;
        } else if (std::strncmp(arg, "--simulate=", 11) == 0) {
            options.simulate = true;
            options.simulateTarget = arg + 11;
        } else if (std::strcmp(arg, "--no-host-route") == 0) {
            options.hostRoute = false;
        } else if (std::strcmp(arg, "--quit") == 0) {
            quit = true;
        } else if (std::strcmp(arg, "--trace") == 0) {
            options.trace = true;
        } else if (std::strcmp(arg, "--tab") == 0 || std::strcmp(arg, "--screenshot") == 0 ||
                   std::strcmp(arg, "--sim-keys") == 0) {
            // These three options take the next argument, skipped by ++i so it is not parsed as an
            // option. The argument is taken even when it starts with "--", so "--tab --trace"
            // fails as an unknown tab.
            if (i + 1 >= argc) {
                std::fprintf(stderr, "keywright: %s needs a value (see --help)\n", arg);
                return 2;
            }
            const char* value = argv[++i];
            if (std::strcmp(arg, "--tab") == 0) {
                options.tab = TabIndex(value);
                if (options.tab < 0) {
                    std::fprintf(stderr,
                                 "keywright: unknown tab '%s' (home, keys, macros, lighting, settings)\n",
                                 value);
                    return 2;
                }
            } else if (std::strcmp(arg, "--sim-keys") == 0) {
                options.simulatedKeys = value;
            } else {
                options.screenshot = value;
            }
        } else {
            std::fprintf(stderr, "keywright: unknown option '%s' (see --help)\n", arg);
            return 2;
        }
    }

    // Checked after the loop so the order of options does not matter: "--sim-keys f --simulate"
    // passes, while --no-host-route anywhere on the line rejects it.
    if (!options.simulatedKeys.empty() && (!options.simulate || !options.hostRoute)) {
        std::fprintf(stderr, "keywright: --sim-keys types on the simulated keyboard: it needs --simulate "
                             "and the host route\n");
        return 2;
    }

    // A second start hands over to the running copy: its window comes forward (or, with --quit,
    // it is asked to end) and this one exits.
    kw::StartUp startUp([quit](const std::wstring& deviceName) {
        // The handler StartUp calls for the running copy; quit is captured by value, so the choice
        // is fixed once parsing ends.
        const kw::RunningCopy running(deviceName);
        return quit ? running.RequestEnd() : running.BringForward();
    });
    // A product problem is checked first, so even --quit fails with 1 when it is set.
    const kw::StartUpState state = startUp.Run();
    if (!state.productProblem.empty()) {
        std::fprintf(stderr, "keywright: %s\n", state.productProblem.c_str());
        return 1;
    }
    // --quit never starts the program: it succeeds only when a copy runs, its window could be
    // reached, and it ends within 10 seconds.
    if (quit) {
        if (!state.alreadyRunning) {
            std::fprintf(stderr, "keywright: %s is not running\n", Utf8(state.deviceName).c_str());
            return 1;
        }
        if (!state.broughtForward) {
            std::fprintf(stderr, "keywright: the window of the running %s was not found on this display\n",
                         Utf8(state.deviceName).c_str());
            return 1;
        }
        if (!kw::RunningCopy::WaitForEnd(state.lockFile, std::chrono::seconds(10))) {
            std::fprintf(stderr, "keywright: the running %s did not end within 10 s\n",
                         Utf8(state.deviceName).c_str());
            return 1;
        }
        return 0;
    }
    if (!state.lockProblem.empty()) {
        // Another copy may then run beside this one; refusing to start would help no one.
        std::fprintf(stderr, "keywright: %s; starting without the one-copy check\n",
                     state.lockProblem.c_str());
    }
    // A second start exits 0 even when the window could not be brought forward; only the message
    // differs.
    if (state.alreadyRunning) {
        std::printf("%s is already running%s.\n", Utf8(state.deviceName).c_str(),
                    state.broughtForward ? "; its window was brought forward" : "");
        return 0;
    }
    // Reached only when no other copy runs or the one-copy check failed; the result of
    // ProgramRoot::Run becomes the exit code.
    kw::ProgramRoot program(state, options);
    return program.Run();
}
