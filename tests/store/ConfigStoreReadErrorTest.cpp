// A store file with a damaged page: reads of the damaged table fail as failures, never as "no
// rows", and a key download or the key colours from it send the keyboard nothing.

#include "app/device/protocol/InMemoryKeyColourView.h"
#include "app/device/protocol/KeyDownload.h"
#include "app/device/protocol/StoreDownloadSource.h"
#include "app/lighting/LightRows.h"
#include "app/lighting/LightingJobs.h"
#include "tests/device/protocol/CommandRig.h"
#include "tests/store/StoreTestHelpers.h"

#include <fstream>

namespace kw::test {
namespace {

enum class Damage { RootPage, LeafPage };

constexpr int kKeys = 300;

// Overwrites one page of `table` with bytes no page of a table holds: its root page, or the last
// of its leaf pages (the table must be large enough to have more than one page). Nothing may
// have the file open.
void DamagePage(const std::filesystem::path& file, const std::string& table, Damage damage) {
    int root = 0;
    int pageSize = 0;
    {
        SQLiteDB db;
        ASSERT_TRUE(db.Open(file.c_str(), "", SQLiteDB::kOpenExisting));
        root =
            std::stoi(QueryRows(db, "SELECT rootpage FROM sqlite_schema WHERE name = '" + table + "'").at(0));
        pageSize = std::stoi(QueryRows(db, "PRAGMA page_size").at(0));
    }
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal")) << "the log was not written back";
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    int page = root;
    if (damage == Damage::LeafPage) {
        // An interior table page (type 5) keeps its right-most child's number at bytes 8 to 11.
        std::array<unsigned char, 12> header{};
        bytes.seekg(static_cast<std::streamoff>(root - 1) * pageSize);
        bytes.read(reinterpret_cast<char*>(header.data()), header.size());
        ASSERT_EQ(header[0], 5) << "the table fits in one page";
        page = header[8] << 24 | header[9] << 16 | header[10] << 8 | header[11];
    }
    const std::string garbage(static_cast<size_t>(pageSize), '\xFF');
    bytes.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
    bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(bytes.flush().good());
}

class DamagedStoreTest : public ::testing::TestWithParam<Damage> {
protected:
    // A store whose active profile assigns kKeys keys (a macro among them), with the key table
    // then damaged.
    void SetUp() override {
        {
            ConfigStore store;
            ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
            profile = store.AddProfile(Profile(L"P"));
            ASSERT_TRUE(store.SetActiveProfile(profile));
            const int macro = store.AddMacro(L"M");
            ASSERT_TRUE(store.AddMacroItems({MacroItem{0, macro, 2, 0, 65, 10, L"A"}}));
            for (int code = 1; code <= kKeys; ++code) {
                KeyFunction key;
                key.profile = profile;
                key.key_code = code;
                key.macro_type = code == 1 ? 3 : 2;
                key.macro_value = code == 1 ? macro : 4 + code % 20;
                key.macro_desc = std::wstring(100, L'k');
                ASSERT_NE(store.SetKeyFunction(key), 0);
            }
        }
        DamagePage(ConfigStore::StorePath(dir.path(), L"K1"), "t_key_macro_data", GetParam());
        ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
    }

    TempDir dir;
    ConfigStore store;
    int profile = 0;
};

TEST_P(DamagedStoreTest, KeyReadsFailAndOtherTablesStayReadable) {
    std::vector<KeyFunction> keys(3);
    EXPECT_EQ(store.ListKeyFunctions(profile, 0, keys), -1);
    EXPECT_TRUE(keys.empty()) << "rows read before the damaged page are no answer";
    KeyFunction last;
    last.macro_desc = L"untouched";
    // The last key's row lies on the last leaf page, behind the damage in either case.
    EXPECT_EQ(store.GetKeyFunction(profile, 0, kKeys, last), RowRead::Failed);
    EXPECT_EQ(last.macro_desc, L"untouched");
    std::vector<ProfileRecord> profiles;
    EXPECT_EQ(store.ListProfiles(profiles), 1);
    EXPECT_EQ(store.GetActiveProfile(), profile);
}

TEST_P(DamagedStoreTest, DownloadSendsNothing) {
    for (const ModeEntry& keyboard : {Cable101(), Cable201()}) {
        SCOPED_TRACE("device type " + std::to_string(keyboard.device_type));
        CommandRig rig(keyboard);
        StoreDownloadSource source(store, profile, 0, [](int vk) { return vk - 61; });
        const std::map<int, int> matrixIndex{{1, 0}, {2, 1}, {3, 2}};
        EXPECT_FALSE(KeyDownload(rig.manager, *rig.clock).Run(keyboard.device_type, source, matrixIndex));
        EXPECT_TRUE(rig.keyboard->Reports().empty()) << rig.keyboard->Reports().size() << " reports sent";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, DamagedStoreTest, ::testing::Values(Damage::RootPage, Damage::LeafPage),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return info.param == Damage::RootPage ? "RootPage" : "LeafPage";
                         });

TEST(DamagedStore, KeyColoursAreNeitherSentNorReplaced) {
    TempDir dir;
    const DeviceDefinition layout = SevenModeLayout();
    {
        ConfigStore store;
        ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
        std::vector<KeyLightRecord> rows;
        ASSERT_TRUE(StoreKeyColours(store, 1, 128, layout.keys, {{5, 0x00FF00}}, rows));
    }
    DamagePage(ConfigStore::StorePath(dir.path(), L"K1"), "t_key_light_data", Damage::RootPage);
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));

    CommandRig rig(Cable101());
    LightingState state;
    InMemoryKeyColourView view(layout.keys);
    std::atomic<bool> begun{false};
    LightingJobs jobs(rig.manager, *rig.clock, store, state, layout, view, begun);
    EXPECT_FALSE(jobs.SendKeyColours(101));
    EXPECT_TRUE(rig.keyboard->Reports().empty()) << "unreadable colours went out as no colours";
    std::vector<KeyLightRecord> rows;
    EXPECT_FALSE(StoreKeyColours(store, 1, 128, layout.keys, {{6, 0x0000FF}}, rows));
}

} // namespace
} // namespace kw::test
