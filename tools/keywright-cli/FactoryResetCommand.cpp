// keywright-cli factory-reset --yes: restores the keyboard's factory settings (device job 10's
// frames for the keyboard's protocol family and connection).

#include "app/device/protocol/KeyboardProtocol.h"
#include "tools/keywright-cli/Commands.h"
#include "tools/keywright-cli/LinkSession.h"

#include <cstdio>

namespace kw::cli {

// The only accepted form is the single argument --yes; anything else prints the usage and exits 2
// before any connection is opened.
int RunFactoryReset(CliContext& context, const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0] != "--yes") {
        std::fprintf(stderr, "usage: keywright-cli factory-reset --yes   (erases the keyboard's settings)\n");
        return 2;
    }
    LinkSession session(context);
    if (const int status = session.OpenConnected(); status != 0) {
        return status;
    }
    // Device types whose protocol family is None are refused here, before a protocol object is
    // built for them.
    if (FamilyOf(session.DeviceType()) == ProtocolFamily::None) {
        return LinkSession::Fail("device type " + std::to_string(session.DeviceType()) +
                                 " has no factory reset");
    }
    // The protocol object is chosen by device type and uses the session's manager and clock; a
    // false result from FactoryReset exits through LinkSession::Fail.
    if (!KeyboardProtocol::ForDeviceType(session.DeviceType(), session.Manager(), session.Clock())
             ->FactoryReset()) {
        return LinkSession::Fail("transfer failed: the reset did not reach the keyboard");
    }
    const int kind = session.Link().ConnectionKind();
    if (context.Options().json) {
        std::printf("{\"reset\":true,\"device_type\":%d,\"connection_kind\":%d}\n", session.DeviceType(),
                    kind);
    } else {
        // Connection kind 0 is reported as the cable and every other kind as wireless.
        std::printf("factory settings restored (device type %d, %s)\n", session.DeviceType(),
                    kind == 0 ? "cable" : "wireless");
    }
    return 0;
}

} // namespace kw::cli
