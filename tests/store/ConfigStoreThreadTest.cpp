// Threads sharing the store: every operation is whole as seen from another thread.

#include "app/lighting/LightRows.h"
#include "tests/store/StoreTestHelpers.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kw::test {
namespace {

// Rounds of the writer thread in the first test. The final counts derive from it: 150 macros and
// 150 × 40 = 6000 event rows.
constexpr int kRounds = 150;
// Events per macro. The reader treats any other nonzero count as a half-written macro.
constexpr int kItemsPerMacro = 40;

// Builds kItemsPerMacro events for one macro, all of type 2, with indexes 0 to 39 in order.
std::vector<MacroItem> Items(int macro) {
    std::vector<MacroItem> items(kItemsPerMacro);
    for (int i = 0; i < kItemsPerMacro; ++i) {
        items[static_cast<size_t>(i)].macro_id = macro;
        items[static_cast<size_t>(i)].type = 2;
        items[static_cast<size_t>(i)].record_index = i;
    }
    return items;
}

TEST_F(StoreTest, WriterAndReaderThreadsSeeWholeOperations) {
    // Two profiles, so the writer can switch the active one back and forth.
    const int profiles[] = {store.AddProfile(Profile(L"a")), store.AddProfile(Profile(L"b"))};
    std::atomic<int> failures{0};
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            KeyFunction key;
            key.profile = profiles[0];
            // Codes cycle through 4..67, so from round 64 on each set replaces a key already
            // stored; round 64 rewrites code 4.
            key.key_code = 4 + i % 64;
            key.macro_type = 2;
            key.macro_value = i + 1;
            // A zero result from SetKeyFunction counts as a failure.
            failures += store.SetKeyFunction(key) == 0;
            const int macro = store.AddMacro(L"m");
            // Adding the macro and adding its events are two calls, so a reader may see the macro
            // with no events between them; the reader below therefore accepts 0.
            failures += macro == 0 || !store.AddMacroItems(Items(macro));
            failures += !store.SetActiveProfile(profiles[i % 2]);
        }
    });
    std::thread reader([&] {
        std::vector<KeyFunction> keys;
        std::vector<MacroRecord> macros;
        std::vector<MacroItem> items;
        for (int i = 0; i < kRounds; ++i) {
            store.ListKeyFunctions(profiles[0], 0, keys);
            std::set<int> codes;
            for (const KeyFunction& key : keys) {
                // A key caught half-replaced would show its code twice, and the set reports the
                // second copy by returning false.
                failures += !codes.insert(key.key_code).second; // a replaced key seen twice
            }
            if (store.ListMacros(macros) > 0) {
                // Only the newest macro is checked, since it is the one the writer may still be
                // filling.
                const int count = store.ListMacroItems(macros.back().macro_id, items);
                failures += count != 0 && count != kItemsPerMacro;
            }
            const int active = store.GetActiveProfile();
            // Any value other than 0 or one of the two profiles means the setting was read torn.
            failures += active != 0 && active != profiles[0] && active != profiles[1];
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    std::vector<MacroRecord> macros;
    // One macro per round, and the count that follows shows that each one kept all 40 events.
    EXPECT_EQ(store.ListMacros(macros), kRounds);
    EXPECT_EQ(Value("SELECT count(*) FROM t_macrorecord"), std::to_string(kRounds * kItemsPerMacro));
}

// Closes and reopens the store forty times while a worker keeps writing; only integrity is judged.
TEST_F(StoreTest, ReopeningWhileOtherThreadsWorkIsSafe) {
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        std::vector<MacroItem> items;
        while (!stop) {
            // Results depend on whether the file is open at that moment; only safety is checked.
            if (const int macro = store.AddMacro(L"m"); macro != 0) {
                store.AddMacroItems(Items(macro));
                store.ListMacroItems(macro, items);
            }
        }
    });
    for (int i = 0; i < 40; ++i) {
        store.Close();
        std::this_thread::yield();
        // Not ASSERT: returning with the worker still running would abort the whole test program.
        if (!store.OpenStore(dir.path(), L"K1")) {
            ADD_FAILURE() << "reopening failed in round " << i;
            break;
        }
        std::this_thread::yield();
    }
    // The worker is stopped and joined before the checks, so it no longer touches the store while
    // the checks read it.
    stop = true;
    worker.join();
    // The file must still pass SQLite's integrity check after closes that landed in the middle of
    // writes.
    EXPECT_EQ(Rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    // Whatever the worker got in stayed whole.
    EXPECT_EQ(
        Value(
            "SELECT count(*) FROM (SELECT macro_id FROM t_macrorecord GROUP BY macro_id HAVING count(*) <> " +
            std::to_string(kItemsPerMacro) + ")"),
        "0");
}

// Writers per concurrency test, as processes or threads. Writer n uses mode 1 + n % 7, so twenty
// writers cover all seven modes; writer 8, for example, takes mode 2.
constexpr int kWriters = 20;

// One writer's first `light set` on a model whose lighting rows nobody has created yet.
bool FirstLightSet(ConfigStore& store, int writer) {
    LightRecord row;
    // Success means the call reported the mode as stored. Each writer puts its own number into
    // brightness.
    return StoreLightMode(
               store, 1, SevenModeLayout(), 201, 1 + writer % 7,
               [writer](LightRecord& edit) { edit.brightness = writer; }, row) == ModeChange::Stored;
}

// The store after the writers: one row per mode of the layout and one active row.
void ExpectOneRowPerModeAndOneActive(const std::filesystem::path& folder) {
    // Opens a fresh connection, so the checks see what reached the file.
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(folder, L"K1"));
    // The store's lock is held around the raw queries run on its connection.
    std::lock_guard lock(store.StoreLock());
    // If two writers had created rows at once, a profile and mode would show a count of 2.
    EXPECT_EQ(QueryRows(store, "SELECT mode, count(*) FROM t_light_data GROUP BY profile, mode"),
              (std::vector<std::string>{"1|1", "2|1", "3|1", "4|1", "5|1", "6|1", "7|1"}));
    EXPECT_EQ(QueryRows(store, "SELECT count(*) FROM t_light_data WHERE status = 1"),
              std::vector<std::string>{"1"});
}

