/*
 * Creates the virtual HID device by writing UHID_CREATE2 with the report descriptor, then waits
 * for UHID_START before Open succeeds. WriteFrame turns each frame into one input report sent as
 * UHID_INPUT2, and first answers any report queries the kernel has queued, as WaitForStart also
 * does. Close sends UHID_DESTROY and closes the descriptor.
 */
#include "app/device/hostroute/backends/UhidBackend.h"

#include "app/device/hostroute/VirtualReports.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

namespace kw {

namespace {

// Interrupted writes are retried; success needs the whole event written in one call.
bool WriteEvent(int fd, const uhid_event& event) {
    ssize_t written;
    do {
        written = ::write(fd, &event, sizeof(event));
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(sizeof(event));
}

// Report queries are answered with an error: the device has no feature or output reports.
void AnswerRequest(int fd, const uhid_event& event) {
    // Only report queries get a reply; other kernel events are read and left unanswered.
    uhid_event reply{};
    if (event.type == UHID_GET_REPORT) {
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        WriteEvent(fd, reply);
    } else if (event.type == UHID_SET_REPORT) {
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = event.u.set_report.id;
        reply.u.set_report_reply.err = EIO;
        WriteEvent(fd, reply);
    }
}

// The kernel adds the device after UHID_CREATE2 returns and drops input written before a driver
// has started it: wait for UHID_START, within a bound.
bool WaitForStart(int fd, std::chrono::milliseconds bound) {
    // The deadline is absolute, so events read in between do not extend the wait: after 1500 ms of
    // them with a 2000 ms bound, poll gets only the 500 ms left.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        const int rc = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 means the time ran out with nothing to read.
        if (rc <= 0) {
            return false;
        }
        uhid_event event{};
        // A failed or empty read (the descriptor is non-blocking) goes back to poll with the
        // remaining time.
        if (::read(fd, &event, sizeof(event)) <= 0) {
            continue;
        }
        if (event.type == UHID_START) {
            return true;
        }
        AnswerRequest(fd, event);
    }
}

} // namespace

UhidBackend::UhidBackend(std::string node) : node_(std::move(node)) {}

UhidBackend::~UhidBackend() {
    Close();
}

bool UhidBackend::Open() {
    if (fd_ >= 0)
        return true;
    // Non-blocking so that DrainRequests stops as soon as nothing is queued instead of waiting for
    // the kernel.
    const int fd = ::open(node_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;

    uhid_event event{};
    event.type = UHID_CREATE2;
    auto& create = event.u.create2;
    // The event is zeroed and at most size-1 bytes are copied, so the name and phys strings always
    // end in a zero byte.
    std::strncpy(reinterpret_cast<char*>(create.name), "Keywright virtual input", sizeof(create.name) - 1);
    std::strncpy(reinterpret_cast<char*>(create.phys), "keywright/virtual", sizeof(create.phys) - 1);
    const std::span<const uint8_t> descriptor = VirtualReportDescriptor();
    create.rd_size = static_cast<__u16>(descriptor.size());
    std::memcpy(create.rd_data, descriptor.data(), descriptor.size());
    create.bus = BUS_VIRTUAL;
    create.vendor = kVendor;
    create.product = kProduct;
    create.version = 1;
    if (!WriteEvent(fd, event)) {
        ::close(fd);
        return false;
    }
    // A device that was created but never started is destroyed before the descriptor is closed.
    if (!WaitForStart(fd, kStartBound)) {
        // No driver took the device: nothing we write would arrive. Let the caller fall back.
        uhid_event destroy{};
        destroy.type = UHID_DESTROY;
        WriteEvent(fd, destroy);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void UhidBackend::Close() {
    if (fd_ < 0)
        return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    WriteEvent(fd_, event);
    ::close(fd_);
    fd_ = -1;
}

bool UhidBackend::WriteFrame(std::span<const uint8_t> frame) {
    if (fd_ < 0)
        return false;
    // Drained before every write, since the kernel's requests arrive only on this descriptor.
    DrainRequests();
    const std::optional<InputReport> report = InputReportFromFrame(frame);
    if (!report)
        return true; // nothing the device reports; not a failure of the device
    uhid_event event{};
    event.type = UHID_INPUT2;
    // Byte 0 carries the report id and the report data follows it, so 8 data bytes give a size of
    // 9.
    event.u.input2.data[0] = static_cast<__u8>(report->id);
    std::memcpy(event.u.input2.data + 1, report->data.data(), report->data.size());
    event.u.input2.size = static_cast<__u16>(report->data.size() + 1);
    return WriteEvent(fd_, event);
}

void UhidBackend::DrainRequests() {
    uhid_event event{};
    while (::read(fd_, &event, sizeof(event)) > 0) {
        AnswerRequest(fd_, event);
    }
}

} // namespace kw
