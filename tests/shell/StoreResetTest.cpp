// Restoring the store while another thread works on it: every operation of that thread runs whole
// on the old file or on the new one, and what is left is a fresh, working store whose old logs are
// gone.

#include "app/shell/settings/StoreReset.h"
#include "app/store/ConfigStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
} // namespace kw
