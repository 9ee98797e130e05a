#include "app/shell/StartUp.h"

#include "app/shell/Paths.h"
#include "app/store/XmlDocument.h"
#include "tests/shell/ShellFixture.h"

namespace kw {
namespace {

using test::ReadFile;
using test::ScopedEnv;
using test::WriteFile;

class StartUpTest : public test::ShellFixture {
protected:
    void WriteConfig(const std::string& name) {
        WriteFile(dir / "product" / "config.xml",
                  "<config><device.info/><software name=\"" + name + "\" version=\"1\"/></config>");
    }
    ~StartUpTest() override { XmlDocument::SetLegacyEncoding("CP1252"); }
};

TEST_F(StartUpTest, FirstStartSettlesNameLanguageAndFolders) {
    WriteConfig("Acme Keys");
    ScopedEnv lang("LANG", std::string("fr_FR.UTF-8"));
    StartUp startUp;
    const StartUpState state = startUp.Run();
    EXPECT_FALSE(state.alreadyRunning);
    EXPECT_EQ(state.deviceName, L"Acme Keys");
    EXPECT_EQ(vellum::Manager::GetDeviceName(), L"Acme Keys");
    EXPECT_EQ(state.languageId, 2052) << "neither English nor Chinese: Chinese";
    EXPECT_FALSE(state.languageStored);
    EXPECT_EQ(LanguageId(), 2052);
    EXPECT_EQ(XmlDocument::GetLegacyEncoding(), "GBK");
    EXPECT_EQ(ReadFile(dir / "config" / "Acme Keys" / "settings.ini"), "[settings]\nLCID=2052\n");
    EXPECT_TRUE(state.dataFolderReady);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "Acme Keys Files" / "db"));
}

TEST_F(StartUpTest, StoredLanguageWinsOverTheUsersLanguage) {
    WriteConfig("Acme");
    WriteFile(dir / "config" / "Acme" / "settings.ini", "[settings]\nLCID=1033\n");
    ScopedEnv lang("LANG", std::string("zh_CN.UTF-8"));
    StartUp startUp;
    const StartUpState state = startUp.Run();
    EXPECT_EQ(state.languageId, 1033);
    EXPECT_TRUE(state.languageStored);
}

// Without a config.xml that names the product nothing is made under any name: the program is to
// say which file stands in the way and stop.
TEST_F(StartUpTest, ProductFilesThatCannotBeUsedStopTheStart) {
    struct Case {
        const char* what;
        std::optional<std::string> config; // nullopt: no file
        const char* reason;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "file not found"},
        {"empty", "", "not well-formed XML"},
        {"broken", "<config><software name=\"A\"></config>", "not well-formed XML"},
        {"another root", "<settings><software name=\"A\"/></settings>", "no <config> element"},
        {"no name", "<config><software version=\"1\"/></config>", "names no product"},
        {"empty name", "<config><software name=\"\"/></config>", "names no product"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "product" / "config.xml");
        if (c.config) {
            WriteFile(dir / "product" / "config.xml", *c.config);
        }
        vellum::Manager::SetDeviceName(vellum::Manager::kDefaultDeviceName);
        StartUp startUp;
        const StartUpState state = startUp.Run();
        EXPECT_NE(state.productProblem.find((dir / "product" / "config.xml").string()), std::string::npos)
            << c.what << ": " << state.productProblem;
        EXPECT_NE(state.productProblem.find(c.reason), std::string::npos)
            << c.what << ": " << state.productProblem;
        EXPECT_FALSE(state.alreadyRunning) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "data")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "config")) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir / "run")) << c.what << ": no lock";
    }
    // A folder in the file's place.
    std::filesystem::remove(dir / "product" / "config.xml");
    std::filesystem::create_directory(dir / "product" / "config.xml");
    StartUp startUp;
    EXPECT_NE(startUp.Run().productProblem.find("not a regular file"), std::string::npos);
}

