/*
 * Builds the key filter the program runs with: an in-memory filter in simulate mode, otherwise
 * evdev on the given keyboard ids.
 */
#include "app/device/hostroute/KeyFilterFactory.h"

#include "app/device/hostroute/backends/EvdevFilterBackend.h"

namespace kw {

KeyFilterChoice MakeKeyFilter(bool simulate, const std::vector<std::pair<uint16_t, uint16_t>>& keyboards) {
    KeyFilterChoice choice;
    if (simulate) {
        auto backend = std::make_unique<InMemoryFilterBackend>();
        // The raw pointer is taken before the move. choice.backend owns the object, so simulated
        // stays valid as long as backend lives.
        choice.simulated = backend.get();
        choice.backend = std::move(backend);
    } else {
        choice.backend = std::make_unique<EvdevFilterBackend>(keyboards);
    }
    return choice;
}

} // namespace kw
