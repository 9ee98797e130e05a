/*
 * Runs the setup tool through pkexec with one --keyboard VVVV:PPPP pair per configured keyboard.
 * Whether installation worked is decided only by Kbvirt finding the virtual device afterwards.
 */
#include "app/device/hostroute/SetupToolInstaller.h"

#include <cstdio>
#include <system_error>

namespace kw {

SetupToolInstaller::SetupToolInstaller(Kbvirt& kbvirt, ProcessRunner& runner, std::filesystem::path tool,
                                       std::vector<DeviceId> keyboards)
    : kbvirt_(kbvirt), runner_(runner), tool_(std::move(tool)), keyboards_(std::move(keyboards)) {}

void SetupToolInstaller::RemoveVirtualDevice() {
    kbvirt_.CloseDevice();
}

std::vector<std::string> SetupToolInstaller::InstallCommand() const {
    std::vector<std::string> argv = {"pkexec", tool_.string()};
    for (const DeviceId& id : keyboards_) {
        char text[16];
        // Each part is four upper-case hex digits, e.g. 0x1A2B and 0x0003 give 1A2B:0003. The nine
        // characters plus the terminator fit in 16 bytes.
        std::snprintf(text, sizeof(text), "%04X:%04X", id.first, id.second);
        argv.emplace_back("--keyboard");
        argv.emplace_back(text);
    }
    return argv;
}

bool SetupToolInstaller::InstallVirtualDevice() {
    if (kbvirt_.FindVirtualDevice())
        return true;
    // Kbvirt's device is closed before the tool runs. The last FindVirtualDevice alone decides the
    // result, whatever the tool's exit.
    RemoveVirtualDevice();
    // An empty tool path, which FindTool returns when nothing was found, fails without running
    // anything.
    if (tool_.empty() || !runner_.RunAndWait(InstallCommand()))
        return false;
    return kbvirt_.FindVirtualDevice();
}

std::filesystem::path SetupToolInstaller::FindTool(const std::filesystem::path& executableFolder) {
    std::error_code error;
    for (const std::filesystem::path& candidate :
         {executableFolder / "keywright-setup",
          executableFolder / ".." / "libexec" / "keywright" / "keywright-setup"}) {
        // Errors go into error instead of throwing, so a failed check moves on to the next
        // candidate. The first regular file wins, with ".." resolved by weakly_canonical.
        if (std::filesystem::is_regular_file(candidate, error))
            return std::filesystem::weakly_canonical(candidate, error);
    }
    return {};
}

} // namespace kw
