#include "app/shell/settings/UpdateButtons.h"

#include "app/shell/settings/SettingsPage.h"

namespace kw {

void UpdateButtons::Connect(UpdateHooks& hooks, SettingsPage& page, OnWindow onWindow,
                            std::function<void()> endProgram) {
    hooks.markNewer = [&page, onWindow](UpdateKind kind) {
        onWindow([&page, kind] { page.SetUpdateStatus(kind == UpdateKind::Software, 1); });
    };
    hooks.confirm = [this](const std::filesystem::path&) { return ConfirmStart(); };
    hooks.endProgram = [onWindow, endProgram = std::move(endProgram)] { onWindow(endProgram); };
}

} // namespace kw
