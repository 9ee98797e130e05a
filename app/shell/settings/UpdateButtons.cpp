#include "app/shell/settings/UpdateButtons.h"

#include "app/shell/settings/SettingsPage.h"

namespace kw {

void UpdateButtons::Connect(UpdateHooks& hooks, SettingsPage& page, OnWindow onWindow,
                            std::function<void()> endProgram) {
    hooks.markNewer = [&page, onWindow](UpdateKind kind) {
        onWindow([&page, kind] { page.SetUpdateStatus(kind == UpdateKind::Software, 1); });
    };
    hooks.progress = [&page, onWindow](UpdateKind kind, int percent) {
        onWindow([&page, kind, percent] { page.ShowUpdateProgress(kind == UpdateKind::Software, percent); });
    };
    hooks.failed = [&page, onWindow](UpdateKind kind, const std::string&) {
        onWindow([&page, kind] { page.ShowUpdateProgress(kind == UpdateKind::Software, -1); });
    };
    // The jobs never start the program themselves: once the user asked for it, the window's thread
    // asks whether the program may end now, and only then starts it and ends.
    hooks.confirm = [this, &page, onWindow, endProgram](const std::filesystem::path& program) {
        if (!ConfirmStart()) {
            return false; // a check's own download waits for the button
        }
        const bool software = program.filename().string().starts_with("Keyboard-Software-");
        onWindow([&page, program, software, endProgram] {
            if (!page.AskToInstall(software)) {
                return;
            }
            const HandOverResult started =
                HandOver::Start(program, [](const std::filesystem::path&) { return true; });
            if (started.started && endProgram) {
                endProgram();
            }
        });
        return false;
    };
    hooks.endProgram = [onWindow, endProgram] { onWindow(endProgram); };
}

} // namespace kw
