/*
 * Creates the virtual device through uinput: Open declares key, sync and relative event types,
 * each key code the translator can produce and the X, Y and wheel axes, under the same vendor and
 * product ids as the uhid device. WriteFrame converts a frame to an input report, has
 * `translator_` turn it into input events, and writes them one by one.
 */
#include "app/device/hostroute/backends/UinputBackend.h"

#include "app/device/hostroute/backends/UhidBackend.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kw {

UinputBackend::UinputBackend(std::string node) : node_(std::move(node)) {}

UinputBackend::~UinputBackend() {
    Close();
}

bool UinputBackend::Open() {
    if (fd_ >= 0)
        return true;
    // Write-only, since nothing is read back from uinput.
    const int fd = ::open(node_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // `ok` is chained with &&, so after the first failing ioctl the remaining ones are not issued.
    bool ok = ::ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0 && ::ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0 &&
              ::ioctl(fd, UI_SET_EVBIT, EV_REL) == 0;
    for (int code : ReportToEvents::KeyCodes())
        ok = ok && ::ioctl(fd, UI_SET_KEYBIT, code) == 0;
    for (int axis : {REL_X, REL_Y, REL_WHEEL})
        ok = ok && ::ioctl(fd, UI_SET_RELBIT, axis) == 0;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = UhidBackend::kVendor;
    setup.id.product = UhidBackend::kProduct;
    setup.id.version = 1;
    std::strncpy(setup.name, "Keywright virtual input", sizeof(setup.name) - 1);
    ok = ok && ::ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ::ioctl(fd, UI_DEV_CREATE) == 0;
    if (!ok) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // The translator is reset on each new device, before its first frame.
    translator_.Reset();
    return true;
}

void UinputBackend::Close() {
    if (fd_ < 0)
        return;
    ::ioctl(fd_, UI_DEV_DESTROY);
    ::close(fd_);
    fd_ = -1;
}

bool UinputBackend::WriteFrame(std::span<const uint8_t> frame) {
    if (fd_ < 0)
        return false;
    const std::optional<InputReport> report = InputReportFromFrame(frame);
    if (!report)
        return true;
    // Each translated event is written with a zeroed timestamp.
    for (const InputEventSpec& out : translator_.Translate(report->id, report->data)) {
        input_event event{};
        event.type = static_cast<__u16>(out.type);
        event.code = static_cast<__u16>(out.code);
        event.value = out.value;
        ssize_t written;
        do {
            written = ::write(fd_, &event, sizeof(event));
        } while (written < 0 && errno == EINTR);
        // The first short or failed write ends the frame: the events after it are not written and
        // the call returns false.
        if (written != static_cast<ssize_t>(sizeof(event)))
            return false;
    }
    return true;
}

} // namespace kw
