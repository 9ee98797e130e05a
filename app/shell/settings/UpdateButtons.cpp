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
    hooks.confirm = [this](const std::filesystem::path&) { return ConfirmStart(); };
    hooks.endProgram = [onWindow, endProgram = std::move(endProgram)] { onWindow(endProgram); };
}

} // namespace kw
