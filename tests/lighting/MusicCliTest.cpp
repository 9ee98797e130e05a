// keywright-cli light music: level reports from the host's sound to a simulated family-B keyboard,
// light frames of the music picture to a family-A one, and the usage for bad arguments.

#include "tests/support/PulseServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kw::test {
namespace {

class MusicCliTest : public ::testing::Test {
protected:
    // The command's exit code; its standard output (and, with `withErrors`, its standard error)
    // in `output`. PULSE_SERVER names the private server, or a socket where none listens.
    int Run(const std::string& words, std::string& output, bool withErrors = false) {
        output.clear();
        const std::string server = server_ ? server_->Address() : "unix:" + (dir / "none").string();
        return RunCommand("XDG_CONFIG_HOME='" + (dir / "config").string() + "' XDG_DATA_HOME='" +
                              (dir / "data").string() + "' PULSE_SERVER='" + server +
                              "' PULSE_CLIENTCONFIG=/dev/null '" + KW_CLI_BINARY + "' --product-dir '" +
                              ProductSourceDir().string() + "' " + words +
                              (withErrors ? " 2>&1" : " 2>/dev/null"),
                          output);
    }

    TempDir dir;
    std::unique_ptr<PulseServer> server_;
};

TEST_F(MusicCliTest, BadArgumentsShowTheUsage) {
    for (const char* words :
         {"light music --seconds 0", "light music --seconds x", "light music --seconds", "light music 5"}) {
        SCOPED_TRACE(words);
        std::string out;
        EXPECT_EQ(Run(std::string("--simulate ") + words, out, true), 2);
        EXPECT_NE(out.find("light music [--seconds N]"), std::string::npos) << out;
    }
}

// A keyboard that takes light frames gets the music picture as frames, never level reports: a
// tone lights keys with the stored layer's white foreground, silence on the black background
// sends nothing.
TEST_F(MusicCliTest, FamilyAKeyboardGetsLightFramesOfTheMusic) {
    if (!PulseServer::Installed()) {
        GTEST_SKIP() << "pulseaudio and pacat are not installed";
    }
    server_ = std::make_unique<PulseServer>();
    ASSERT_TRUE(server_->Running());
    std::string out;
    ASSERT_EQ(Run("--simulate='KW-87 RGB' --trace --json light music --seconds 1", out, true), 0) << out;
    EXPECT_NE(out.find("\"frames_sent\":0,"), std::string::npos) << "silence lit keys: " << out;
    {
        PulseServer::Tone tone(*server_, "a", 1000.0f, 0.5f);
        server_->RenderInSmallBlocks();
        ASSERT_EQ(Run("--simulate='KW-87 RGB' --trace --json light music --seconds 1", out, true), 0) << out;
    }
    EXPECT_EQ(out.find("\"frames_sent\":0,"), std::string::npos) << "the tone lit no key: " << out;
    EXPECT_NE(out.find("\"capture\":\"a.monitor\""), std::string::npos) << out;
    EXPECT_EQ(out.find("07 23 45 67 89"), std::string::npos) << "a level report went to a family-A keyboard";
}

TEST_F(MusicCliTest, SendsLevelReportsOfTheHostsSound) {
    if (!PulseServer::Installed()) {
        GTEST_SKIP() << "pulseaudio and pacat are not installed";
    }
    server_ = std::make_unique<PulseServer>();
    ASSERT_TRUE(server_->Running());
    PulseServer::Tone tone(*server_, "a", 1000.0f, 0.5f);
    server_->RenderInSmallBlocks(); // the output has the tone at once
    std::string out;
    ASSERT_EQ(Run("--simulate --trace --json light music --seconds 1", out, true), 0) << out;
    int reports = 0;
    int loud = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("feature") != std::string::npos &&
            line.find("07 23 45 67 89 01 ") != std::string::npos) {
            ++reports;
            loud += line.find("07 23 45 67 89 01 00 00") == std::string::npos;
        }
    }
    // About 30 polls in 1 s at 33 ms; each a report in device music mode 1.
    EXPECT_GE(reports, 15) << out;
    EXPECT_GT(loud, 0) << out;
    EXPECT_NE(out.find("\"reports\":" + std::to_string(reports) + ","), std::string::npos) << out;
    EXPECT_NE(out.find("\"non_zero\":" + std::to_string(loud) + ","), std::string::npos) << out;
    EXPECT_NE(out.find("\"capture\":\"a.monitor\""), std::string::npos) << out;
}

TEST_F(MusicCliTest, WithoutASoundServerTheLevelsAreZero) {
    std::string out;
    ASSERT_EQ(Run("--simulate --json light music --seconds 1", out), 0);
    EXPECT_NE(out.find("\"non_zero\":0,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"capture\":null"), std::string::npos) << out;
}

} // namespace
} // namespace kw::test
