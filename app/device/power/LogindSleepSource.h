#pragma once

// The host's suspend and resume from logind's PrepareForSleep signal on the system bus.

#include "app/device/power/SleepSource.h"
#include "app/device/power/SystemBus.h"

struct sd_bus_slot;

namespace kw {

class LogindSleepSource : public SleepSource {
public:
    explicit LogindSleepSource(SystemBus& bus) : bus_(bus) {}
    ~LogindSleepSource() override;
    LogindSleepSource(const LogindSleepSource&) = delete;
    LogindSleepSource& operator=(const LogindSleepSource&) = delete;

    // False when the bus does not run or the signal cannot be subscribed to. Not from the bus thread.
    bool Watch(Handler handler) override;

private:
    struct Signals; // the sd-bus callbacks
    friend struct Signals;

    SystemBus& bus_;
    // Touched on the bus thread only.
    Handler handler_;
    sd_bus_slot* slot_ = nullptr;
};

} // namespace kw
