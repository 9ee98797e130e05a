// keywright-cli download: device job 6 for the active profile and Fn layer 0: the key functions,
// macros and preset shortcuts into the keyboard's on-board memory.

#include "app/device/protocol/KeyDownload.h"
#include "app/device/protocol/StoreDownloadSource.h"
#include "app/keys/KeyNames.h"
#include "tools/keywright-cli/Commands.h"
#include "tools/keywright-cli/ModelSession.h"

#include <cstdio>

namespace kw::cli {

// Opens the model session and refuses device types whose family keeps no keys. It then reads the
// active profile's layer-0 functions from the store, counts them by kind, and runs
// kJobDownloadKeys through the link with a handler that performs the KeyDownload and records
// whether it finished.
int RunDownload(CliContext& context, const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: keywright-cli download\n");
        return 2;
    }
    ModelSession session(context);
    if (const int status = session.Open(true); status != 0) {
        return status;
    }
    const int deviceType = session.DeviceType();
    // FamilyOf decides the family; the JSON output prints every family except A as "B".
    const ProtocolFamily family = FamilyOf(deviceType);
    if (family == ProtocolFamily::None) {
        return LinkSession::Fail("device type " + std::to_string(deviceType) + " keeps no key assignments");
    }
    ConfigStore& store = session.Store();
    // A store that cannot be read sends nothing: an empty key table would wipe the keyboard's own
    // assignments.
    const int profile = store.GetActiveProfile();
    if (profile < 0) {
        return LinkSession::Fail("cannot read the profiles of the store " + store.Path() +
                                 "; nothing was sent");
    }
    StoreDownloadSource source(store, profile, 0, KeyCodeFromVirtualKey);
    if (!source.Readable()) {
        return LinkSession::Fail("cannot read the key assignments of profile " + std::to_string(profile) +
                                 " from the store " + store.Path() + "; nothing was sent");
    }
    // Profile 0 passes the readability checks above, so the download still goes ahead and clears
    // the keyboard's assignments; the message warns of that.
    if (profile == 0) {
        std::fprintf(
            stderr,
            "keywright-cli: the store has no active profile; the keyboard's assignments are cleared\n");
    }
    const std::vector<KeyFunction> functions = source.KeyFunctions();
    int macros = 0;
    int shortcuts = 0;
    int keys = 0;
    for (const KeyFunction& function : functions) {
        if (function.macro_type == kFunctionMacro) {
            ++macros;
        } else if (function.macro_type == kFunctionPreset) {
            ++shortcuts;
        } else if (function.macro_type != 0) {
            ++keys;
        }
    }

    bool complete = false;
    KeyDownload download(session.Link().Manager(), session.Link().Clock());
    // The handler captures complete, download and source by reference, so RunJob has to call it
    // while they are alive. If the handler is never called, complete stays false and the command
    // fails.
    session.Link().Link().SetJobHandler(kJobDownloadKeys, [&](const JobContext& job) {
        complete = download.Run(job.deviceType, source, session.Layout().matrixIndex);
    });
    session.RunJob(kJobDownloadKeys);

    if (context.Options().json) {
        std::printf(
            "{\"profile\":%d,\"fn_layer\":0,\"device_type\":%d,\"family\":\"%s\",\"keys\":%d,\"macros\":%d,"
            "\"shortcuts\":%d,\"complete\":%s}\n",
            profile, deviceType, family == ProtocolFamily::A ? "A" : "B", keys, macros, shortcuts,
            complete ? "true" : "false");
    } else {
        std::printf("profile %d, layer 0 → %s (device type %d): %d keys, %d macros, %d shortcuts\n", profile,
                    Utf8(session.ModelName()).c_str(), deviceType, keys, macros, shortcuts);
    }
    // The summary has already been printed by now, even for a download that did not finish.
    if (!complete) {
        return LinkSession::Fail("the download was abandoned: a report could not be written");
    }
    return 0;
}

} // namespace kw::cli
