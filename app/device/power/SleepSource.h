#pragma once

// Where the host's suspend and resume are heard (logind's PrepareForSleep).

#include <functional>

namespace kw {

class SleepSource {
public:
    using Handler = std::function<void(bool sleeping)>;

    virtual ~SleepSource() = default;
    // Calls `handler` with true before the host sleeps and with false once it has woken up; an
    // empty handler ends the calls (none arrives once that call returns). False when the source
    // cannot be heard.
    virtual bool Watch(Handler handler) = 0;
};

} // namespace kw
