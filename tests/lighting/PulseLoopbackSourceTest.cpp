// Capture of the host's sound against a private sound server: what is played into the default
// output is heard, silence is silent, the capture follows a change of default output, survives the
// server going away and never records an input device.

#include "app/lighting/music/PulseLoopbackSource.h"
#include "app/lighting/music/LevelReporter.h"
#include "tests/support/PulseServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

namespace kw::test {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The level the keyboard would get from one poll: |sample| div 256, 0 without a sample.
int LevelOf(std::optional<int16_t> sample) {
    return sample ? std::abs(static_cast<int>(*sample)) / 256 : 0;
}

class PulseLoopbackSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PulseServer::Installed()) {
            GTEST_SKIP() << "pulseaudio and pacat are not installed";
        }
        server_ = std::make_unique<PulseServer>();
        ASSERT_TRUE(server_->Running()) << "the private sound server did not start; see its server.log";
        env_ = std::make_unique<ScopedEnv>("PULSE_SERVER", server_->Address());
        clientConfig_ = std::make_unique<ScopedEnv>("PULSE_CLIENTCONFIG", "/dev/null");
    }

    // Opens the capture and waits until it records the monitor of `sink`.
    std::unique_ptr<PulseLoopbackSource>
    OpenCapture(const std::string& sink = "a",
                PulseLoopbackSource::Format format = PulseLoopbackSource::Format::Float32) {
        auto source = std::make_unique<PulseLoopbackSource>("Keywright", format);
        EXPECT_TRUE(source->Started());
        EXPECT_TRUE(WaitFor([&] { return source->MonitorName() == sink + ".monitor"; }, 3s))
            << "recording '" << source->MonitorName() << "'";
        server_->RenderInSmallBlocks();
        return source;
    }

    // Polls like the level reporter every 20 ms until a level of at least `level` comes, or
    // `timeout` passes; the highest level heard.
    static int HighestLevel(AudioSource& source, std::chrono::milliseconds timeout, int level = 256) {
        LevelReporter reporter(source, nullptr);
        int highest = 0;
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until && highest < level) {
            highest = std::max(highest, LevelOf(reporter.Poll()));
            std::this_thread::sleep_for(20ms);
        }
        return highest;
    }

    std::unique_ptr<PulseServer> server_;
    std::unique_ptr<ScopedEnv> env_;
    std::unique_ptr<ScopedEnv> clientConfig_;
};

TEST_F(PulseLoopbackSourceTest, HearsAToneOnTheDefaultOutputAndNothingInSilence) {
    for (const auto format : {PulseLoopbackSource::Format::Float32, PulseLoopbackSource::Format::Signed16}) {
        SCOPED_TRACE(format == PulseLoopbackSource::Format::Float32 ? "float samples" : "16-bit samples");
        auto source = OpenCapture("a", format);
        // Silence first: the idle output's monitor delivers zeros, never a level.
        EXPECT_EQ(HighestLevel(*source, 300ms), 0);
        size_t samples = 0;
        int channels = 0;
        EXPECT_TRUE(source->Drain([&](std::span<const float> piece, int count) {
            samples += piece.size();
            channels = count;
        }));
        if (samples > 0) {
            EXPECT_EQ(channels, 2);
            EXPECT_EQ(samples % 2, 0u);
        }

        // A 1 kHz tone at half scale: levels up to 64, never more.
        PulseServer::Tone tone(*server_, "a", 1000.0f, 0.5f);
        ASSERT_TRUE(tone.Playing());
        const int level = HighestLevel(*source, 3s, 40);
        EXPECT_GE(level, 40);
        EXPECT_LE(level, 64);
    }
}

TEST_F(PulseLoopbackSourceTest, FollowsTheDefaultOutputWhenItChanges) {
    auto source = OpenCapture("a");
    PulseServer::Tone tone(*server_, "b", 1000.0f, 0.5f);
    ASSERT_TRUE(tone.Playing());
    server_->RenderInSmallBlocks(); // b now plays the tone at once
    // Played on the other output: not heard.
    EXPECT_EQ(HighestLevel(*source, 400ms), 0);

    ASSERT_EQ(server_->Pactl("set-default-sink b"), 0);
    EXPECT_TRUE(WaitFor([&] { return source->MonitorName() == "b.monitor"; }, 3s));
    EXPECT_GE(HighestLevel(*source, 3s, 16), 16);

    // (Switching back is not tried: the server moves the streams of the old default output, the
    // tone included, to the new one.)
}

