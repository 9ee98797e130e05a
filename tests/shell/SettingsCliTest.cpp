// keywright-cli settings: what it writes is what the program and the next call read.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Each test gets its own fixture, so its temporary folder starts empty and every run inside one
// test shares the settings the previous run left behind.
class SettingsCliTest : public ::testing::Test {
protected:
    // The environment puts the config and data folders inside the temporary folder. LANG is
    // English with LC_ALL and LC_MESSAGES emptied, so the locale comes from LANG alone. stderr is
    // dropped, so `output` holds only what the tool prints. `words` is pasted in unquoted, so the
    // shell splits it into separate arguments.
    int Run(const std::string& words, std::string& output) {
        output.clear();
        return test::RunCommand("XDG_CONFIG_HOME='" + (dir / "config").string() + "' XDG_DATA_HOME='" +
                                    (dir / "data").string() + "' LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= '" +
                                    KW_CLI_BINARY + "' --product-dir '" + test::ProductSourceDir().string() +
                                    "' " + words + " 2>/dev/null",
                                output);
    }
    // Returns the last file the iteration meets in the autostart folder, or an empty path when the
    // folder is empty. This overload of directory_iterator throws if the folder is missing.
    std::filesystem::path Entry() const {
        std::filesystem::path found;
        for (const auto& file : std::filesystem::directory_iterator(dir / "config" / "autostart")) {
            found = file.path();
        }
        return found;
    }

    test::TempDir dir;
};

TEST_F(SettingsCliTest, ChangesRoundTrip) {
    std::string out;
    // A first start's language comes from the locale.
    ASSERT_EQ(Run("settings --json", out), 0);
    // 1033 is what the English locale set in Run gives.
    EXPECT_NE(out.find("\"language\":1033,\"autostart\":false"), std::string::npos) << out;

    struct Case {
        std::string words;
        std::string json;
        bool entry;
    };
    // The rows run in order, and each one expects the state the previous row left. The second row
    // passes no words, so it reads the stored values back unchanged. The fourth row shows that
    // settings may come in any order.
    const Case cases[] = {
        {"settings --json language 2052 autostart on", "\"language\":2052,\"autostart\":true", true},
        {"settings --json", "\"language\":2052,\"autostart\":true", true},
        {"settings --json autostart off", "\"language\":2052,\"autostart\":false", false},
        {"settings --json autostart off language 1033", "\"language\":1033,\"autostart\":false", false},
        {"settings --json autostart on", "\"language\":1033,\"autostart\":true", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        ASSERT_EQ(Run(c.words, out), 0);
        EXPECT_NE(out.find(c.json), std::string::npos) << out;
        // The folder stays after the entry is removed, so only its contents tell whether autostart
        // is on.
        EXPECT_EQ(std::filesystem::exists(dir / "config" / "autostart"), true);
        // The error_code overload of is_empty reports a failure through `ec` instead of throwing.
        std::error_code ec;
        EXPECT_EQ(!std::filesystem::is_empty(dir / "config" / "autostart", ec), c.entry);
    }
    // The entry starts the program installed beside the tool.
    const std::string text = test::ReadFile(Entry());
    // The expected program is the file named keywright in the CLI binary's own folder.
    const std::string program = (std::filesystem::path(KW_CLI_BINARY).parent_path() / "keywright").string();
    EXPECT_NE(text.find("Exec=\"" + program + "\"\n"), std::string::npos) << text;
    // The plain form says the same.
    ASSERT_EQ(Run("settings", out), 0);
    // The last row left 1033 and autostart on, which the plain form prints in aligned columns.
    EXPECT_NE(out.find("language   1033 (English)"), std::string::npos) << out;
    EXPECT_NE(out.find("autostart  on"), std::string::npos) << out;
}

TEST_F(SettingsCliTest, MalformedWordsChangeNothing) {
    // The words cover a missing value, an unsupported language number, a non-number, an unknown
    // on/off word, an unknown setting, a repeated setting, and a valid pair followed by a setting
    // with no value.
    const char* cases[] = {"settings language",
                           "settings language 1031",
                           "settings language abc",
                           "settings autostart yes",
                           "settings colour red",
                           "settings language 2052 language 1033",
                           "settings language 2052 autostart"};
    std::string out;
    for (const char* words : cases) {
        SCOPED_TRACE(words);
        // Each malformed call must end with status 2, not 0.
        EXPECT_EQ(Run(words, out), 2);
    }
    // The stored values are still the first-start defaults, so even the valid pair before an error
    // in the last case was not applied.
    ASSERT_EQ(Run("settings --json", out), 0);
    EXPECT_NE(out.find("\"language\":1033,\"autostart\":false"), std::string::npos) << out;
}

} // namespace
} // namespace kw
