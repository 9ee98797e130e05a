/*
 * Opens the keyboard link for the command-line tool: it loads the product files, builds a
 * KeyboardAccess with this session as its worker window, and settles which model the link talks to
 * before it rescans and updates the connection. OpenConnected adds a connection check on top of
 * Open. ModelName and the other accessors read through access_, so they need a successful Open
 * first.
 */
#include "tools/keywright-cli/LinkSession.h"

#include "app/device/access/SimulateTarget.h"
#include "base/TextConvert.h"

#include <algorithm>
#include <cstdio>

namespace kw::cli {

int LinkSession::Fail(const std::string& message) {
    std::fprintf(stderr, "keywright-cli: %s\n", message.c_str());
    return 1;
}

std::wstring LinkSession::ModelName() const {
    // The first catalog keyboard with the link's device type gives the name; when none matches,
    // the name is empty.
    for (const KeyboardEntry& keyboard : context_.Catalog().Keyboards()) {
        if (keyboard.device_type == DeviceType()) {
            return keyboard.name;
        }
    }
    return L"";
}

int LinkSession::OpenConnected() {
    if (const int status = Open(); status != 0) {
        return status;
    }
    return Connected() ? 0 : Fail("no keyboard connected");
}

int LinkSession::Open() {
    if (const int status = context_.LoadProduct(); status != 0) {
        return status;
    }
    const CliOptions& options = context_.Options();
    DeviceCatalog& catalog = context_.Catalog();

    KeyboardAccessOptions accessOptions;
    if (options.simulate) {
        // Without a model named there, the simulated keyboard is the model the command works on.
        SimulateChoice choice = ChooseSimulatedMode(options.simulateTarget, catalog.CurrentDeviceType(),
                                                    catalog.Keyboards(), catalog.Modes());
        if (!choice.mode) {
            std::fprintf(stderr, "keywright-cli: %s\n", choice.problem.c_str());
            return 2;
        }
        accessOptions.simulated = choice.mode;
    }
    if (options.trace) {
        accessOptions.trace = [](const std::string& line) {
            std::fprintf(stderr, "trace: %s\n", line.c_str());
        };
    }
    access_ = std::make_unique<KeyboardAccess>(catalog, accessOptions, *this);
    DeviceLink& link = access_->Link();

    // The model: as chosen with --model or --device-type, else the simulated one, else the one
    // loaded at start unless only another model is attached.
    const bool chosen = !options.model.empty() || options.deviceType != 201;
    int deviceType = catalog.CurrentDeviceType();
    if (!chosen && accessOptions.simulated) {
        deviceType = accessOptions.simulated->device_type;
    }
    // The simulated keyboard is plugged in before the rescan so that the scan can find it.
    access_->PlugInSimulated();
    link.SetDeviceType(deviceType);
    link.Rescan();
    if (!chosen && !options.simulate) {
        std::vector<DeviceRecord> records;
        access_->Manager().Records(records);
        // If the rescan found keyboards but none of the loaded type, the first record's type is
        // taken. For example, records of only type 7 while type 5 is loaded switch the link to 7.
        const bool ownTypePresent = std::any_of(records.begin(), records.end(), [&](const DeviceRecord& r) {
            return r.deviceType == deviceType;
        });
        if (!ownTypePresent && !records.empty()) {
            link.SetDeviceType(records.front().deviceType);
        }
    }
    // This runs after any switch, so the connection is judged against the final device type.
    link.UpdateConnection();
    return 0;
}

} // namespace kw::cli