TEST_F(PulseLoopbackSourceTest, ClosesWhileTheServerIsGoneAndRecoversWhenItReturns) {
    auto source = OpenCapture();
    server_->Kill();
    EXPECT_TRUE(WaitFor([&] { return !source->Drain([](std::span<const float>, int) {}); }, 2s));
    // Still closed a little later: it does not pretend to record.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(source->Drain([](std::span<const float>, int) {}));

    ASSERT_TRUE(server_->Start());
    EXPECT_TRUE(WaitFor([&] { return source->MonitorName() == "a.monitor"; }, 5s));
    server_->RenderInSmallBlocks();
    PulseServer::Tone tone(*server_, "a", 1000.0f, 0.5f);
    EXPECT_GE(HighestLevel(*source, 3s, 16), 16);
}

TEST_F(PulseLoopbackSourceTest, MovesOnWhenTheDefaultOutputIsRemoved) {
    std::string module;
    ASSERT_EQ(server_->Pactl("load-module module-null-sink sink_name=c", module), 0);
    module = module.substr(0, module.find_first_of("\r\n"));
    ASSERT_EQ(server_->Pactl("set-default-sink c"), 0);
    auto source = OpenCapture("c");
    ASSERT_EQ(server_->Pactl("unload-module " + module), 0);
    // The server picks another output as the default; the capture records its monitor.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string name = source->MonitorName();
            return name == "a.monitor" || name == "b.monitor";
        },
        3s))
        << "recording '" << source->MonitorName() << "'";
    const std::string sink = source->MonitorName().substr(0, 1);
    PulseServer::Tone tone(*server_, sink, 1000.0f, 0.5f);
    server_->RenderInSmallBlocks();
    EXPECT_GE(HighestLevel(*source, 2s, 16), 16);
}

// The index of the source our recording reads, from the server's list of recordings.
std::string RecordedSourceIndex(const PulseServer& server) {
    std::string output;
    server.Pactl("list short source-outputs", output);
    std::istringstream lines(output);
    std::string index, source;
    lines >> index >> source;
    return source;
}

std::string SourceIndex(const PulseServer& server, const std::string& name) {
    std::string output;
    server.Pactl("list short sources", output);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string index, sourceName;
        fields >> index >> sourceName;
        if (sourceName == name) {
            return index;
        }
    }
    return "none";
}

TEST_F(PulseLoopbackSourceTest, NeverRecordsTheDefaultInput) {
    // A microphone as the default input.
    ASSERT_EQ(server_->Pactl("load-module module-null-source source_name=mic"), 0);
    ASSERT_EQ(server_->Pactl("set-default-source mic"), 0);
    auto source = OpenCapture("a");
    EXPECT_EQ(RecordedSourceIndex(*server_), SourceIndex(*server_, "a.monitor"));

    // An input that hears something (the other output's monitor) as the default input: its sound
    // is not captured.
    ASSERT_EQ(server_->Pactl("set-default-source b.monitor"), 0);
    PulseServer::Tone tone(*server_, "b", 1000.0f, 0.5f);
    server_->RenderInSmallBlocks(); // b now plays the tone at once
    EXPECT_EQ(HighestLevel(*source, 500ms), 0);
    EXPECT_EQ(RecordedSourceIndex(*server_), SourceIndex(*server_, "a.monitor"));
    // The tone was there to hear: as the default output, b is heard at once.
    ASSERT_EQ(server_->Pactl("set-default-sink b"), 0);
    EXPECT_GE(HighestLevel(*source, 1s, 16), 16);
}

TEST_F(PulseLoopbackSourceTest, LevelReporterThreadReportsTheToneThroughItsCallback) {
    auto source = OpenCapture();
    std::atomic<int> loud{0};
    std::atomic<int> polls{0};
    LevelReporter reporter(*source, [&](std::optional<int16_t> sample) {
        ++polls;
        loud += LevelOf(sample) >= 16;
    });
    PulseServer::Tone tone(*server_, "a", 1000.0f, 0.5f);
    reporter.Start();
    EXPECT_TRUE(WaitFor([&] { return loud.load() >= 5; }, 3s)) << loud.load() << " loud of " << polls.load();
    reporter.Stop();
}

} // namespace
} // namespace kw::test
