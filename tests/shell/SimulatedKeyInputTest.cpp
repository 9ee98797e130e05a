// Typing on the simulated keyboard from a file or a named pipe: the lines it accepts, and the
// events that reach the in-memory key filter.

#include "app/shell/simulate/SimulatedKeyInput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kw {
namespace {

using Action = SimulatedKeyEvent::Action;

// Each case names a line, whether it yields an event, whether an error text is set, and the code
// and action expected. Code and action are only compared when an event comes back. Blank lines,
// lines of spaces and lines starting with '#' give neither an event nor an error. A code of 0, a
// negative code, 65536, trailing letters or a second number are errors.
TEST(SimulatedKeyLine, AcceptsTheThreeActionsAndRefusesTheRest) {
    struct Case {
        const char* line;
        bool event;
        bool error;
        int code;
        Action action;
    };
    const Case cases[] = {
        {"down 4", true, false, 4, Action::Down},   {"  up   41 ", true, false, 41, Action::Up},
        {"tap 233", true, false, 233, Action::Tap}, {"", false, false, 0, Action::Down},
        {"   ", false, false, 0, Action::Down},     {"# a comment", false, false, 0, Action::Down},
        {"press 4", false, true, 0, Action::Down},  {"down", false, true, 0, Action::Down},
        {"down A", false, true, 0, Action::Down},   {"down 0", false, true, 0, Action::Down},
        {"down -4", false, true, 0, Action::Down},  {"down 65536", false, true, 0, Action::Down},
        {"down 4x", false, true, 0, Action::Down},  {"down 4 5", false, true, 0, Action::Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const std::optional<SimulatedKeyEvent> event = ParseSimulatedKeyLine(c.line, &error);
        // An ASSERT here ends the whole test, not just this case, so `event->` below is only read
        // when an event exists.
        ASSERT_EQ(event.has_value(), c.event);
        EXPECT_EQ(!error.empty(), c.error);
        if (event) {
            EXPECT_EQ(event->code, c.code);
            EXPECT_EQ(event->action, c.action);
        }
    }
}

// Before each test the filter is opened, told to watch keys 4 and 5, and activated, and any
// failing step fails the test. Key 6 is left unwatched so the tests can count keys passed on to
// the system.
class SimulatedKeyInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(filter.Open());
        ASSERT_TRUE(filter.WatchKeys({4, 5}));
        ASSERT_TRUE(filter.Activate());
    }

    // The next event of a watched key within a few seconds.
    bool Next(FilterKeyEvent& event) {
        // The stopper gives NextEvent about three seconds (300 × 10 ms) and then calls
        // filter.Stop(), so a missing event fails the test instead of hanging it.
        std::thread stopper;
        std::atomic<bool> done{false};
        stopper = std::thread([&] {
            for (int i = 0; i < 300 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!done) {
                filter.Stop();
            }
        });
        const bool got = filter.NextEvent(event);
        // Set only after NextEvent has returned, so the stopper leaves at its next 10 ms check
        // without calling Stop.
        done = true;
        stopper.join();
        return got;
    }

    test::TempDir dir;
    InMemoryFilterBackend filter;
};

TEST_F(SimulatedKeyInputTest, LinesOfAFileBecomeKeyEventsInOrder) {
    const std::filesystem::path file = dir.path() / "keys";
    std::ofstream(file) << "down 4\nbogus line\nup 4\ntap 6\ntap 5";
    SimulatedKeyInput input(filter, file.string());
    ASSERT_TRUE(input.Start());

    // tap 5 gives a press followed by a release of the same code. The bogus line is skipped, and
    // tap 6 never shows here because key 6 is not watched.
    const FilterKeyEvent expected[] = {{4, 7, true}, {4, 7, false}, {5, 7, true}, {5, 7, false}};
    for (const FilterKeyEvent& want : expected) {
        FilterKeyEvent event;
        ASSERT_TRUE(Next(event));
        EXPECT_EQ(event, want);
    }
    // The key that is not watched went on to the system (its two events come before tap 5's);
    // the last line had no newline.
    EXPECT_EQ(filter.PassedOn(), 2);
}

// Each round opens the pipe with a new writer and closes it at the end of the inner block. The
// test checks that the input still reads the next writer's line after the first writer has gone.
TEST_F(SimulatedKeyInputTest, ANamedPipeKeepsTakingLinesFromLaterWriters) {
    const std::filesystem::path pipe = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    SimulatedKeyInput input(filter, pipe.string());
    ASSERT_TRUE(input.Start());
    for (int writer = 0; writer < 2; ++writer) {
        {
            std::ofstream out(pipe);
            out << "tap 4\n";
        }
        FilterKeyEvent down, up;
        ASSERT_TRUE(Next(down));
        ASSERT_TRUE(Next(up));
        EXPECT_TRUE(down.pressed);
        EXPECT_FALSE(up.pressed);
    }
    input.Stop(); // returns although the pipe never ends
}

// Start reports failure when the path does not exist.
TEST_F(SimulatedKeyInputTest, AMissingFileIsRefused) {
    SimulatedKeyInput input(filter, (dir.path() / "missing").string());
    EXPECT_FALSE(input.Start());
}

} // namespace
} // namespace kw
