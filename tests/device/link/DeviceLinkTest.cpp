// The worker pass, the rescan and connection update, and the jobs carried out by the link, on the
// simulated keyboard.

#include "tests/device/link/LinkRig.h"

#include "app/device/link/DeviceWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

namespace kw::test {
namespace {

using namespace std::chrono_literals;

// Registers a handler for every code that records the codes it ran.
struct HandlerLog {
    // Replaces the handlers for codes 1 to 15; a handler registered later for a code replaces this
    // one. The lambdas capture this, so the log must outlive any pass that can run them. The mutex
    // is there because a worker thread may call them.
    explicit HandlerLog(DeviceLink& link) {
        for (int code = 1; code <= 15; ++code) {
            link.SetJobHandler(code, [this](const JobContext& context) {
                std::lock_guard lock(mutex);
                codes.push_back(context.code);
                contexts.push_back(context);
            });
        }
    }
    // Returns a copy taken under the lock, so callers never read the vector while a handler
    // appends to it.
    std::vector<int> Codes() {
        std::lock_guard lock(mutex);
        return codes;
    }
    std::mutex mutex;
    std::vector<int> codes;
    std::vector<JobContext> contexts;
};

TEST(DeviceLink, WithoutKeyboardOnlyCodesOneTwoThreeAndTwelveRun) {
    // With no keyboard, every job must leave the queue in a single pass. Only codes 1 to 3 rescan
    // and show the no-keyboard state, and only 12 reaches its handler. Codes 6, 7, 8 and 10 still
    // close the wait dialog, and no code disables the window.
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15}) {
        LinkRig rig;
        HandlerLog log(rig.link);
        rig.link.PostJob(code);
        rig.link.RunPass();
        EXPECT_EQ(rig.link.PendingJobs(), 0u) << "job " << code << " is taken, run or dropped";
        const bool scans = code == 1 || code == 2 || code == 3;
        EXPECT_EQ(rig.window.Count("reset-devices"), scans ? 1 : 0) << code;
        EXPECT_EQ(rig.window.Count("show no-keyboard -1"), scans ? 1 : 0) << code;
        EXPECT_EQ(log.Codes(), code == 12 ? std::vector<int>{12} : std::vector<int>{}) << code;
        EXPECT_EQ(rig.window.Count("disable"), 0) << code;
        EXPECT_EQ(rig.window.Count("close-wait"), (code == 6 || code == 7 || code == 8 || code == 10) ? 1 : 0)
            << "a dropped job still releases the page waiting for it: " << code;
    }
}

TEST(DeviceLink, FirstConnectionRunsOncePerRun) {
    LinkRig rig;
    rig.hid->PlugIn(Cable201());
    // Posting job 1 twice must still give one rescan and one visualiser.
    rig.link.PostJob(1);
    rig.link.PostJob(1);
    rig.link.RunPass();
    EXPECT_TRUE(rig.link.FirstConnectionDone());
    EXPECT_EQ(rig.window.Count("visualiser"), 1);
    rig.link.RunPass();
    EXPECT_EQ(rig.window.Count("reset-devices"), 1);
    EXPECT_EQ(rig.window.Count("visualiser"), 1);
}

TEST(DeviceLink, RescanMarksConnectedModesAndUpdateConnectionPostsFirmwareThenRefresh) {
    LinkRig rig;
    rig.hid->PlugIn(Receiver201());
    rig.hid->PlugIn(Bluetooth201());
    rig.link.PostJob(2);
    // The receiver and the Bluetooth device match entries 1 and 2, so only those are marked, and
    // ConnectionKind becomes 2.
    rig.link.RunPass();
    EXPECT_TRUE(rig.link.InterfacesFound());
    EXPECT_TRUE(rig.link.ModeMatched());
    EXPECT_EQ(rig.link.ConnectionKind(), 2);
    const auto modes = rig.link.Modes();
    EXPECT_EQ(modes[0].connected, 0);
    EXPECT_EQ(modes[1].connected, 1);
    EXPECT_EQ(modes[2].connected, 1);
    EXPECT_EQ(modes[3].connected, 0);
    // Window calls, in order: one device line per connected entry, then the popups are hidden and
    // the connection is shown, then the window is disabled and re-enabled once.
    const std::vector<std::string> expected = {"reset-devices", "device 201 1",     "device 201 1",
                                               "hide-popups",   "show connected 2", "disable",
                                               "enable"};
    EXPECT_EQ(rig.window.Calls(), expected);
    HandlerLog log(rig.link);
    // The connection update queued job 13, the firmware version, before job 5. One job runs per
    // pass, so two passes run both in that order.
    rig.link.RunPass();
    rig.link.RunPass();
    EXPECT_EQ(log.Codes(), (std::vector<int>{13, 5}));
}

