/*
 * Checks where the shell's path helpers put the product's files. Data, settings, autostart and
 * lock files are named after the device name and placed under the XDG folders that the fixture
 * sets. ProductFile joins a relative name under a base with forward slashes, CreateFolderTree
 * builds nested folders, and ProgramFolder finds the product files. The device name is changed
 * through vellum::Manager partway through a test, and the helpers called after that change use the
 * new name.
 */
#include "app/shell/Paths.h"

#include "tests/shell/ShellFixture.h"

namespace kw {
namespace {

using test::ScopedEnv;
using test::WriteFile;

class PathsTest : public test::ShellFixture {};

TEST_F(PathsTest, FoldersFollowTheProductNameAndXdg) {
    // With the fixture's name, the data folder is the name plus " Files" under the data home, so
    // "TestProduct" gives data/TestProduct Files.
    EXPECT_EQ(DataFolder(), dir / "data" / "TestProduct Files");
    EXPECT_EQ(SettingsFile(), Settings());
    EXPECT_EQ(AutostartFile(), dir / "config" / "autostart" / "TestProduct.desktop");
    EXPECT_EQ(InstanceLockFile(), dir / "run" / "TestProduct.lock");
    EXPECT_EQ(ProgramFolder(), dir / "product");
    EXPECT_EQ(SkinFolder(), dir / "product" / "skins" / "theme1");

    // A second product beside the first has folders of its own.
    vellum::Manager::SetDeviceName(L"Other/Brand");
    // A slash in the name would start a subfolder, so it becomes an underscore: "Other/Brand"
    // gives "Other_Brand Files", and settings go to config/Other_Brand.
    EXPECT_EQ(DataFolder(), dir / "data" / "Other_Brand Files");
    EXPECT_EQ(SettingsFile(), dir / "config" / "Other_Brand" / "settings.ini");
}

// File names are UTF-8 whatever the process locale: the tests run under the "C" locale, where the
// standard library's own conversion of wide text to a path throws.
TEST_F(PathsTest, NamesOutsideAsciiBecomeUtf8FileNames) {
    vellum::Manager::SetDeviceName(L"\u952E\u76D8 Keywright\u2122");
    // The same characters as the wide name above, written out as their UTF-8 bytes.
    const std::string name = "\xE9\x94\xAE\xE7\x9B\x98 Keywright\xE2\x84\xA2";
    EXPECT_EQ(DataFolder(), dir / "data" / (name + " Files"));
    EXPECT_EQ(SettingsFile(), dir / "config" / name / "settings.ini");
    EXPECT_EQ(AutostartFile(), dir / "config" / "autostart" / (name + ".desktop"));
    EXPECT_EQ(InstanceLockFile(), dir / "run" / (name + ".lock"));
    // ProductFile turns the backslash into a separator and writes the non-ASCII letter as two
    // UTF-8 bytes.
    EXPECT_EQ(ProductFile("/p", L"icon\\caf\u00E9.png"), std::filesystem::path("/p/icon/caf\xC3\xA9.png"));
}

TEST_F(PathsTest, ANamelessProductHasNoDataFolder) {
    // With an empty name there is nothing to name the data folder after, so DataFolder is empty.
    vellum::Manager::SetDeviceName(L"");
    EXPECT_TRUE(DataFolder().empty());
    // Without XDG_RUNTIME_DIR the lock file falls back into the data folder, which is empty here,
    // so the lock path is empty too.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_TRUE(InstanceLockFile().empty());
}

// Only absolute XDG values count: the relative data home and the unset config home both give way
// to the HOME defaults .local/share and .config. With no runtime folder, the lock file sits in the
// data folder.
TEST_F(PathsTest, RelativeOrMissingXdgValuesFallBackToHome) {
    ScopedEnv home("HOME", dir.path().string());
    ScopedEnv relative("XDG_DATA_HOME", std::string("relative/data"));
    ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(DataFolder(), dir / ".local/share" / "TestProduct Files");
    EXPECT_EQ(SettingsFile(), dir / ".config" / "TestProduct" / "settings.ini");
    EXPECT_EQ(InstanceLockFile(), DataFolder() / "TestProduct.lock");
}

TEST_F(PathsTest, ProductFileNamesUseSlashes) {
    struct Case {
        const wchar_t* name;
        const char* expected;
    };
    // A doubled separator of either kind collapses to one and a leading one is dropped, so
    // "\keyboard\\k.png" under /p gives /p/keyboard/k.png rather than a path from the root.
    const Case cases[] = {
        {L"icon\\tab_home.png", "icon/tab_home.png"},
        {L"icon//icon_pc.png", "icon/icon_pc.png"},
        {L"\\keyboard\\\\k.png", "keyboard/k.png"},
        {L"plain.png", "plain.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProductFile("/p", c.name), std::filesystem::path("/p") / c.expected);
    }
}

TEST_F(PathsTest, CreateFolderTreeMakesEveryParent) {
    const auto deep = dir / "a" / "b" / "c";
    EXPECT_TRUE(CreateFolderTree(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(CreateFolderTree(deep)) << "an existing folder is success";
    WriteFile(dir / "file", "x");
    // A regular file in the way makes the call fail, both when it is a parent and when it is the
    // target itself.
    EXPECT_FALSE(CreateFolderTree(dir / "file" / "sub"));
    EXPECT_FALSE(CreateFolderTree(dir / "file"));
}

TEST_F(PathsTest, ProgramFolderFallsBackToTheInstalledLayout) {
    // The test binary lives in <build>/bin and the build copies the product files to
    // <build>/share/keywright, the way an installation puts them in <prefix>/share/keywright.
    const auto exeFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // The installed-layout fallback is reached only when no config.xml sits beside the executable,
    // so the test stops if one does.
    ASSERT_FALSE(std::filesystem::exists(exeFolder / "config.xml")) << "product files beside the tests";
    const auto shared = exeFolder.parent_path() / "share" / "keywright";
    // Unset and empty overrides alike are ignored.
    const std::optional<std::string> overrides[] = {std::nullopt, std::string()};
    // Both an unset and an empty KEYWRIGHT_PRODUCT_DIR leave ProgramFolder at the executable's
    // folder/../share/keywright.
    for (const std::optional<std::string>& value : overrides) {
        ScopedEnv override("KEYWRIGHT_PRODUCT_DIR", value);
        EXPECT_EQ(ProgramFolder(), shared);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(shared / "config.xml"));
}

} // namespace
} // namespace kw
