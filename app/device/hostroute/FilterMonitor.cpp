/*
 * Runs a listener thread that polls the key filter backend and hands each key event either to an
 * all-keys sink or to the registered listeners. Start and Stop are serialised by threadMutex_.
 * Each started thread carries a fresh id and runs only while registeredId_ still equals it, so
 * clearing the id ends the loop. The listener list, the sink and the sleep each have their own
 * mutex. Control codes arrive as raw key lists and are translated into backend calls.
 */
#include "app/device/hostroute/FilterMonitor.h"

#include <chrono>

namespace kw::HidUsbFilter {

FilterMonitor::FilterMonitor(std::unique_ptr<KeyFilterBackend> backend) : backend_(std::move(backend)) {}

FilterMonitor::~FilterMonitor() {
    Stop();
    if (backend_)
        backend_->Close();
}

bool FilterMonitor::Open() {
    return backend_ && backend_->Open();
}

void FilterMonitor::AddProxy(std::shared_ptr<IMonitorProxy> proxy) {
    std::lock_guard lock(mutex_);
    // Duplicates are detected through SameAs, so adding the same owner, handler and cookie twice
    // keeps one entry.
    for (const auto& listener : listeners_) {
        if (listener->SameAs(*proxy))
            return;
    }
    listeners_.push_back(std::move(proxy));
}

void FilterMonitor::RemoveProxy(const IMonitorProxy& proxy) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const auto& listener) { return listener->SameAs(proxy); });
}

size_t FilterMonitor::ListenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

void FilterMonitor::Stop() {
    std::lock_guard threadLock(threadMutex_);
    if (!thread_.joinable())
        return;
    // The id is cleared before the backend is stopped and the sleep is woken. Listen then sees a
    // mismatch on its next check, and join does not wait out the 10 ms poll.
    registeredId_ = 0;
    if (backend_)
        backend_->Stop();
    {
        // Notifying while holding sleepMutex_ means a listener that has just checked the predicate
        // cannot miss the wake-up.
        std::lock_guard lock(sleepMutex_);
        sleepWake_.notify_all();
    }
    thread_.join();
}

void FilterMonitor::Start() {
    Stop();
    std::lock_guard threadLock(threadMutex_);
    // Ids only grow, so a thread started earlier can never take a newer thread's id for its own.
    const uint64_t id = ++nextId_;
    registeredId_ = id;
    thread_ = std::thread([this, id] { Listen(id); });
}

bool FilterMonitor::HoldsKeyboard() const {
    return backend_ && backend_->HoldsKeyboard();
}

bool FilterMonitor::StartWatchAll(AllKeysSink sink) {
    if (!sink || !HoldsKeyboard()) {
        return false;
    }
    {
        // The sink is installed before the backend starts watching all keys, so the first events
        // already find it. It is removed again if the backend refuses.
        std::lock_guard lock(allKeysMutex_);
        allKeys_ = std::move(sink);
    }
    if (!backend_->WatchAll(true)) {
        std::lock_guard lock(allKeysMutex_);
        allKeys_ = nullptr;
        return false;
    }
    if (!IsListening()) {
        Start();
    }
    return true;
}

void FilterMonitor::StopWatchAll() {
    if (backend_) {
        // The backend stops watching first. The sink is then cleared under allKeysMutex_, which
        // Dispatch holds while calling it, so once this returns no call is running or pending.
        backend_->WatchAll(false);
    }
    std::lock_guard lock(allKeysMutex_);
    allKeys_ = nullptr;
}

bool FilterMonitor::WatchingAll() const {
    std::lock_guard lock(allKeysMutex_);
    return static_cast<bool>(allKeys_);
}

bool FilterMonitor::IsListening() const {
    return registeredId_.load() != 0;
}

void FilterMonitor::Listen(uint64_t id) {
    while (registeredId_.load() == id) {
        bool haveListeners;
        {
            std::lock_guard lock(mutex_);
            haveListeners = !listeners_.empty();
        }
        // When no listener or sink exists, events are left in the backend rather than pulled and
        // dropped.
        if (!haveListeners) {
            haveListeners = WatchingAll();
        }
        FilterKeyEvent event;
        if (haveListeners && backend_ && backend_->NextEvent(event)) {
            Dispatch(event);
            continue;
        }
        // No event: wait 10 ms, or less when stopped.
        std::unique_lock lock(sleepMutex_);
        sleepWake_.wait_for(lock, std::chrono::milliseconds(10),
                            [this, id] { return registeredId_.load() != id; });
    }
}

void FilterMonitor::Dispatch(const FilterKeyEvent& event) {
    {
        std::lock_guard lock(allKeysMutex_);
        if (allKeys_) {
            allKeys_(event);
            return;
        }
    }
    // Held back for a recording that has ended since: the key handler must not act on it.
    if (event.forRecording) {
        return;
    }
    std::vector<std::shared_ptr<IMonitorProxy>> listeners;
    {
        std::lock_guard lock(mutex_);
        // The loop works on a copy of the list, so a listener that adds or removes listeners from
        // OnKey does not disturb it. A nonzero return from OnKey stops the event from reaching
        // later listeners.
        listeners = listeners_;
    }
    for (const auto& listener : listeners) {
        if (listener->OnKey(event.usagePage, event.code, event.pressed) != 0)
            break;
    }
}

bool FilterMonitor::ClearKeys() {
    // 256 zero bytes form 64 empty entries. KeysOfList turns them into an empty list for
    // WatchKeys.
    const std::vector<uint8_t> zeros(256, 0);
    return Control(kFilterSetKeys, zeros);
}

std::vector<uint8_t> FilterMonitor::BuildKeyList(const std::vector<int>& codes) {
    std::vector<uint8_t> list(kFilterMaxKeys * kFilterEntrySize, 0);
    // Codes beyond the first 256 are dropped, and any unused entries stay zero.
    const size_t count = codes.size() < kFilterMaxKeys ? codes.size() : kFilterMaxKeys;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* entry = list.data() + i * kFilterEntrySize;
        // Key code 4, for example, becomes the entry 04 00 07 02: the code low byte first, then
        // usage page 7 and list flag 2.
        entry[0] = static_cast<uint8_t>(codes[i] & 0xFF);
        entry[1] = static_cast<uint8_t>((codes[i] >> 8) & 0xFF);
        entry[2] = 7;
        entry[3] = 2;
    }
    return list;
}

std::vector<int> FilterMonitor::KeysOfList(std::span<const uint8_t> list) {
    std::vector<int> codes;
    // A trailing partial entry is ignored. Entries with code 0, or without flag bit 1, are
    // skipped.
    for (size_t at = 0; at + kFilterEntrySize <= list.size(); at += kFilterEntrySize) {
        const int key = list[at] | (list[at + 1] << 8);
        if (key != 0 && (list[at + 3] & 2) != 0)
            codes.push_back(key);
    }
    return codes;
}

bool FilterMonitor::SetKeys(const std::vector<int>& codes) {
    return Control(kFilterSetKeys, BuildKeyList(codes));
}

bool FilterMonitor::SendControl(uint32_t code) {
    return Control(code, {});
}

bool FilterMonitor::Control(uint32_t code, std::span<const uint8_t> input) {
    if (!backend_)
        return false;
    switch (code) {
    case kFilterSetKeys:
        return backend_->WatchKeys(KeysOfList(input));
    case kFilterPrepare:
        // kFilterPrepare never reaches the backend and always succeeds once a backend exists.
        return true; // the backends take a list as a whole: nothing to prepare
    case kFilterActivate:
        return backend_->Activate();
    default:
        return false;
    }
}

} // namespace kw::HidUsbFilter