// The window may look at the modes (from any thread) while it is told a model is connected.
TEST(DeviceLink, RescanTellsTheWindowWithoutHoldingTheModes) {
    // SetDeviceState reads link->Modes on another thread and allows it 2 s. If the rescan held the
    // modes while calling the window, the read would time out and record false.
    struct ModesReadingWindow : WorkerWindow {
        void SetDeviceState(int deviceType, int state) override {
            // Kept until the test ends: a read still blocked must not block the rescan too.
            reads.push_back(std::async(std::launch::async, [this] { return link->Modes(); }));
            readable.push_back(reads.back().wait_for(2s) == std::future_status::ready);
            states.push_back({deviceType, state});
        }
        DeviceLink* link = nullptr;
        std::vector<std::future<std::vector<ModeEntry>>> reads;
        std::vector<bool> readable;
        std::vector<std::pair<int, int>> states;
    };
    auto clock = std::make_shared<VirtualClock>();
    auto hid = std::make_shared<SimulatedHid>(clock);
    HidDeviceManager manager(hid, clock);
    for (const ModeEntry& entry : ProductModes()) {
        manager.AddKnown(Known(entry));
    }
    ModesReadingWindow window;
    // Built by hand instead of with LinkRig, because the window has to be this custom type.
    DeviceLink link(manager, *clock, window);
    window.link = &link;
    link.SetModes(ProductModes());
    hid->PlugIn(Cable201());
    hid->PlugIn(Cable101());
    link.Rescan();
    EXPECT_TRUE(link.ModeMatched());
    EXPECT_EQ(window.states, (std::vector<std::pair<int, int>>{{201, 1}, {101, 1}}));
    EXPECT_EQ(window.readable, (std::vector<bool>{true, true}));
    for (auto& read : window.reads) {
        // The reads call into link through window.link, so they must finish before link is
        // destroyed.
        read.wait(); // before the link goes
    }
}

TEST(DeviceLink, WirelessInterfaceWithoutMatchingModeShowsTheReceiverAlone) {
    // The receiver is known without a product name, but the mode entry wants one it does not give.
    LinkRig rig({Mode(201, 1, 0x1209, 0x0002, L"VID_1209&PID_0002&MI_02")});
    // Matching the receiver's interface still finds it, but the entry wants the product name
    // L"KW-104", which the known receiver does not give. The result is the receiver-only view, and
    // job 7 is dropped without any disable or enable.
    std::vector<ModeEntry> modes = {Mode(201, 1, 0x1209, 0x0002, L"VID_1209&PID_0002&MI_02", L"KW-104")};
    rig.link.SetModes(modes);
    rig.hid->PlugIn(Receiver201());
    rig.link.Rescan();
    rig.link.UpdateConnection();
    EXPECT_TRUE(rig.link.InterfacesFound());
    EXPECT_FALSE(rig.link.ModeMatched());
    EXPECT_EQ(rig.window.Calls().back(), "show receiver-only 1");
    EXPECT_EQ(rig.link.PendingJobs(), 0u);
    rig.link.PostJob(7);
    rig.link.RunPass();
    EXPECT_EQ(rig.link.PendingJobs(), 0u);
    EXPECT_EQ(rig.window.Count("disable"), 0) << "dropped without a matching mode";
}

