#pragma once

// A key filter fed by hand: tests (and the demonstration keyboard) inject key events; events of
// keys that are not in the current list are passed on, which here means they are counted.
// Every WatchKeys and Activate is recorded. Any thread.

#include "app/device/hostroute/FilterEventQueue.h"
#include "app/device/hostroute/KeyFilterBackend.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace kw {

class InMemoryFilterBackend : public KeyFilterBackend {
public:
    enum class Verb { Watch, Activate };
    struct Call {
        Verb verb = Verb::Watch;
        std::vector<int> keys; // the codes given to WatchKeys
    };

    bool Open() override;
    void Close() override;
    bool WatchKeys(const std::vector<int>& codes) override;
    bool Activate() override;
    bool NextEvent(FilterKeyEvent& event) override;
    void Stop() override;
    // Only after SetHoldsKeyboard(true), and while open.
    bool HoldsKeyboard() const override;
    bool WatchAll(bool all) override;

    // A key of the keyboard goes down or up: reported when watched (or when all keys are), else
    // passed on. `time` is what the report carries.
    void Inject(int code, bool pressed, std::chrono::microseconds time = std::chrono::microseconds(0));

    // Whether the filter stands for a held keyboard (the simulated keyboard does not: recording
    // takes the keys of the desktop's keyboard then).
    void SetHoldsKeyboard(bool holds) { holdsKeyboard_ = holds; }
    bool WatchingAll() const { return watchAll_.load(); }

    std::vector<Call> Calls() const;
    void ClearCalls();
    // The key codes of the current list.
    std::vector<int> WatchedKeys() const;
    int PassedOn() const { return passedOn_.load(); }
    bool IsOpen() const { return open_.load(); }
    // WatchKeys and Activate fail (they are still recorded).
    void SetControlFails(bool fails) { controlFails_ = fails; }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<int> watched_;
    FilterEventQueue queue_;
    std::atomic<bool> open_{false};
    std::atomic<bool> controlFails_{false};
    std::atomic<bool> holdsKeyboard_{false};
    std::atomic<bool> watchAll_{false};
    std::atomic<int> passedOn_{0};
};

} // namespace kw
