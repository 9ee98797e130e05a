#pragma once

// One D-Bus connection served on a thread of its own. sd-bus objects are not thread-safe, so
// everything that touches the connection runs as a task on that thread: Run queues one and waits
// for it; signal handlers added by the tasks run there too. The connection goes to the system bus (sd-bus
// honours DBUS_SYSTEM_BUS_ADDRESS), or to the address given.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sd_bus;

namespace kw {

class SystemBus {
public:
    using Task = std::function<void(sd_bus* bus)>;

    SystemBus();
    ~SystemBus();
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    // Connects and starts the thread. An empty address means the system bus. False, with the reason
    // in Problem(), when there is no connection; false when already started.
    bool Start(const std::string& address = {});
    // Ends the thread (the task it runs finishes first), then closes the connection.
    void Stop();
    std::string Problem() const;

    // Any thread but the bus thread. Tasks run in the order given. While the thread does not run,
    // the task is carried out at once on the caller's thread, with a null bus.
    void Run(const Task& task);

private:
    void Loop();
    void Wake();
    void RunQueued();

    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Task> tasks_;
    bool running_ = false;
    bool stopping_ = false;
    std::string problem_;
    sd_bus* bus_ = nullptr;
    int wakeFd_ = -1;
    std::mutex inlineMutex_; // held while a task runs without the thread
    std::thread thread_;
};

} // namespace kw