TEST(DeviceLink, OneJobPerPassThenTheMacroQueue) {
    LinkRig rig;
    rig.Connect(Cable201());
    rig.window.Clear();
    HandlerLog log(rig.link);
    std::vector<int> played;
    rig.link.SetMacroPlayer([&](int id) {
        played.push_back(id);
        rig.window.Add("macro " + std::to_string(id));
    });
    // Each pass runs at most one posted job and then one macro. Pass one runs job 4, which only
    // disables and re-enables the window, and then macro 9, leaving job 5 and macro 10 for later
    // passes.
    rig.link.PostJob(4);
    rig.link.PostJob(5);
    rig.link.PostParamJob(9);
    rig.link.PostParamJob(10);
    rig.link.RunPass();
    EXPECT_EQ(rig.link.PendingJobs(), 1u);
    EXPECT_EQ(rig.link.PendingMacros(), 1u);
    EXPECT_EQ(rig.window.Calls(), (std::vector<std::string>{"disable", "enable", "macro 9"}));
    EXPECT_EQ(log.Codes(), std::vector<int>{}) << "job 4 does nothing but the frame";
    rig.link.RunPass();
    rig.link.RunPass();
    EXPECT_EQ(played, (std::vector<int>{9, 10}));
    EXPECT_EQ(log.Codes(), (std::vector<int>{5}));
}

TEST(DeviceLink, DroppedJobEndsThePassBeforeTheMacroQueue) {
    LinkRig rig;
    int played = 0;
    rig.link.SetMacroPlayer([&](int) { ++played; });
    // Job 5 cannot run without an interface, and dropping it ends the pass before the macro queue
    // is reached.
    rig.link.PostJob(5);
    rig.link.PostParamJob(1);
    rig.link.RunPass();
    EXPECT_EQ(played, 0);
    rig.link.RunPass(); // nothing queued, no interface: the pass ends before the macro queue too
    EXPECT_EQ(played, 0);
    rig.Connect(Cable201());
    rig.link.RunPass();
    // Only once a keyboard is connected does a pass reach the macro queue.
    EXPECT_EQ(played, 1);
}

TEST(DeviceLink, DownloadJobsCloseTheWaitDialogAndPause) {
    // Every job here is wrapped in disable and enable. Jobs 6, 7, 8 and 10 also close the wait
    // dialog and advance the virtual clock by at least 100 ms.
    for (int code : {4, 5, 6, 7, 8, 10, 13}) {
        LinkRig rig;
        rig.Connect(Cable201());
        rig.window.Clear();
        const auto start = rig.clock->Now();
        rig.link.PostJob(code);
        rig.link.RunPass();
        const bool closes = code == 6 || code == 7 || code == 8 || code == 10;
        EXPECT_EQ(rig.window.Count("close-wait"), closes ? 1 : 0) << code;
        if (closes) {
            EXPECT_GE(rig.clock->Now() - start, 100ms) << code;
        }
        EXPECT_EQ(rig.window.Calls().front(), "disable") << code;
        EXPECT_EQ(rig.window.Calls().back(), "enable") << code;
    }
}

TEST(DeviceLink, FirmwareVersionJobReadsTheVersion) {
    struct Case {
        bool answers;
        bool handler;
        int version;
    };
    // A keyboard that answers gives version 0x0105, and a silent one gives -1. With a handler for
    // job 13, the link does not read the version first; the handler reads it itself.
    for (const Case c : {Case{true, false, 0x0105}, Case{false, false, -1}, Case{true, true, 0x0105},
                         Case{false, true, -1}}) {
        LinkRig rig;
        auto keyboard = rig.Connect(Cable201());
        keyboard->SetNoAnswer(!c.answers);
        keyboard->ClearReports();
        // -2 marks a handler that never ran.
        int handed = -2;
        if (c.handler) {
            // The firmware check reads the version itself, after asking the server.
            rig.link.SetJobHandler(13, [&](const JobContext& context) {
                EXPECT_EQ(context.family, ProtocolFamily::B);
                EXPECT_EQ(context.connectionKind, 0);
                // No frame has been sent before the handler runs, so the only read is the one the
                // handler makes.
                EXPECT_TRUE(keyboard->Reports().empty());
                handed = context.readFirmwareVersion();
            });
        }
        rig.link.PostJob(13);
        rig.link.RunPass();
        EXPECT_EQ(rig.link.FirmwareVersion(), c.version);
        EXPECT_EQ(handed, c.handler ? c.version : -2);
    }
}

