#pragma once

// The worker thread: one DeviceLink pass every 16 ms while there is work. With nothing queued and
// no light frame due it sleeps until a job or macro is posted, or at most kIdleInterval (which is
// how soon it sees the lighting page shown for streaming).

#include "app/device/link/CThreadBasic.h"
#include "app/device/link/DeviceLink.h"

namespace kw {

class DeviceWorker : public CThreadBasic {
public:
    static constexpr std::chrono::milliseconds kIdleInterval{250};

    explicit DeviceWorker(DeviceLink& link) : link_(link) {
        SetIdleInterval(kIdleInterval);
        link_.SetWakeUp([this] { Wake(); });
    }
    ~DeviceWorker() override {
        link_.SetWakeUp({});
        Stop();
    }

protected:
    void Run() override { link_.RunPass(); }
    bool Idle() override { return link_.Idle(); }

private:
    DeviceLink& link_;
};

} // namespace kw
