// The real program on a private X server: it shows its window, follows the simulated keyboard's
// connection, writes the window to a PNG file when asked and ends with the right exit code.

#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kw {
namespace {

using test::ScopedEnv;

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb.Running()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    }

    // Runs the program with `arguments`; its exit code (-1 when it did not exit), output in `output`.
    int Run(const std::string& arguments, std::string& output) {
        const std::string command =
            "timeout 60 " + std::string(KW_KEYWRIGHT_BINARY) + " " + arguments + " 2>&1";
        return test::RunCommand(command, output);
    }

    // The picture the program wrote; null when there is none.
    cairo_surface_t* Load(const std::filesystem::path& file) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        return surface;
    }

    // Pixels in `rect` that differ from the navigation strip's flat colour: a tab's glyph and label.
    static int Marks(cairo_surface_t* surface, int left, int top, int right, int bottom) {
        const auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const auto strip =
            reinterpret_cast<const std::uint32_t*>(data + (top + 2) * stride)[left + 2] & 0xFFFFFF;
        int marks = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if ((reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF) != strip) {
                    ++marks;
                }
            }
        }
        return marks;
    }

    test::XvfbServer xvfb;
    test::TempDir dir;
    ScopedEnv display{"DISPLAY", xvfb.Display() ? std::optional<std::string>(xvfb.Display()) : std::nullopt};
    ScopedEnv product{"KEYWRIGHT_PRODUCT_DIR", std::string(KW_SOURCE_DIR) + "/product"};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir / "run").string()};
    ScopedEnv lang{"LANG", std::string("en_US.UTF-8")};
    // What the sanitizers are told about the libraries below us; findings of our own still fail.
    ScopedEnv lsan{"LSAN_OPTIONS", "suppressions=" KW_TEST_DATA_DIR "/lsan.supp"};
    ScopedEnv tsan{"TSAN_OPTIONS", "halt_on_error=1 suppressions=" KW_TEST_DATA_DIR "/tsan.supp"};
};

TEST_F(Program, TheSimulatedKeyboardOffersEveryTabAndNoKeyboardOnlyHome) {
    struct Case {
        const char* arguments;
        bool keyboard;
    };
    // The tab items are 80 pixels high from y = 80 in the strip left of x = 96.
    for (const Case c : {Case{"--simulate --tab lighting", true}, Case{"", false}}) {
        SCOPED_TRACE(c.arguments);
        const auto shot = dir / "window.png";
        std::filesystem::remove(shot);
        std::string output;
        ASSERT_EQ(Run(std::string(c.arguments) + " --screenshot " + shot.string(), output), 0) << output;
        cairo_surface_t* picture = Load(shot);
        ASSERT_NE(picture, nullptr) << output;
        EXPECT_EQ(cairo_image_surface_get_width(picture), 1100);
        EXPECT_EQ(cairo_image_surface_get_height(picture), 720);
        EXPECT_GT(Marks(picture, 8, 80, 88, 160), 50) << "the home tab";
        for (int tab = 1; tab < 5; ++tab) {
            const int top = 80 + tab * 81;
            const int marks = Marks(picture, 8, top, 88, top + 80);
            EXPECT_EQ(marks > 50, c.keyboard) << "tab " << tab << ": " << marks;
        }
        cairo_surface_destroy(picture);
    }
}

TEST_F(Program, BadOptionsExitWithTwoAndSayWhy) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--simulate=KW-60", "no model 'KW-60' with mode 0 in config.xml"},
        {"--simulate=201:7", "connection mode must be 0"},
        {"--tab nowhere", "unknown tab 'nowhere'"},
        {"--screenshot", "--screenshot needs a value"},
        {"--bogus", "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.arguments, output), 2) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

} // namespace
} // namespace kw