TEST(DeviceLink, ReceiverWithoutItsKeyboardGivesNoVersion) {
    LinkRig rig;
    auto receiver = rig.hid->Create(Receiver201());
    // The receiver is found, but with its keyboard absent nothing is sent to it and the version
    // stays -1.
    receiver->SetKeyboardPresent(false);
    rig.hid->Plug(receiver);
    rig.Refresh();
    EXPECT_TRUE(rig.link.InterfacesFound());
    EXPECT_EQ(rig.link.FirmwareVersion(), -1);
    EXPECT_TRUE(receiver->Reports().empty());
}

TEST(DeviceLink, StreamingRunsOnlyWhenIdleOnTheLightingPageOfAFamilyAKeyboard) {
    struct Case {
        ModeEntry plugged;
        int deviceType;
        bool lightingShown;
        bool jobQueued;
        bool streams;
    };
    // The streamer runs only for the family A type 101, on the lighting page, in a pass with no
    // job queued. A family B keyboard never streams.
    const Case cases[] = {
        {Cable101(), 101, true, false, true},
        {Cable101(), 101, false, false, false},
        {Cable101(), 101, true, true, false},
        {Cable201(), 201, true, false, false},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.link.SetDeviceType(c.deviceType);
        rig.Connect(c.plugged);
        rig.window.lightingShown = c.lightingShown;
        int frames = 0;
        rig.link.SetFrameStreamer([&] { ++frames; });
        if (c.jobQueued) {
            rig.link.PostJob(4);
        }
        rig.link.RunPass();
        EXPECT_EQ(frames, c.streams ? 1 : 0) << c.deviceType << " " << c.lightingShown << " " << c.jobQueued;
    }
}

TEST(DeviceLink, UnplugInTheMiddleOfAWirelessResetPostsTheRemovalAndTheNextRescanSeesIt) {
    LinkRig rig;
    auto keyboard = rig.Connect(Receiver201());
    // Monitor turns the unplug into a removal job for the connected receiver.
    rig.Monitor();
    keyboard->ClearReports();
    // Unplugs the receiver after the first of the two reset frames.
    keyboard->UnplugAfterReports(1);
    rig.link.PostJob(10);
    rig.link.RunPass();
    const auto reports = keyboard->Reports();
    ASSERT_EQ(reports.size(), 1u) << "the second frame never arrives";
    EXPECT_FALSE(keyboard->Plugged());
    EXPECT_EQ(rig.link.PendingJobs(), 1u) << "one removal job for the connected receiver";
    // The removal job makes this pass rescan, which finds nothing and shows the no-keyboard state.
    rig.link.RunPass();
    EXPECT_FALSE(rig.link.InterfacesFound());
    EXPECT_EQ(rig.window.Calls().back(), "show no-keyboard -1");
}

TEST(DeviceLink, StalledWriteDoesNotHoldTheWorker) {
    LinkRig rig;
    rig.link.SetDeviceType(101);
    auto keyboard = rig.Connect(Cable101());
    keyboard->StallWrites(true);
    HandlerLog log(rig.link);
    // Must come after HandlerLog: registering later replaces the log's handler for job 10, so 10
    // never shows in the log.
    RegisterFactoryReset(rig.link, rig.manager, *rig.clock); // job 10 writes, the others are logged
    rig.link.PostJob(10);
    rig.link.PostJob(5);
    rig.link.RunPass(); // the reset's write fails after the bound
    // The stalled write fails after its time bound and the reset finishes anyway, so job 5 still
    // runs in the next pass.
    EXPECT_EQ(rig.window.Count("refresh-after-reset"), 1);
    rig.link.RunPass();
    EXPECT_EQ(log.Codes(), std::vector<int>{5});
    keyboard->StallWrites(false);
}