// Starts kWriters processes at once on the store in `folder`, each running `write` with its own
// connection and its number; expects every one to succeed.
void RunWriterProcesses(const std::filesystem::path& folder,
                        const std::function<bool(ConfigStore&, int)>& write) {
    // The pipe is a start barrier. No one writes to it, so each child's read returns only once
    // every write end is closed.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // The child must drop its own copy of the write end, or its read would never see end
            // of file.
            close(start[1]);
            char go = 0;
            // Every writer waits until all are there and the parent closes the pipe.
            [[maybe_unused]] const ssize_t got = read(start[0], &go, 1);
            ConfigStore store;
            // _exit skips the exit handlers the child inherited. Exit code 4 marks a failed open
            // and 5 a failed write.
            _exit(!store.OpenStore(folder, L"K1") ? 4 : write(store, writer) ? 0 : 5);
        }
        children.push_back(child);
    }
    // Closing both ends after every fork releases all waiting children at once.
    close(start[0]);
    close(start[1]);
    for (const pid_t child : children) {
        int status = 0;
        // Any exit other than a normal 0 is reported; the status shows as -1 when the child did
        // not exit normally.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a writer failed, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
}

TEST(ConfigStoreConcurrency, ProcessesCreateTheLightRowsOnce) {
    // Runs once with the store file made beforehand and once with the writers racing to create it
    // as well.
    for (const bool fileExists : {true, false}) {
        SCOPED_TRACE(fileExists ? "the store file exists" : "the writers also create the file");
        TempDir dir;
        if (fileExists) {
            // The store opened here closes at the end of the block, leaving only the file.
            ConfigStore store;
            ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
        }
        RunWriterProcesses(dir.path(), FirstLightSet);
        ExpectOneRowPerModeAndOneActive(dir.path());
    }
}

TEST(ConfigStoreConcurrency, ProcessesCreateTheDefaultProfilesOnce) {
    TempDir dir;
    // Every process asks for the same three profiles. The state below shows exactly one set, with
    // the first profile active.
    RunWriterProcesses(dir.path(), [](ConfigStore& store, int) {
        return store.CreateDefaultProfiles({L"Profile 1", L"Profile 2", L"Profile 3"});
    });
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
    EXPECT_EQ(StoreState(store),
              "profile Profile 1|1\nprofile Profile 2|0\nprofile Profile 3|0\nsettings 11|11\n");
}

TEST(ConfigStoreConcurrency, ThreadsCreateTheLightRowsOnce) {
    // The twenty threads either share one connection or each open their own.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one store for all threads" : "a store per thread");
        TempDir dir;
        ConfigStore common;
        // Opened first in both cases, so the file exists before any thread runs.
        ASSERT_TRUE(common.OpenStore(dir.path(), L"K1"));
        std::atomic<int> failures{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int writer = 0; writer < kWriters; ++writer) {
            threads.emplace_back([&, writer] {
                // A store is allocated for every thread in both cases, but it is opened only when
                // not shared.
                auto own = std::make_unique<ConfigStore>();
                if (!shared && !own->OpenStore(dir.path(), L"K1")) {
                    ++failures;
                    return;
                }
                // Spins until the main thread sets go, so the writes start as close together as
                // possible.
                while (!go) {
                    std::this_thread::yield();
                }
                failures += !FirstLightSet(shared ? common : *own, writer);
            });
        }
        // Set only after every thread has been created.
        go = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(failures.load(), 0);
        ExpectOneRowPerModeAndOneActive(dir.path());
    }
}

} // namespace
} // namespace kw::test
