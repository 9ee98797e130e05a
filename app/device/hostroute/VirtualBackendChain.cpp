/*
 * Holds an ordered list of backends and forwards to the one that opened first. active_ points into
 * backends_, which owns them, so the pointer stays valid for the chain's lifetime.
 */
#include "app/device/hostroute/VirtualBackendChain.h"

#include "app/device/hostroute/backends/UhidBackend.h"
#include "app/device/hostroute/backends/UinputBackend.h"

namespace kw {

VirtualBackendChain::VirtualBackendChain(std::vector<std::unique_ptr<VirtualHidBackend>> backends)
    : backends_(std::move(backends)) {}

std::unique_ptr<VirtualHidBackend> VirtualBackendChain::SystemBackends() {
    std::vector<std::unique_ptr<VirtualHidBackend>> backends;
    backends.push_back(std::make_unique<UhidBackend>());
    backends.push_back(std::make_unique<UinputBackend>());
    return std::make_unique<VirtualBackendChain>(std::move(backends));
}

bool VirtualBackendChain::Open() {
    // An active backend that is still open is kept, so Open never switches to an earlier backend
    // that has become available.
    if (IsOpen())
        return true;
    // If the previous active backend is no longer open, every backend, that one included, is tried
    // again from the start.
    active_ = nullptr;
    for (const auto& backend : backends_) {
        if (backend->Open()) {
            active_ = backend.get();
            return true;
        }
    }
    return false;
}

void VirtualBackendChain::Close() {
    if (active_)
        active_->Close();
    active_ = nullptr;
}

bool VirtualBackendChain::IsOpen() const {
    return active_ != nullptr && active_->IsOpen();
}

bool VirtualBackendChain::WriteFrame(std::span<const uint8_t> frame) {
    // With no active backend, every frame is refused.
    return active_ != nullptr && active_->WriteFrame(frame);
}

} // namespace kw