// A product whose folder, name and files are named outside ASCII starts like any other, whatever
// the locale (the test process keeps the "C" locale of the C++ library).
TEST_F(StartUpTest, NamesOutsideAsciiStartWithoutALocale) {
    const std::string folder = "\xE9\x94\xAE\xE7\x9B\x98\xE4\xBA\xA7\xE5\x93\x81"; // 键盘产品
    const std::string name = "\xE9\x94\xAE\xE7\x9B\x98 Keywright\xE2\x84\xA2";     // 键盘 Keywright™
    WriteFile(dir / folder / "config.xml",
              "<config><software name=\"" + name + "\" version=\"1\"/></config>");
    ScopedEnv product("KEYWRIGHT_PRODUCT_DIR", (dir / folder).string());
    ScopedEnv lang("LANG", std::nullopt);
    StartUp startUp;
    const StartUpState state = startUp.Run();
    EXPECT_EQ(state.productProblem, "");
    EXPECT_EQ(state.lockProblem, "");
    EXPECT_EQ(state.deviceName, L"\u952E\u76D8 Keywright\u2122");
    EXPECT_EQ(state.programFolder, dir / folder);
    EXPECT_TRUE(state.dataFolderReady);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / (name + " Files") / "db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "config" / name / "settings.ini"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "run" / (name + ".lock")));
    StartUp second;
    EXPECT_TRUE(second.Run().alreadyRunning);
}

// A lock that cannot be taken for another reason than a running copy is reported; the start goes on.
TEST_F(StartUpTest, ALockThatCannotBeTakenIsReportedAndTheStartGoesOn) {
    WriteConfig("Acme");
    std::filesystem::create_directories(dir / "run" / "Acme.lock");
    StartUp startUp;
    const StartUpState state = startUp.Run();
    EXPECT_FALSE(state.alreadyRunning);
    EXPECT_NE(state.lockProblem.find((dir / "run" / "Acme.lock").string()), std::string::npos)
        << state.lockProblem;
    EXPECT_NE(state.lockProblem.find("Is a directory"), std::string::npos) << state.lockProblem;
    EXPECT_TRUE(state.dataFolderReady);
    EXPECT_EQ(state.languageId, 1033);
}

// Something standing at the old fixed temporary name of the settings must not keep the language
// from being stored, making every start a first start.
TEST_F(StartUpTest, TheLanguageIsStoredWhateverStandsBesideTheSettings) {
    WriteConfig("Acme");
    std::filesystem::create_directories(dir / "config" / "Acme" / "settings.ini.tmp");
    {
        StartUp first;
        EXPECT_FALSE(first.Run().languageStored);
    }
    StartUp next;
    EXPECT_TRUE(next.Run().languageStored);
}

TEST_F(StartUpTest, SecondStartFindsTheFirstAndAsksItForward) {
    WriteConfig("Acme");
    StartUp first;
    ASSERT_FALSE(first.Run().alreadyRunning);

    std::wstring askedFor;
    StartUp second([&](const std::wstring& name) {
        askedFor = name;
        return true;
    });
    const StartUpState state = second.Run();
    EXPECT_TRUE(state.alreadyRunning);
    EXPECT_TRUE(state.broughtForward);
    EXPECT_EQ(askedFor, L"Acme");

    // Another product runs beside it.
    WriteConfig("Other");
    StartUp other;
    EXPECT_FALSE(other.Run().alreadyRunning);
}

TEST_F(StartUpTest, LockIsReleasedWhenTheHolderEnds) {
    WriteConfig("Acme");
    {
        StartUp first;
        ASSERT_FALSE(first.Run().alreadyRunning);
    }
    StartUp next;
    EXPECT_FALSE(next.Run().alreadyRunning);
}

// Runs the program with `redirect` applied to its output; the exit code, or -1 when it did not exit.
int RunKeywright(const std::string& redirect, std::string& output) {
    const std::string command = std::string(KW_KEYWRIGHT_BINARY) + " " + redirect;
    return test::RunCommand(command, output);
}

// The program itself: a second process exits with 0 while the first holds the lock.
TEST_F(StartUpTest, SecondProcessExitsWithZero) {
    WriteConfig("Acme");
    StartUp holder;
    ASSERT_FALSE(holder.Run().alreadyRunning);
    std::string output;
    EXPECT_EQ(RunKeywright("2>&1", output), 0);
    EXPECT_NE(output.find("already running"), std::string::npos) << output;
}

// ... and without its product files it names the missing one on stderr and exits with 1.
TEST_F(StartUpTest, ProcessWithoutProductFilesExitsWithOne) {
    std::string errors;
    EXPECT_EQ(RunKeywright("2>&1 >/dev/null", errors), 1);
    EXPECT_NE(errors.find("keywright: product file " + (dir / "product" / "config.xml").string() +
                          ": file not found"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

} // namespace
} // namespace kw
