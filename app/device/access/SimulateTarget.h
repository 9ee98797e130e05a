#pragma once

// The value of --simulate=MODEL[:MODE]: which configured model, on which connection mode, the
// simulated keyboard is. MODEL is a model name or device type; without it the simulated keyboard is
// `defaultDeviceType`; without MODE it is on its cable (mode 0).

#include "app/device/product/ProductTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace kw {

struct SimulateChoice {
    std::optional<ModeEntry> mode; // the configured mode entry; empty when the value names none
    std::string problem;           // why not (UTF-8, one line), when empty
};

SimulateChoice ChooseSimulatedMode(const std::string& target, int defaultDeviceType,
                                   const std::vector<KeyboardEntry>& keyboards,
                                   const std::vector<ModeEntry>& modes);

} // namespace kw