TEST(DeviceLink, StormOfPlugEventsWhileTheWorkerRuns) {
    // Three threads run at once: the worker, with passes every 1 ms; one thread plugging and
    // unplugging two devices 1000 times; and one sending 500 feature commands through the manager.
    // Afterwards, a plain rescan with the cable plugged must leave a consistent state.
    LinkRig rig;
    rig.Monitor();
    DeviceWorker worker(rig.link);
    worker.SetInterval(1ms);
    ASSERT_TRUE(worker.Start());
    auto cable = rig.hid->Create(Cable201());
    auto bluetooth = rig.hid->Create(Bluetooth201());
    std::thread plugger([&] {
        for (int i = 0; i < 1000; ++i) {
            rig.hid->Plug(i % 2 ? cable : bluetooth);
            rig.hid->Unplug(i % 3 ? cable : bluetooth);
        }
    });
    std::thread ui([&] {
        for (int i = 0; i < 500; ++i) {
            rig.manager.SendFeatureDelayedEx(MakeFeatureCommand(0xFF, {0xFF}));
        }
    });
    plugger.join();
    ui.join();
    worker.Stop();
    rig.hid->Plug(cable);
    rig.link.Rescan();
    std::vector<DeviceRecord> records;
    rig.manager.Records(records);
    const bool bluetoothPlugged = bluetooth->Plugged();
    // The expected record count follows whichever state the Bluetooth device ended in, so the
    // check holds for both outcomes of the race.
    EXPECT_EQ(records.size(), bluetoothPlugged ? 2u : 1u);
    EXPECT_TRUE(rig.link.InterfacesFound());
    EXPECT_TRUE(rig.link.ModeMatched());
}

TEST(DeviceLink, CurrentTypeAfterScanKeepsAConnectedCurrentModelElseTakesTheFirstConnected) {
    auto connected = [](ModeEntry entry) {
        entry.connected = 1;
        return entry;
    };
    struct Case {
        std::vector<ModeEntry> modes;
        int current;
        int expected;
    };
    // If the current model's entry is connected, it stays current. Otherwise the first connected
    // entry in list order becomes current. With nothing connected, the current type is kept.
    const Case cases[] = {
        {{Cable201(), connected(Cable101())}, 201, 101},                // family A alone
        {{connected(Cable201()), connected(Cable101())}, 101, 101},     // the current one stays
        {{connected(Bluetooth201()), connected(Cable101())}, 101, 101}, // in any order
        {{connected(Receiver201()), connected(Cable101())}, 0, 201},    // the first connected
        {{Cable201(), Cable101()}, 201, 201},                           // none: the default stays
        {{Cable201(), Cable101()}, 101, 101},                           // none: the last one stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceLink::CurrentTypeAfterScan(c.modes, c.current), c.expected) << c.current;
    }
}

TEST(DeviceLink, AFamilyAKeyboardBecomesCurrentWithItsModelLoadedBeforeItsConnectionShows) {
    LinkRig rig;
    auto keyboard = rig.Connect(Cable101());
    EXPECT_EQ(rig.link.DeviceType(), 101);
    const auto calls = rig.window.Calls();
    // The model must be loaded before its connection is shown.
    const auto model = std::find(calls.begin(), calls.end(), "model 101");
    const auto shown = std::find(calls.begin(), calls.end(), "show connected 0");
    ASSERT_NE(model, calls.end());
    ASSERT_NE(shown, calls.end());
    EXPECT_LT(model, shown);
    // The transfers reach it: job 13 read its version.
    EXPECT_GE(rig.link.FirmwareVersion(), 0);
    EXPECT_FALSE(keyboard->Reports().empty());
}

TEST(DeviceLink, UnplugFollowsTheModelsStillConnectedAndNothingConnectedKeepsTheLastOne) {
    LinkRig rig;
    auto wide = rig.Connect(Cable201());
    auto small = rig.Connect(Cable101());
    // Connecting 101 second does not displace 201, which is still connected.
    EXPECT_EQ(rig.link.DeviceType(), 201) << "a connected current model stays";
    rig.hid->Unplug(wide);
    rig.Refresh();
    EXPECT_EQ(rig.link.DeviceType(), 101);
    const auto modes = rig.link.Modes();
    EXPECT_EQ(std::count_if(modes.begin(), modes.end(), [](const ModeEntry& m) { return m.connected != 0; }),
              1)
        << "an unplugged mode is no longer marked connected";
    rig.hid->Unplug(small);
    // With nothing left connected, 101 stays the device type while the window shows no keyboard.
    rig.Refresh();
    EXPECT_EQ(rig.link.DeviceType(), 101);
    EXPECT_EQ(rig.window.Calls().back(), "show no-keyboard -1");
}

