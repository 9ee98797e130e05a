/*
 * Runs one sd-bus connection on a dedicated thread and lets other threads hand it tasks. Run
 * queues a task and wakes the thread through an eventfd. Loop runs the queue, lets sd-bus
 * dispatch, then polls the eventfd and the bus fd with sd-bus's own timeout. Stop sets stopping_,
 * wakes and joins the thread, then closes the connection and the eventfd. A Run that finds no
 * thread runs its task on its own thread with a null bus, one at a time under inlineMutex_.
 */
#include "app/device/power/SystemBus.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace kw {

namespace {

constexpr uint64_t kCallTimeoutUsec = 3'000'000; // a service that does not answer holds the thread this long

// sd-bus's timeout (absolute, CLOCK_MONOTONIC µs, UINT64_MAX for none) as a poll timeout in ms.
int PollTimeout(sd_bus* bus) {
    // Rounded up so poll never wakes before the deadline: 1500 µs left gives 2 ms.
    uint64_t until = 0;
    if (sd_bus_get_timeout(bus, &until) < 0 || until == UINT64_MAX) {
        return -1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t nowUsec = static_cast<uint64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    if (until <= nowUsec) {
        return 0;
    }
    return static_cast<int>((until - nowUsec + 999) / 1000);
}

} // namespace

SystemBus::SystemBus() = default;

SystemBus::~SystemBus() {
    Stop();
}

bool SystemBus::Start(const std::string& address) {
    std::lock_guard lock(mutex_);
    // thread_ stays joinable after the thread ends by itself, so a restart needs Stop first.
    if (running_ || thread_.joinable()) {
        return false;
    }
    sd_bus* bus = nullptr;
    int r = 0;
    if (address.empty()) {
        r = sd_bus_open_system(&bus);
    } else {
        // A custom address needs the client flag and an explicit start, both of which
        // sd_bus_open_system does itself.
        r = sd_bus_new(&bus);
        if (r >= 0) {
            r = sd_bus_set_address(bus, address.c_str());
        }
        if (r >= 0) {
            r = sd_bus_set_bus_client(bus, 1);
        }
        if (r >= 0) {
            r = sd_bus_start(bus);
        }
    }
    if (r < 0) {
        sd_bus_unref(bus);
        // sd-bus returns negative errno values, so -r names the error.
        problem_ = std::string("cannot connect to the system bus: ") + std::strerror(-r);
        return false;
    }
    sd_bus_set_method_call_timeout(bus, kCallTimeoutUsec);
    // Nonblocking, so draining it never blocks the loop.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        sd_bus_flush_close_unref(bus);
        problem_ = std::string("cannot make the bus thread's wake-up: ") + std::strerror(errno);
        return false;
    }
    bus_ = bus;
    wakeFd_ = wake;
    running_ = true;
    stopping_ = false;
    problem_.clear();
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void SystemBus::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            return;
        }
        // Set under the lock before waking, so the loop's next check sees it.
        stopping_ = true;
    }
    Wake();
    // On the bus thread itself, for example from a task, the thread cannot join itself, so the
    // join is skipped.
    if (thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    running_ = false;
    // Tasks queued after the thread's last RunQueued are dropped. Their Run calls wake on done_,
    // see running_ false and run them inline.
    tasks_.clear();
    done_.notify_all();
    if (bus_) {
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
}

std::string SystemBus::Problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

void SystemBus::Run(const Task& task) {
    std::unique_lock lock(mutex_);
    if (!running_) {
        lock.unlock();
        std::lock_guard alone(inlineMutex_);
        task(nullptr);
        return;
    }
    bool finished = false;
    // The captured references stay valid because Run waits below until finished is set or running_
    // is cleared.
    tasks_.push_back([&task, &finished, this](sd_bus* bus) {
        task(bus);
        std::lock_guard done(mutex_);
        finished = true;
        done_.notify_all();
    });
    lock.unlock();
    // Wake takes mutex_ itself, so it is called with the lock released.
    Wake();
    lock.lock();
    // Stop drops what was not run; the task is then carried out here, with no connection.
    done_.wait(lock, [&] { return finished || !running_; });
    // Unfinished with running_ false means the task was dropped unrun, so it runs here, once.
    if (!finished) {
        lock.unlock();
        std::lock_guard alone(inlineMutex_);
        task(nullptr);
    }
}

void SystemBus::Wake() {
    std::lock_guard lock(mutex_);
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

void SystemBus::RunQueued() {
    for (;;) {
        std::vector<Task> tasks;
        {
            std::lock_guard lock(mutex_);
            // Swapping under the lock lets the tasks run without it, so Run can queue more
            // meanwhile; the outer loop repeats until a swap finds none.
            tasks.swap(tasks_);
        }
        if (tasks.empty()) {
            return;
        }
        for (Task& task : tasks) {
            task(bus_);
        }
    }
}

void SystemBus::Loop() {
    bool connected = true;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
        }
        RunQueued();
        while (connected) {
            // Processes until sd-bus reports nothing pending (0) or the connection fails
            // (negative).
            const int r = sd_bus_process(bus_, nullptr);
            if (r < 0) {
                connected = false; // the bus went away: tasks still run, their calls fail
            }
            if (r <= 0) {
                break;
            }
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
        nfds_t count = 1;
        int timeout = -1;
        if (connected) {
            fds[1].fd = sd_bus_get_fd(bus_);
            const int events = sd_bus_get_events(bus_);
            // sd_bus_get_events gives the poll flags sd-bus needs; POLLIN is used when it gives
            // none or fails.
            fds[1].events = static_cast<short>(events > 0 ? events : POLLIN);
            count = 2;
            timeout = PollTimeout(bus_);
        }
        // A poll error other than EINTR ends the thread as if stopped.
        if (::poll(fds, count, timeout) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            uint64_t value = 0;
            // One read resets the eventfd counter, however many wakes were written.
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &value, sizeof value);
        }
    }
    RunQueued(); // what was given while stopping still runs here, never beside this thread
    // From now on Run carries tasks out on its caller's thread.
    std::lock_guard lock(mutex_);
    // From here Run no longer queues, so no task is left behind in tasks_.
    running_ = false;
    done_.notify_all();
}

} // namespace kw
