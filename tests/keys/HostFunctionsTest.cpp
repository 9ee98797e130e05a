/*
 * Checks the address rule of HostFunctions, the running of stored host function rows through the
 * playback fixture, and how SpawnHostShell splits program starts from xdg-open calls. The fixture
 * tests call the functions on the test thread, then read what the shell, clipboard, window and
 * virtual device recorded.
 */
#include "app/device/hostroute/ProcessRunner.h"
#include "base/TextConvert.h"
#include "tests/keys/HostPlaybackFixture.h"
#include "tests/support/TestSupport.h"

namespace kw::test {
namespace {

using Strings = std::vector<std::string>;

TEST(AddressToOpen, SchemesStayAndOtherAddressesGetTheWwwRuleAndHttps) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"example.com", L"https://www.example.com"},
        {L"www.example.com", L"https://www.example.com"},
        {L"news.www.example.com", L"https://news.www.example.com"},
        {L"example.com/www.x", L"https://example.com/www.x"},
        {L"https://example.com/a?b=c", L"https://example.com/a?b=c"},
        {L"http://example.com", L"http://example.com"},
        {L"HTTPS://EXAMPLE.COM", L"HTTPS://EXAMPLE.COM"},
        {L"mailto:someone@example.com", L"mailto:someone@example.com"},
        {L"ftp://files.example.com", L"ftp://files.example.com"},
        {L"localhost:8080", L"https://www.localhost:8080"},
        {L"", L""},
    };
    for (const auto& [address, opened] : cases)
        EXPECT_EQ(HostFunctions::AddressToOpen(address), opened);
}

// Row 1 (kind 8) starts its path unchanged and row 2 (kind 9) opens its normalised address. Row 3
// has an empty address, row 4's kind runs nothing, and id 99 has no row. None of them sends a
// frame.
TEST_F(HostPlaybackTest, ProgramsAddressesAndMissingRows) {
    store.extras[1] = {1, L"", L"/opt/tools/run me", 8};
    store.extras[2] = {2, L"www.example.org/x", L"", 9};
    store.extras[3] = {3, L"", L"", 9}; // empty address: nothing
    store.extras[4] = {4, L"irrelevant", L"", 6};
    for (int id : {1, 2, 3, 4, 99})
        functions->RunHostFunction(id);
    EXPECT_EQ(shell.programs, (std::vector<std::wstring>{L"/opt/tools/run me"}));
    EXPECT_EQ(shell.addresses, (std::vector<std::wstring>{L"https://www.example.org/x"}));
    EXPECT_EQ(device->FrameCount(), 0u);
}

TEST_F(HostPlaybackTest, TypeTextPastesWithCtrlVAndPutsTheClipboardBack) {
    clipboard.SetText(L"what the user copied");
    clipboard.history.clear();
    store.extras[5] = {5, L"Grüße, 你好", L"", 10};
    functions->RunHostFunction(5);
    // Ctrl (224) goes down, V (25) joins it, V is released, then all keys are released; the gap
    // between the second and third frames shows V held for at least 100 ms, and afterwards the
    // user's text is put back.
    EXPECT_EQ(Frames(), (Strings{"kbd 224", "kbd 25 224", "kbd 224", "kbd"}));
    const auto records = device->Records();
    EXPECT_GE(records[2].time - records[1].time, std::chrono::milliseconds(100));
    EXPECT_EQ(clipboard.history, (std::vector<std::wstring>{L"Grüße, 你好", L"what the user copied"}));
    EXPECT_EQ(clipboard.text, L"what the user copied");
}

// With nothing on the clipboard beforehand, TypeText clears it afterwards instead of writing an
// empty text.
TEST_F(HostPlaybackTest, TypeTextLeavesAnEmptyClipboardEmpty) {
    functions->TypeText(L"hello");
    EXPECT_EQ(clipboard.history, (std::vector<std::wstring>{L"hello", L"<cleared>"}));
    EXPECT_FALSE(clipboard.hasText);
    // An empty text row types nothing at all.
    store.extras[6] = {6, L"", L"", 10};
    device->ClearFrames();
    functions->RunHostFunction(6);
    EXPECT_EQ(device->FrameCount(), 0u);
}

TEST_F(HostPlaybackTest, SwitchProfileMakesTheNewProfilesKeysWatched) {
    // Key 32 in profile 1 runs extra 7, whose parameter names profile 2. The press posts one UI
    // task, and running it switches profile and re-applies, so only profile 2's key 31 is watched.
    store.AddKey(1, 0, 30, 2, 5);
    store.AddKey(2, 0, 31, 2, 6);
    store.extras[7] = {7, L"Gaming", L"2", 11};
    store.extras[8] = {8, L"Broken", L"two", 11};
    store.AddKey(1, 0, 32, 11, 7);
    Apply();
    Key(32, true);
    EXPECT_EQ(window.RunUiTasks(), 1u);
    EXPECT_EQ(window.switched, (std::vector<int>{2}));
    EXPECT_EQ(filter->WatchedKeys(), (std::vector<int>{31}));
    // Stored numbers that name no profile leave the current one, instead of wrapping to another.
    for (const wchar_t* param : {L"two", L"4294967298", L"-1", L"", L"2x"}) {
        store.extras[8] = {8, L"Broken", param, 11};
        functions->RunHostFunction(8);
        EXPECT_EQ(window.switched, (std::vector<int>{2})) << "param " << kw::ToUtf8(param);
    }
}

// Records each argv. Start reports success for xdg-open, for any argv[0] containing '/', and for
// other names only when pathPrograms is set, so bare names behave as if not on PATH.
class RecordingRunner : public ProcessRunner {
public:
    bool RunAndWait(const std::vector<std::string>& argv) override { return Start(argv); }
    bool Start(const std::vector<std::string>& argv) override {
        runs.push_back(argv);
        return argv[0] == "xdg-open" || argv[0].find('/') != std::string::npos || pathPrograms;
    }
    std::vector<std::vector<std::string>> runs;
    bool pathPrograms = false;
};

TEST(SpawnHostShell, ProgramsStartDirectlyEverythingElseThroughXdgOpen) {
    TempDir dir;
    const std::string document = (dir / "notes.txt").string();
    WriteFile(document, "text");
    // The file is only readable and writable by its owner, so it cannot be executed and goes to
    // xdg-open as a document.
    std::filesystem::permissions(document,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    RecordingRunner runner;
    SpawnHostShell shell(runner);
    EXPECT_TRUE(shell.StartProgram(L"/bin/sh"));
    EXPECT_TRUE(shell.StartProgram(kw::FromUtf8(document))); // a document
    EXPECT_TRUE(shell.StartProgram(L"-rf"));                 // no folder, not on PATH
    EXPECT_TRUE(shell.OpenAddress(L"https://example.com/ä"));
    EXPECT_FALSE(shell.OpenAddress(L"--help"));
    EXPECT_FALSE(shell.StartProgram(L""));
    // "-rf" fails as a bare program and is retried through xdg-open as "./-rf" so it is not read
    // as an option; "--help" and the empty program are refused without any run.
    const std::vector<std::vector<std::string>> expected = {
        {"/bin/sh"},
        {"xdg-open", document},
        {"-rf"},
        {"xdg-open", "./-rf"},
        {"xdg-open", "https://example.com/ä"},
    };
    EXPECT_EQ(runner.runs, expected);
}

} // namespace
} // namespace kw::test
