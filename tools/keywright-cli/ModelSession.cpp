/*
 * Builds the model session on LinkSession: Open brings up the link, reloads the model when the
 * link ended on another device type, then opens the shared ConfigStore under that model's name.
 * RunJob drives the link's worker until its queue drains.
 */
#include "tools/keywright-cli/ModelSession.h"

#include "app/shell/Paths.h"

#include <cstdio>
#include <cstdlib>

namespace kw::cli {

ModelSession::~ModelSession() {
    ConfigStore::Instance().Close();
}

int ModelSession::Open(bool needKeyboard) {
    if (const int status = link_.Open(); status != 0) {
        return status;
    }
    if (needKeyboard && !link_.Connected()) {
        return LinkSession::Fail("no keyboard connected");
    }
    // The link may have switched to an attached model other than the loaded one, and that model
    // must be loaded before the store is opened under its name.
    if (context_.Catalog().CurrentDeviceType() != link_.DeviceType()) {
        if (const int status = context_.LoadModel(link_.DeviceType()); status != 0) {
            return status;
        }
    }
    ConfigStore& store = ConfigStore::Instance();
    if (!store.OpenStore(DataFolder(), link_.ModelName())) {
        return LinkSession::Fail("cannot open the store " + store.Path());
    }
    store.SetDeviceType(link_.DeviceType());
    return 0;
}

void ModelSession::RunJob(int code) {
    DeviceLink& link = link_.Link();
    link.PostJob(code);
    // Passes run on the calling thread, and this returns only when PendingJobs reaches zero.
    while (link.PendingJobs() > 0) {
        link.RunPass();
    }
}

bool ParseColour(const std::string& text, int& colour) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    const long rgb = std::strtol(text.c_str(), nullptr, 16);
    // Swaps the outer bytes so red lands in bits 0-7: "FF8000" reads as 0xFF8000 and becomes
    // 0x0080FF.
    colour = static_cast<int>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    return true;
}

} // namespace kw::cli