TEST(DeviceLink, ChoosingAConnectedModelMakesItCurrentAndAnUnconnectedOneChangesNothing) {
    LinkRig rig;
    rig.Connect(Cable201());
    rig.Connect(Cable101());
    rig.window.Clear();
    // The choice takes effect in the next pass. For a connected model that pass disables the
    // window, loads the model, shows the connection, re-enables the window, and queues two jobs.
    // Choosing a model that is not connected changes nothing.
    rig.link.ChooseDevice(101);
    rig.link.RunPass();
    EXPECT_EQ(rig.link.DeviceType(), 101);
    EXPECT_EQ(rig.window.Calls(),
              (std::vector<std::string>{"disable", "model 101", "show connected 0", "enable"}));
    EXPECT_EQ(rig.link.PendingJobs(), 2u) << "the firmware version and the pages of the chosen model";

    LinkRig single;
    single.Connect(Cable201());
    single.window.Clear();
    single.link.ChooseDevice(101);
    single.link.RunPass();
    EXPECT_EQ(single.link.DeviceType(), 201);
    EXPECT_EQ(single.window.Count("model 101"), 0);
    EXPECT_EQ(single.link.PendingJobs(), 0u);
}

TEST(DeviceLink, PlugEventsFromTheMonitorRunTheConnectionUpdate) {
    LinkRig rig;
    rig.Monitor();
    // Monitor turns the arrival into job 2 at once, before any pass.
    auto keyboard = rig.hid->PlugIn(Cable101());
    ASSERT_EQ(rig.link.PendingJobs(), 1u) << "the arrival posts job 2";
    rig.link.RunPass();
    EXPECT_EQ(rig.link.DeviceType(), 101);
    EXPECT_EQ(rig.window.Count("show connected 0"), 1);
    // Drains the jobs the connection update queued, so that the removal's job is the only one
    // pending.
    while (rig.link.PendingJobs() > 0) {
        rig.link.RunPass();
    }
    rig.hid->Unplug(keyboard);
    ASSERT_EQ(rig.link.PendingJobs(), 1u) << "the removal posts job 3";
    rig.link.RunPass();
    EXPECT_EQ(rig.window.Calls().back(), "show no-keyboard -1");
}

TEST(CThreadBasic, RunsUntilStoppedAndCanStartAgain) {
    struct Counter : CThreadBasic {
        // Stop runs in the derived destructor because by the time the base destructor runs, the
        // mutex and condition variable are already destroyed while the thread could still call
        // Run.
        ~Counter() override { Stop(); }
        void Run() override {
            std::lock_guard lock(mutex);
            ++runs;
            changed.notify_all();
        }
        void WaitFor(int count) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return runs >= count; });
        }
        std::mutex mutex;
        std::condition_variable changed;
        int runs = 0;
    } counter;
    counter.SetInterval(1ms);
    ASSERT_TRUE(counter.Start());
    // A second Start while the thread runs returns false. After Stop, Start succeeds again.
    EXPECT_FALSE(counter.Start());
    counter.WaitFor(3);
    counter.Stop();
    EXPECT_FALSE(counter.IsRunning());
    ASSERT_TRUE(counter.Start());
    counter.WaitFor(5);
    counter.Stop();
}

TEST(CThreadBasic, StopFromTwoThreadsAtOnceJoinsOnce) {
    // Run blocks until released, so that both stoppers are waiting for the thread at once.
    struct Blocked : CThreadBasic {
        ~Blocked() override { Stop(); }
        void Run() override {
            entered.set_value();
            release.get_future().wait();
        }
        std::promise<void> entered;
        std::promise<void> release;
    } worker;
    std::future<void> entered = worker.entered.get_future();
    ASSERT_TRUE(worker.Start());
    entered.wait();
    std::atomic<int> stopped{0};
    std::thread first([&] {
        worker.Stop();
        ++stopped;
    });
    std::thread second([&] {
        worker.Stop();
        ++stopped;
    });
    // Sleeps so that both stoppers are likely waiting before Run is released.
    std::this_thread::sleep_for(50ms); // both stoppers reach the join
    worker.release.set_value();
    first.join();
    second.join();
    EXPECT_EQ(stopped.load(), 2);
    EXPECT_FALSE(worker.IsRunning());
}

} // namespace

