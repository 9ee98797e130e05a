// A writer process killed at random moments never leaves a damaged file or half a macro.

#include "app/lighting/LightRows.h"
#include "tests/store/FaultVfs.h"
#include "tests/store/StoreTestHelpers.h"

#include "base/TextConvert.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kw::test {
namespace {

// The child writer and the checking parent open the same folder under this model name, so they
// share one store file.
constexpr const wchar_t* kModel = L"K1";

// The child: adds macros with thousands of events each, in bulk, until it is killed. Each macro's
// name says how many events it gets.
[[noreturn]] void WriteMacrosUntilKilled(const std::filesystem::path& dataFolder, unsigned seed) {
    // The child leaves with `_exit`, which skips atexit handlers and static destructors inherited
    // from the parent; codes 4, 5 and 6 tell the parent which step failed.
    ConfigStore store;
    if (!store.OpenStore(dataFolder, kModel)) {
        _exit(4);
    }
    std::mt19937 random(seed);
    for (;;) {
        // Count lies in 1000..4999, e.g. 2731 gives the name "n=2731", which the parent later
        // parses back.
        const int count = 1000 + static_cast<int>(random() % 4000);
        const int macro = store.AddMacro(L"n=" + std::to_wstring(count));
        if (macro == 0) {
            _exit(5);
        }
        // All of a macro's events go into a single AddMacroItems call, so a kill inside it checks
        // that the bulk write lands whole or not at all.
        std::vector<MacroItem> items(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            MacroItem& item = items[static_cast<size_t>(i)];
            item.macro_id = macro;
            item.type = 2 + i % 2;
            item.record_index = i;
            item.value = 65 + i % 26;
            item.delay_time = i;
            item.desc = L"key " + std::to_wstring(i);
        }
        if (!store.AddMacroItems(items)) {
            _exit(6);
        }
    }
}

TEST(ConfigStoreCrash, KilledBulkWriterLeavesASoundFileAndWholeMacros) {
    constexpr int kKills = 60;
    TempDir dir;
    // A fixed seed repeats the same delays and child seeds on every run.
    std::mt19937 random(20261211);
    int wholeMacros = 0;
    int emptyMacros = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const unsigned seed = static_cast<unsigned>(random());
        // Now and then the writer gets long enough to finish some macros even on a slow machine.
        const auto delay = std::chrono::milliseconds(round % 10 == 9 ? 400 : 5 + random() % 150);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        // The child never returns from this call, so it never reaches the parent's code below.
        if (child == 0) {
            WriteMacrosUntilKilled(dir.path(), seed);
        }
        std::this_thread::sleep_for(delay);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A writer that exited by itself (status 4, 5 or 6) fails the round instead of counting as
        // a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        ConfigStore store;
        // The same folder is reopened every round, so macros pile up across all kills.
        ASSERT_TRUE(store.OpenStore(dir.path(), kModel));
        {
            std::lock_guard lock(store.StoreLock());
            ASSERT_EQ(QueryRows(store, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        }
        std::vector<MacroRecord> macros;
        std::vector<MacroItem> items;
        store.ListMacros(macros);
        for (const MacroRecord& macro : macros) {
            // "n=2731" loses its first two characters to "2731", giving 2731.
            const int expected = std::stoi(kw::ToUtf8(macro.name.substr(2)));
            const int count = store.ListMacroItems(macro.macro_id, items);
            // Zero is accepted because AddMacro and AddMacroItems are separate calls; a kill
            // between them leaves a macro with no events.
            ASSERT_TRUE(count == 0 || count == expected)
                << "macro " << macro.macro_id << " has " << count << " of its " << expected << " events";
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(items[static_cast<size_t>(i)].record_index, i);
            }
        }
        // The store holds every round's macros, so the last round's listing covers all of them and
        // is tallied only once.
        if (round == kKills - 1) {
            for (const MacroRecord& macro : macros) {
                (store.CountMacroEvents(macro.macro_id) == 0 ? emptyMacros : wholeMacros) += 1;
            }
        }
    }
    std::printf("after %d kills: %d macros with all their events, %d left empty by a kill\n", kKills,
                wholeMacros, emptyMacros);
    // The writer got work done between kills, and kills did land inside bulk writes.
    EXPECT_GT(wholeMacros, 0);
    EXPECT_GT(emptyMacros, 0);
}

// A user action: what the store holds before it, and the action itself (true when it reported
// success).
struct UserAction {
    // Label shown in traces and in the printed summary.
    const char* name;
    // Runs on a fresh store to build the state the action starts from.
    std::function<void(ConfigStore&)> setUp;
    std::function<bool(ConfigStore&)> run;
};

const DeviceDefinition kLayout = SevenModeLayout();

std::map<int, int> AllKeys(int colour) {
    std::map<int, int> painted;
    for (const KeyItem& key : kLayout.keys) {
        painted[key.code] = colour;
    }
    return painted;
}

// Repaints keys 5 and 6 over a layout that setUp lit entirely in 0x111111.
bool PaintTwoKeys(ConfigStore& store) {
    std::vector<KeyLightRecord> rows;
    return StoreKeyColours(store, 1, 128, kLayout.keys, {{5, 0x00FF00}, {6, 0}}, rows);
}

// Succeeds only when StoreLightMode reports Stored; the edit also sets brightness 9, so the stored
// row differs from the mode's plain values.
bool SetMode(ConfigStore& store, int mode) {
    LightRecord row;
    return StoreLightMode(
               store, 1, kLayout, 201, mode, [](LightRecord& edit) { edit.brightness = 9; }, row) ==
           ModeChange::Stored;
}

// The "first" actions start from an empty store, the others from rows setUp wrote, so both
// creating and changing rows are covered.
const UserAction kUserActions[] = {
    {"light keys",
     [](ConfigStore& store) {
         std::vector<KeyLightRecord> rows;
         ASSERT_TRUE(StoreKeyColours(store, 1, 128, kLayout.keys, AllKeys(0x111111), rows));
     },
     PaintTwoKeys},
    {"first light set", [](ConfigStore&) {}, [](ConfigStore& store) { return SetMode(store, 4); }},
    {"light set", [](ConfigStore& store) { ASSERT_TRUE(CreateLightRows(store, 1, kLayout, 201)); },
     [](ConfigStore& store) { return SetMode(store, 6); }},
    {"first profiles", [](ConfigStore&) {},
     [](ConfigStore& store) {
         return store.CreateDefaultProfiles({L"Profile 1", L"Profile 2", L"Profile 3"});
     }},
};

// A fresh data folder whose store holds what the action starts from; its state.
std::string SetUpStore(const std::filesystem::path& folder, const UserAction& action) {
    ConfigStore store;
    EXPECT_TRUE(store.OpenStore(folder, kModel));
    action.setUp(store);
    return StoreState(store);
}

// A new ConfigStore reads the state back from the file, not from the writer's memory.
std::string StateOnDisk(const std::filesystem::path& folder) {
    ConfigStore store;
    EXPECT_TRUE(store.OpenStore(folder, kModel));
    return StoreState(store);
}

// What the store holds after the action ran undisturbed.
std::string StateAfter(const UserAction& action) {
    TempDir dir;
    SetUpStore(dir.path(), action);
    {
        ConfigStore store;
        EXPECT_TRUE(store.OpenStore(dir.path(), kModel));
        EXPECT_TRUE(action.run(store));
    }
    return StateOnDisk(dir.path());
}

TEST(ConfigStoreCrash, UserActionKilledAtEachWriteIsWholeOrAbsent) {
    FaultVfs vfs;
    for (const UserAction& action : kUserActions) {
        SCOPED_TRACE(action.name);
        const std::string after = StateAfter(action);
        bool finished = false;
        int kills = 0;
        // Each round kills at a later write; once the action runs past its last write without
        // reaching write `nth`, the child exits normally and the loop ends, so `kills` equals the
        // action's number of writes.
        for (int nth = 1; nth < 200 && !finished; ++nth) {
            SCOPED_TRACE("killed at write " + std::to_string(nth));
            TempDir dir;
            const std::string before = SetUpStore(dir.path(), action);
            ASSERT_NE(before, after) << "the action changes nothing";
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                ConfigStore store;
                if (!store.OpenStore(dir.path(), kModel)) {
                    _exit(4);
                }
                // Armed after OpenStore, so only the action's own writes are counted towards
                // `nth`.
                vfs.Arm(FaultVfs::Fault::Kill, nth);
                _exit(action.run(store) ? 0 : 5);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // A normal exit means the armed write was never reached and the action ran whole.
            finished = WIFEXITED(status);
            kills += finished ? 0 : 1;
            ASSERT_TRUE(finished ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGKILL)
                << "the action failed by itself, exit status " << (finished ? WEXITSTATUS(status) : -1);
            const std::string state = StateOnDisk(dir.path());
            // Any state other than the one before or after the action means a kill left part of it
            // on disk.
            ASSERT_TRUE(state == before || state == after) << "the store holds part of the action:\n"
                                                           << state;
            if (finished) {
                EXPECT_EQ(state, after);
            }
        }
        EXPECT_TRUE(finished) << "the action never ended without a kill";
        std::printf("%s: killed at each of its %d writes\n", action.name, kills);
    }
}

TEST(ConfigStoreCrash, UserActionOnAFullDiskFailsWholeOrSucceedsWhole) {
    FaultVfs vfs;
    for (const UserAction& action : kUserActions) {
        SCOPED_TRACE(action.name);
        const std::string after = StateAfter(action);
        bool succeeded = false;
        // The loop stops at the first `nth` past the action's last write, where it succeeds
        // unhindered.
        for (int nth = 1; nth < 200 && !succeeded; ++nth) {
            SCOPED_TRACE("disk full from write " + std::to_string(nth));
            TempDir dir;
            const std::string before = SetUpStore(dir.path(), action);
            {
                ConfigStore store;
                ASSERT_TRUE(store.OpenStore(dir.path(), kModel));
                vfs.Arm(FaultVfs::Fault::DiskFull, nth);
                // Runs in this process without a fork: a full disk makes a write fail rather than
                // killing the writer.
                succeeded = action.run(store);
                // Disarmed before the store closes at the end of the scope, so closing writes
                // normally.
                vfs.Disarm();
            }
            // A reported failure must leave exactly the earlier state; a reported success exactly
            // the undisturbed result.
            ASSERT_EQ(StateOnDisk(dir.path()), succeeded ? after : before)
                << "the action reported " << (succeeded ? "success" : "failure");
        }
        EXPECT_TRUE(succeeded) << "the action never succeeded";
    }
}

} // namespace
} // namespace kw::test
