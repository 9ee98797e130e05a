// Restoring the store while another thread works on it: every operation of that thread runs whole
// on the old file or on the new one, and what is left is a fresh, working store whose old logs are
// gone.

#include "app/shell/settings/StoreReset.h"
#include "app/device/link/DeviceWorker.h"
#include "app/store/ConfigStore.h"
#include "tests/device/link/LinkRig.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kw {
namespace {

class StoreResetTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return ConfigStore::StorePath(dir.path(), model); }
    bool Exists(const char* suffix) const { return std::filesystem::exists(File().string() + suffix); }

    test::TempDir dir;
    std::wstring model = L"KW/104 键盘";
    ConfigStore store;
};

TEST_F(StoreResetTest, AResetUnderLoadLeavesAFreshWorkingStore) {
    ASSERT_TRUE(store.OpenStore(dir.path(), model));
    ASSERT_TRUE(store.CreateDefaultProfiles({L"Profile 1", L"Profile 2"}));
    for (int i = 0; i < 20; ++i) {
        ASSERT_GT(store.AddMacro(L"old " + std::to_wstring(i)), 0);
    }
    ASSERT_TRUE(Exists("-wal"));

    // A worker that writes and reads without a pause, counting what fails.
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> done{0};
    std::thread worker([&] {
        while (!stop.load()) {
            std::vector<MacroRecord> macros;
            std::vector<ProfileRecord> profiles;
            if (store.AddMacro(L"worker") <= 0 || store.ListMacros(macros) < 0 ||
                store.ListProfiles(profiles) < 0) {
                failures.fetch_add(1);
            }
            done.fetch_add(1);
        }
    });
    for (int reset = 0; reset < 5; ++reset) {
        const int before = done.load();
        while (done.load() < before + 20) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(ResetCurrentStore(store)) << reset;
    }
    const int before = done.load();
    while (done.load() < before + 20) {
        std::this_thread::yield();
    }
    stop = true;
    worker.join();
    EXPECT_EQ(failures.load(), 0);

    // Fresh: no profile, none of the old macros, only the worker's since the last reset.
    std::vector<ProfileRecord> profiles;
    EXPECT_EQ(store.ListProfiles(profiles), 0);
    std::vector<MacroRecord> macros;
    ASSERT_GE(store.ListMacros(macros), 1);
    for (const MacroRecord& macro : macros) {
        EXPECT_EQ(macro.name, L"worker");
    }
    // Working: the first use creates its profiles again.
    EXPECT_TRUE(store.CreateDefaultProfiles({L"Profile 1"}));
    EXPECT_EQ(store.ListProfiles(profiles), 1);

    // Closed, nothing but the file is left beside it.
    ASSERT_TRUE(store.Close());
    EXPECT_TRUE(std::filesystem::exists(File()));
    EXPECT_FALSE(Exists("-wal"));
    EXPECT_FALSE(Exists("-shm"));
}

TEST_F(StoreResetTest, NoChosenFileIsNoReset) {
    EXPECT_FALSE(ResetCurrentStore(store));
    EXPECT_FALSE(ResetStore(store, {}, model));
}

// Restoring while the device worker runs one job after another: each job writes a row and reads it
// back in two statements with a pause between them, as jobs pause between their reports. The worker
// is held for the reset, so no job writes to the old file and reads from the new one; the pages are
// shown the fresh store, and repeating macros are ended first.
TEST_F(StoreResetTest, ARestoreWhileTheWorkerRunsNeverSplitsAJob) {
    ASSERT_TRUE(store.OpenStore(dir.path(), model));
    ASSERT_TRUE(store.CreateDefaultProfiles({L"Profile 1", L"Profile 2"}));
    test::LinkRig rig;
    rig.Connect(test::Cable201());
    std::atomic<int> jobs{0};
    std::atomic<int> split{0};
    std::atomic<bool> stop{false};
    rig.link.SetJobHandler(kJobRefreshPages, [&](const JobContext&) {
        const int id = store.AddMacro(L"job");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<MacroRecord> macros;
        store.ListMacros(macros);
        const bool found = std::any_of(macros.begin(), macros.end(),
                                       [id](const MacroRecord& macro) { return macro.macro_id == id; });
        if (id <= 0 || !found) {
            split.fetch_add(1);
        }
        jobs.fetch_add(1);
        if (!stop.load()) {
            rig.link.PostJob(kJobRefreshPages); // the next job at once
        }
    });
    DeviceWorker worker(rig.link);
    worker.Start();
    rig.link.PostJob(kJobRefreshPages);

    int macrosStopped = 0;
    for (int restore = 0; restore < 20; ++restore) {
        SCOPED_TRACE(restore);
        const int before = jobs.load();
        while (jobs.load() < before + 3) {
            std::this_thread::yield();
        }
        // At another moment of the worker's pass each time.
        std::this_thread::sleep_for(std::chrono::milliseconds(restore % 13 * 2));
        int shownProfiles = -1;
        EXPECT_TRUE(ResetRunningStore(
            store, &rig.link, [&] { ++macrosStopped; },
            [&] {
                std::vector<ProfileRecord> profiles;
                shownProfiles = store.ListProfiles(profiles);
            }));
        EXPECT_EQ(shownProfiles, 0) << "the pages were shown the old store";
    }
    stop = true;
    worker.Stop();
    EXPECT_EQ(split.load(), 0) << "a job saw both stores";
    EXPECT_EQ(macrosStopped, 20);

    ASSERT_TRUE(store.Close());
    EXPECT_FALSE(Exists("-wal"));
    EXPECT_FALSE(Exists("-shm"));
}

} // namespace
} // namespace kw