// When Idle returns true, the thread waits its idle interval, here an hour, instead of the 1 ms
// interval. Wake must cut that wait short, and a Wake made while Run is executing must still
// produce another pass. Stop must also cut the wait short.
TEST(CThreadBasic, AnIdleThreadSleepsUntilWokenAndAWakeDuringRunIsNotLost) {
    struct Sleeper : CThreadBasic {
        ~Sleeper() override { Stop(); }
        void Run() override {
            std::unique_lock lock(mutex);
            ++runs;
            changed.notify_all();
            if (wakeDuringRun) {
                wakeDuringRun = false;
                lock.unlock();
                Wake();
            }
        }
        bool Idle() override { return true; }
        bool WaitFor(int count) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, 5s, [&] { return runs >= count; });
        }
        int Runs() {
            std::lock_guard lock(mutex);
            return runs;
        }
        std::mutex mutex;
        std::condition_variable changed;
        int runs = 0;
        bool wakeDuringRun = false;
    } sleeper;
    sleeper.SetInterval(1ms);
    sleeper.SetIdleInterval(std::chrono::hours(1));
    ASSERT_TRUE(sleeper.Start());
    ASSERT_TRUE(sleeper.WaitFor(1));
    std::this_thread::sleep_for(50ms);
    // After one pass the thread is idle and waiting out the hour, so no second pass comes.
    EXPECT_EQ(sleeper.Runs(), 1) << "idle: no pass every interval";
    {
        std::lock_guard lock(sleeper.mutex);
        sleeper.wakeDuringRun = true;
    }
    sleeper.Wake();
    // The outer Wake gives pass 2, and the Wake from inside that pass gives pass 3.
    EXPECT_TRUE(sleeper.WaitFor(3)) << "woken, and woken again from inside Run()";
    sleeper.Stop(); // returns although the idle interval is an hour
    EXPECT_FALSE(sleeper.IsRunning());
}

// A thread on a clock of its own: waiting moves the clock on to the moment waited for, and each
// pass takes as long as its entry in `durations` says. The pass start times are recorded; the
// thread stops itself after the last duration.
class ClockedPasses : public CThreadBasic {
public:
    // idle may be shorter than durations; passes without an entry count as not idle.
    explicit ClockedPasses(std::vector<int> durationsMs, std::vector<bool> idle = {})
        : durations_(std::move(durationsMs)), idle_(std::move(idle)) {}
    ~ClockedPasses() override { Stop(); }

    // Pass start times in ms of the clock, once the last pass has run.
    std::vector<long long> Starts() {
        // Waits for the last pass and then joins, so starts_ is read only after the thread has
        // stopped.
        finished_.get_future().wait();
        Stop();
        return starts_;
    }

protected:
    void Run() override {
        const size_t pass = starts_.size();
        starts_.push_back(nowUs_.load() / 1000);
        // Advances the clock by the pass's duration: a 40 ms entry moves it forward by 40000 µs.
        nowUs_ += durations_[pass] * 1000LL;
        if (starts_.size() == durations_.size()) {
            // After the last duration the thread stops itself and releases Starts.
            Stop();
            finished_.set_value();
        }
    }
    bool Idle() override {
        // Looks up the pass just run, since Run has already appended its start.
        const size_t pass = starts_.size() - 1;
        return pass < idle_.size() && idle_[pass];
    }
    TimePoint Now() const override { return TimePoint(std::chrono::microseconds(nowUs_.load())); }
    // Never sleeps. It moves the clock forward to the deadline, never back, and returns at once
    // when done() is already true.
    void WaitUntil(std::unique_lock<std::mutex>&, TimePoint until,
                   const std::function<bool()>& done) override {
        if (done()) {
            return;
        }
        const long long untilUs =
            std::chrono::duration_cast<std::chrono::microseconds>(until.time_since_epoch()).count();
        nowUs_.store(std::max(nowUs_.load(), untilUs));
    }

private:
    std::vector<int> durations_;
    std::vector<bool> idle_;
    std::vector<long long> starts_;
    std::atomic<long long> nowUs_{0};
    std::promise<void> finished_;
};

