/*
 * Owns one thread and an eventfd used as its wake-up signal; Stop sets the flag, signals and joins
 * before closing the eventfd, so the body never polls a closed descriptor.
 */
#include "base/PollThread.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kw {

bool PollThread::Start(std::function<void()> body) {
    if (thread_.joinable()) {
        return false;
    }
    // Non-blocking, so ClearWake never stalls; its read takes the counter and resets it to zero.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        return false;
    }
    stopping_ = false;
    thread_ = std::thread(std::move(body));
    return true;
}

void PollThread::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    stopping_ = true;
    Wake();
    thread_.join();
    close(wake_);
    wake_ = -1;
}

void PollThread::Wake() {
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
    }
}

void PollThread::ClearWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(wake_, &count, sizeof count);
}

} // namespace kw
