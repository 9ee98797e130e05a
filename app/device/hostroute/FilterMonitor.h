#pragma once

// The key filter as the main window sees it: the watched key list, the listeners, and the
// listener thread that waits for key events and hands each to the listeners in order.

#include "app/device/hostroute/KeyFilterBackend.h"
#include "app/device/hostroute/MonitorProxy.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace kw {

// Filter control codes.
inline constexpr uint32_t kFilterSetKeys = 0x22A000;   // input: the key list (entries of 4 bytes)
inline constexpr uint32_t kFilterPrepare = 0x226008;   // sent after a new list
inline constexpr uint32_t kFilterActivate = 0x22600C;  // sent right after kFilterPrepare
inline constexpr uint32_t kFilterWaitEvent = 0x226044; // output: one key event

inline constexpr size_t kFilterMaxKeys = 256;
inline constexpr size_t kFilterEntrySize = 4;
// Key list entry and key event: bytes 0-1 the key code (low byte first), byte 2 the usage page
// (7), byte 3 flags (2 in a list entry; bit 0 set for a press in an event).
using FilterEntry = std::array<uint8_t, kFilterEntrySize>;

} // namespace kw

namespace kw::HidUsbFilter {

class FilterMonitor {
public:
    explicit FilterMonitor(std::unique_ptr<KeyFilterBackend> backend);
    ~FilterMonitor();
    FilterMonitor(const FilterMonitor&) = delete;
    FilterMonitor& operator=(const FilterMonitor&) = delete;

    // Opens the filter device.
    bool Open();

    // Appends a listener unless the same one is listed already.
    template <class Owner>
    void AddListener(Owner* owner, typename MonitorProxy<Owner>::Handler handler, int cookie = 0) {
        AddProxy(std::make_shared<MonitorProxy<Owner>>(owner, handler, cookie));
    }
    // Removes the same listener; a listener may remove itself (or add others) from its OnKey: the
    // event being handed out still reaches the listeners of the list as it was.
    template <class Owner>
    void RemoveListener(Owner* owner, typename MonitorProxy<Owner>::Handler handler, int cookie = 0) {
        RemoveProxy(MonitorProxy<Owner>(owner, handler, cookie));
    }
    size_t ListenerCount() const;

    // Whether the filter holds a keyboard now.
    bool HoldsKeyboard() const;
    // Every key of the held keyboards goes to `sink` alone, on the listener thread, with its time,
    // until StopWatchAll; the listeners see none of them and neither does the system. The listener
    // thread is started when it is not running. False (nothing changed) when the filter holds no
    // keyboard or cannot watch all keys.
    using AllKeysSink = std::function<void(const FilterKeyEvent&)>;
    bool StartWatchAll(AllKeysSink sink);
    // Back to the key list; after it returns the sink is not called again. Not from the sink.
    void StopWatchAll();
    bool WatchingAll() const;

    // Ends the listener thread and waits for it; a pending wait is cancelled at once.
    // Not to be called from a listener.
    void Stop();
    // Starts a listener thread (after stopping the one running).
    void Start();
    bool IsListening() const;

    // Empties the filter's key list (256 zero bytes).
    bool ClearKeys();
    // Sends the key list for these key codes: the first 256 entries, in 1024 bytes.
    bool SetKeys(const std::vector<int>& codes);
    // A control call without data (kFilterPrepare, kFilterActivate).
    bool SendControl(uint32_t code);
    // A control call as the filter takes it: kFilterSetKeys with a key list, kFilterPrepare,
    // kFilterActivate. False for other codes and when the filter refuses it.
    bool Control(uint32_t code, std::span<const uint8_t> input);

    // The 1024-byte key list for these key codes.
    static std::vector<uint8_t> BuildKeyList(const std::vector<int>& codes);
    // The key codes of a key list: the entries with a code and flag bit 1, in list order.
    static std::vector<int> KeysOfList(std::span<const uint8_t> list);

private:
    void AddProxy(std::shared_ptr<IMonitorProxy> proxy);
    void RemoveProxy(const IMonitorProxy& proxy);
    void Listen(uint64_t id);
    // Hands one event to the listeners in order until one takes it, outside the list's lock.
    void Dispatch(const FilterKeyEvent& event);

    std::unique_ptr<KeyFilterBackend> backend_;

    mutable std::mutex mutex_; // the listener list
    std::vector<std::shared_ptr<IMonitorProxy>> listeners_;

    std::mutex threadMutex_; // Start and Stop
    std::thread thread_;
    std::atomic<uint64_t> registeredId_{0};
    uint64_t nextId_ = 0;

    mutable std::mutex allKeysMutex_; // the sink; held while it is called
    AllKeysSink allKeys_;

    std::mutex sleepMutex_;
    std::condition_variable sleepWake_;
};

} // namespace kw::HidUsbFilter
