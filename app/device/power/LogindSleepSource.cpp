/*
 * Subscribes to logind's PrepareForSleep on the SystemBus thread and passes the signal's boolean
 * to the handler. handler_ and slot_ change only inside bus tasks, so the callback, which runs on
 * the same thread, never sees them change midway.
 */
#include "app/device/power/LogindSleepSource.h"

#include <systemd/sd-bus.h>

namespace kw {

struct LogindSleepSource::Signals {
    static int OnPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error* error);
};

LogindSleepSource::~LogindSleepSource() {
    // An empty handler drops the match and the handler, inline when the bus thread no longer runs.
    Watch({});
}

bool LogindSleepSource::Watch(Handler handler) {
    bool watching = false;
    bus_.Run([&](sd_bus* bus) {
        // A null bus means the thread is not running; the call then only clears, and Watch returns
        // false.
        if (!handler || !bus) {
            slot_ = sd_bus_slot_unref(slot_);
            handler_ = {};
            return;
        }
        handler_ = handler;
        // An existing match is kept, so a second Watch only swaps the handler.
        if (!slot_ && sd_bus_match_signal(bus, &slot_, "org.freedesktop.login1", "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", "PrepareForSleep",
                                          Signals::OnPrepareForSleep, this) < 0) {
            slot_ = nullptr;
            handler_ = {};
            return;
        }
        watching = true;
    });
    return watching;
}

int LogindSleepSource::Signals::OnPrepareForSleep(sd_bus_message* message, void* self,
                                                  sd_bus_error* /*error*/) {
    int sleeping = 0;
    auto& source = *static_cast<LogindSleepSource*>(self);
    // A message without a readable boolean is ignored.
    if (sd_bus_message_read(message, "b", &sleeping) > 0 && source.handler_) {
        source.handler_(sleeping != 0);
    }
    return 0;
}

} // namespace kw