TEST(CThreadBasic, PassesStartOnTheIntervalGridAndAnOverrunRebasesWithoutCatchingUp) {
    struct Case {
        const char* what;
        std::vector<int> durations;
        std::vector<long long> starts;
    };
    // The next start is the later of the previous start plus 16 ms and the moment the pass ended.
    // Two overruns: 0 plus 20 ends at 20, past 16, so the next starts at 20. That pass ends at 45,
    // past 36, so 45. The next ends at 47, so 45 plus 16 gives 61.
    const Case cases[] = {
        // Short passes: start to start is the interval, whatever each pass took.
        {"short passes", {0, 7, 15, 1}, {0, 16, 32, 48}},
        // A pass of exactly the interval: the next one is due as it ends.
        {"exact", {16, 3, 3}, {0, 16, 32}},
        // The third pass takes 40 ms: the next starts as it ends (72; no passes due at 48 and 64
        // run in a burst), and the grid goes on from there.
        {"one overrun", {5, 5, 40, 5, 5}, {0, 16, 32, 72, 88}},
        // Overrun after overrun: each next pass starts as the previous one ends.
        {"two overruns", {20, 25, 2, 2}, {0, 20, 45, 61}},
    };
    for (const Case& c : cases) {
        ClockedPasses passes(c.durations);
        passes.SetInterval(16ms);
        ASSERT_TRUE(passes.Start());
        EXPECT_EQ(passes.Starts(), c.starts) << c.what;
    }
}

TEST(CThreadBasic, AfterAnIdlePauseTheCadenceStartsFromTheWakeUp) {
    // The second pass leaves nothing to do: the thread waits its idle interval (100 ms), then the
    // passes go on every 16 ms from there.
    ClockedPasses passes({3, 3, 3, 3}, {false, true});
    passes.SetInterval(16ms);
    passes.SetIdleInterval(100ms);
    ASSERT_TRUE(passes.Start());
    EXPECT_EQ(passes.Starts(), (std::vector<long long>{0, 16, 119, 135}));
}

TEST(CThreadBasic, NextDeadline) {
    using T = CThreadBasic::TimePoint;
    struct Case {
        int deadline, now, next;
    };
    // The result is the later of deadline plus interval and now. For example, deadline 100 and now
    // 110 give 116; now 150 is past 116 and gives 150.
    const Case cases[] = {{0, 5, 16}, {0, 16, 16}, {0, 17, 17}, {100, 150, 150}, {100, 110, 116}};
    for (const Case& c : cases) {
        EXPECT_EQ(CThreadBasic::NextDeadline(T(std::chrono::milliseconds(c.deadline)),
                                             T(std::chrono::milliseconds(c.now)), 16ms),
                  T(std::chrono::milliseconds(c.next)))
            << c.deadline << " " << c.now;
    }
}

TEST(DeviceLink, IdleOnlyWithNothingQueuedAndNoLightFrameDue) {
    struct Case {
        ModeEntry plugged;
        bool lightingShown;
        bool jobQueued;
        bool macroQueued;
        bool idle;
    };
    // Idle requires no job queued, no macro queued and no light frame due. A frame is due only for
    // family A on the lighting page with a streamer set.
    const Case cases[] = {
        {Cable201(), true, false, false, true},  // family B: no frames to stream
        {Cable201(), false, true, false, false}, // a job waits
        {Cable201(), false, false, true, false}, // a macro waits
        {Cable101(), false, false, false, true}, // family A, another page
        {Cable101(), true, false, false, false}, // family A on the lighting page: frames stream
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.Connect(c.plugged);
        rig.link.SetFrameStreamer([] {});
        rig.window.lightingShown = c.lightingShown;
        if (c.jobQueued) {
            rig.link.PostJob(kJobNothing);
        }
        if (c.macroQueued) {
            rig.link.PostParamJob(1);
        }
        EXPECT_EQ(rig.link.Idle(), c.idle)
            << c.plugged.device_type << " " << c.lightingShown << " " << c.jobQueued << " " << c.macroQueued;
    }
}

TEST(DeviceWorker, APostedJobWakesTheIdleWorker) {
    LinkRig rig;
    rig.Connect(Cable201());
    DeviceWorker worker(rig.link);
    // With an hour of idle interval, only the wake from PostJob can make the handler run within
    // the 5 s bound.
    worker.SetIdleInterval(std::chrono::hours(1));
    std::promise<void> ran;
    rig.link.SetJobHandler(kJobDownloadLighting, [&](const JobContext&) { ran.set_value(); });
    ASSERT_TRUE(worker.Start());
    std::this_thread::sleep_for(50ms); // the worker has gone idle
    rig.link.PostJob(kJobDownloadLighting);
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
    worker.Stop();
}

} // namespace kw::test
