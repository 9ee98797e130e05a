/*
 * Wires the host route to in-memory backends. Injected key events enter through the filter backend
 * and FilterMonitor and reach KeyHandler through a counting Relay; whatever MacroPlayer,
 * KeyHandler or HostFunctions send ends up as frames in the virtual backend behind Kbvirt. Key()
 * blocks until the handler has finished each event, Frames() renders the recorded frames with
 * DescribeFrame, and teardown ends playback before members go.
 */
#pragma once

// The host route wired up with in-memory backends: key events are injected into the filter and
// the frames the virtual device received are read back as text.

#include "app/device/hostroute/FilterMonitor.h"
#include "app/device/hostroute/Kbvirt.h"
#include "app/device/hostroute/backends/InMemoryFilterBackend.h"
#include "app/device/hostroute/backends/InMemoryVirtualBackend.h"
#include "app/keys/HostFunctions.h"
#include "app/keys/KeyHandler.h"
#include "app/keys/MacroPlayer.h"
#include "tests/keys/HostFakes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kw::test {

// "kbd 4 225", "kbd", "mouse 1", "consumer 0xe9", "spare".
inline std::string DescribeFrame(const InMemoryVirtualBackend::Frame& frame) {
    std::ostringstream text;
    // frame[1] is the report kind. For kind 1, usage u is bit u % 8 of byte 3 + u / 8, so usage
    // 225 is bit 1 of frame[31].
    switch (frame[1]) {
    case 1:
        text << "kbd";
        for (int usage = 0; usage < 256; ++usage) {
            if (frame[3 + usage / 8] & (1 << (usage % 8)))
                text << ' ' << usage;
        }
        break;
    case 2:
        text << "mouse";
        if (frame[2] != 0)
            text << ' ' << int(frame[2]);
        break;
    case 3:
        text << "consumer";
        // The consumer usage is little-endian in frame[2] and frame[3]: bytes 0xe9, 0x00 print
        // "consumer 0xe9", and zero prints the bare kind.
        if (const int usage = frame[2] | (frame[3] << 8))
            text << " 0x" << std::hex << usage;
        break;
    case 4:
        text << "spare";
        break;
    default:
        text << "frame " << int(frame[1]);
    }
    return text.str();
}

// What each kind prints with nothing pressed, in kind order 1 to 4.
inline const std::vector<std::string> kReleaseAll = {"kbd", "mouse", "consumer", "spare"};

class HostPlaybackTest : public ::testing::Test {
protected:
    HostPlaybackTest() {
        // device and filter are kept as raw pointers before ownership moves into Kbvirt and
        // FilterMonitor; they stay valid while those owners live.
        auto virtualBackend = std::make_unique<InMemoryVirtualBackend>();
        device = virtualBackend.get();
        kbvirt = std::make_unique<Kbvirt>(std::move(virtualBackend));
        auto filterBackend = std::make_unique<InMemoryFilterBackend>();
        filter = filterBackend.get();
        monitor = std::make_unique<HidUsbFilter::FilterMonitor>(std::move(filterBackend));
        monitor->Open();
        player = std::make_unique<MacroPlayer>(*kbvirt, store);
        handler = std::make_unique<KeyHandler>(*kbvirt, *monitor, store, queue, *player, window);
        // The apply callback lets a profile switch re-apply the handler's profile; the handler
        // learns of functions only afterwards, through SetHostFunctions.
        functions = std::make_unique<HostFunctions>(store, shell, clipboard, *kbvirt, window,
                                                    [this] { handler->ApplyProfile(); });
        // A zero settle time keeps paste tests from waiting on it.
        functions->SetPasteSettleTime(std::chrono::milliseconds(0));
        handler->SetHostFunctions(functions.get());
        // Events reach the handler through a relay that counts what the handler has finished.
        monitor->AddListener(&relay, &Relay::OnKey);
        relay.handler = handler.get();
    }

    ~HostPlaybackTest() override {
        // Stopping the monitor first keeps new events from reaching the handler. StopWorker joins
        // a thread that holds a reference to player, and queue is declared before player, so
        // without this call queue would be destroyed after player.
        monitor->Stop();
        // A repeating macro a test left running ends here, before the player goes.
        player->OnWatchedPress();
        player->OnMacroKeyRelease();
        queue.StopWorker();
    }

    std::vector<std::string> Frames() const {
        std::vector<std::string> result;
        for (const auto& frame : device->Frames())
            result.push_back(DescribeFrame(frame));
        return result;
    }

    // Polls up to 1000 times with 2 ms sleeps, about 2 seconds, for frames sent from other
    // threads.
    bool WaitFrames(size_t count) const {
        for (int i = 0; i < 1000; ++i) {
            if (device->FrameCount() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Applies the profile and forgets what that sent.
    void Apply() {
        handler->ApplyProfile();
        device->ClearFrames();
        filter->ClearCalls();
    }

    // Injects a key event and waits until the handler has carried it out.
    void Key(int code, bool pressed) {
        // Taking the count before injecting makes the wait cover this event; a failed ASSERT
        // returns only from Key, so the test goes on.
        const int before = relay.Handled();
        filter->Inject(code, pressed);
        ASSERT_TRUE(relay.WaitHandled(before + 1)) << "key " << code << " never reached the handler";
    }

    struct Relay {
        int OnKey(int type, int code, bool pressed) {
            // The count rises only after the handler returns, so WaitHandled(n) means n events
            // fully handled; the handler's result is passed back to the monitor.
            const int result = handler->OnKey(type, code, pressed);
            {
                std::lock_guard lock(mutex);
                ++handled;
            }
            changed.notify_all();
            return result;
        }
        int Handled() {
            std::lock_guard lock(mutex);
            return handled;
        }
        bool WaitHandled(int count) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(5), [&] { return handled >= count; });
        }
        KeyHandler* handler = nullptr;
        std::mutex mutex;
        std::condition_variable changed;
        int handled = 0;
    };

    // The fakes are declared before the unique_ptrs, so they outlive the objects built on them.
    Relay relay;
    FakeHostKeyStore store;
    FakeMacroQueue queue;
    FakeWindow window;
    FakeShell shell;
    FakeClipboard clipboard;
    InMemoryVirtualBackend* device = nullptr;
    InMemoryFilterBackend* filter = nullptr;
    std::unique_ptr<Kbvirt> kbvirt;
    std::unique_ptr<HidUsbFilter::FilterMonitor> monitor;
    std::unique_ptr<MacroPlayer> player;
    std::unique_ptr<KeyHandler> handler;
    std::unique_ptr<HostFunctions> functions;
};

} // namespace kw::test
