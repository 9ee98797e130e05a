#pragma once

// Where the lighting settings hand their work to the worker: job 7 sends the selected mode's row,
// job 8 the stored per-key colours. The program posts them to the device link; the command line
// runs them at once; tests count them.

#include <cstddef>

namespace kw {

class LightingQueue {
public:
    virtual ~LightingQueue() = default;

    // Jobs of `job` that are queued or running.
    virtual size_t Pending(int job) const = 0;
    virtual void Post(int job) = 0;
    // Posts `job` and keeps the user waiting (the program's wait dialog) until the worker is done
    // with it.
    virtual void PostAndWait(int job) { Post(job); }
};

} // namespace kw
