// The screen-sync colours: reducing a captured picture to the 18 × 6 grid, filling the key grid's
// cells from it, the screen thread's gating by the screen mode, and the Wayland session check.

#include "app/lighting/screen/ScreenSync.h"
#include "app/lighting/screen/GridReduction.h"
#include "app/lighting/screen/ScreenColours.h"
#include "app/lighting/screen/WaylandSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kw::test {
namespace {

using namespace std::chrono_literals;

// A grid whose cell (column, row) holds a colour that names it.
ScreenGrid NamedGrid() {
    ScreenGrid grid{};
    for (int row = 0; row < kScreenGridRows; ++row) {
        for (int column = 0; column < kScreenGridColumns; ++column) {
            grid[ScreenGridIndex(column, row)] = 0x010000u * 7 + static_cast<uint32_t>(column << 8 | row);
        }
    }
    return grid;
}

uint32_t Named(int column, int row) {
    return NamedGrid()[ScreenGridIndex(column, row)];
}

TEST(ScreenColours, KeyGridCellsFromTheScreenGrid) {
    struct Case {
        int columns, rows;
        int column, row; // a key cell
        uint32_t colour;
    };
    const Case cases[] = {
        // 21 columns, 6 rows: inside the screen grid each cell its own; columns 18-20 the last
        // cell read, (17, 5).
        {21, 6, 0, 0, Named(0, 0)},
        {21, 6, 17, 3, Named(17, 3)},
        {21, 6, 18, 0, Named(17, 5)},
        {21, 6, 20, 5, Named(17, 5)},
        // 8 rows: rows 6 and 7 take row 5 of their own column.
        {8, 8, 3, 6, Named(3, 5)},
        {8, 8, 7, 7, Named(7, 5)},
        {8, 8, 7, 4, Named(7, 4)},
        // 4 rows: columns beyond 17 take (17, 3), the last cell read.
        {20, 4, 19, 0, Named(17, 3)},
        // 32 columns: filled up to column 29; columns 30 and 31 read column 29.
        {32, 8, 29, 2, Named(17, 5)},
        {32, 8, 31, 7, Named(17, 5)},
        // Outside the key grid nothing is written: still black.
        {10, 4, 10, 0, 0},
        {10, 4, 2, 4, 0},
    };
    for (const Case& c : cases) {
        ScreenColours colours;
        colours.Fill(NamedGrid(), c.columns, c.rows);
        EXPECT_EQ(colours.Cell(c.column, c.row), c.colour)
            << c.columns << "×" << c.rows << " key (" << c.column << ", " << c.row << ")";
    }
}

TEST(ScreenColours, AKeyGridOf32ColumnsWritesNoCellOutsideTheColours) {
    // Column 30 would be cells 240-247, past the end; a sanitizer build catches a write there. The
    // last cell keeps the fill's colour, and a negative or huge key cell reads a cell of the grid.
    ScreenColours colours;
    colours.Fill(NamedGrid(), 32, 12);
    EXPECT_EQ(colours.Cell(29, 7), Named(17, 5));
    EXPECT_EQ(colours.Cell(-1, -1), Named(0, 0));
    EXPECT_EQ(colours.Cell(1000, 1000), Named(17, 5));
    colours.Fill(NamedGrid(), 0, 6); // no key grid: nothing changes
    EXPECT_EQ(colours.Cell(0, 0), Named(0, 0));
}

// A picture of 32-bit pixels 0x00RRGGBB (an X image's usual layout), row padding included.
struct Picture {
    Picture(int width, int height, uint32_t colour, int padding = 0)
        : width(width), height(height), stride(width + padding),
          pixels(static_cast<size_t>(stride) * height, colour) {}
    void Fill(int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                pixels[static_cast<size_t>(y) * stride + x] = colour;
            }
        }
    }
    ScreenPixels View() const {
        ScreenPixels view;
        view.data = reinterpret_cast<const uint8_t*>(pixels.data());
        view.width = width;
        view.height = height;
        view.bytesPerLine = 4 * stride;
        return view;
    }
    int width, height, stride;
    std::vector<uint32_t> pixels;
};

constexpr uint32_t kRedPixel = 0xFF0000, kBluePixel = 0x0000FF, kMixedPixel = 0x123456;
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kMixed = 0x563412; // light encoding

TEST(GridReduction, ExactColoursOfSolidAndSplitPictures) {
    struct Case {
        const char* what;
        int width, height, padding;
        int splitColumn; // the picture is blue from this grid column on (18: never)
        int splitRow;    // and from this grid row on, in the columns before splitColumn
    };
    const Case cases[] = {
        {"solid 1920×1080", 1920, 1080, 0, 18, 6},
        {"solid odd 1001×333 with padding", 1001, 333, 3, 18, 6},
        {"solid 18×6", 18, 6, 0, 18, 6},
        {"solid smaller than the grid, 7×5", 7, 5, 0, 18, 6},
        {"halves 1920×1080", 1920, 1080, 0, 9, 6},
        {"thirds of an odd 1000×601", 1000, 601, 0, 12, 6},
        {"top rows and right columns, 37×13", 37, 13, 1, 5, 2},
    };
    for (const Case& c : cases) {
        Picture picture(c.width, c.height, kRedPixel, c.padding);
        // The split lies on the cells' own edges (i × width / 18, j × height / 6).
        const int splitX = c.splitColumn * c.width / kScreenGridColumns;
        const int splitY = c.splitRow * c.height / kScreenGridRows;
        picture.Fill(splitX, 0, c.width, c.height, kBluePixel);
        picture.Fill(0, splitY, splitX, c.height, kMixedPixel);
        ScreenGrid grid{};
        ASSERT_TRUE(GridReduction::Reduce(picture.View(), grid)) << c.what;
        for (int row = 0; row < kScreenGridRows; ++row) {
            for (int column = 0; column < kScreenGridColumns; ++column) {
                const uint32_t expected = column >= c.splitColumn ? kBlue : row >= c.splitRow ? kMixed : kRed;
                EXPECT_EQ(grid[ScreenGridIndex(column, row)], expected)
                    << c.what << ": cell (" << column << ", " << row << ")";
            }
        }
    }
}

TEST(GridReduction, AverageOfACellAndOtherChannelLayouts) {
    // Every cell 16 pixels wide, its left half black and its right half white: mid grey, rounded.
    Picture halves(18 * 16, 6 * 16, 0);
    for (int x = 8; x < halves.width; x += 16) {
        halves.Fill(x, 0, x + 8, halves.height, 0xFFFFFF);
    }
    ScreenGrid grid{};
    ASSERT_TRUE(GridReduction::Reduce(halves.View(), grid));
    EXPECT_EQ(grid[ScreenGridIndex(4, 2)], 0x808080u);

    // Red in the low byte of the pixel (masks as an X image of that layout gives them).
    Picture swapped(36, 12, 0x0000FF);
    ScreenPixels view = swapped.View();
    view.redMask = 0x0000FF;
    view.blueMask = 0xFF0000;
    ASSERT_TRUE(GridReduction::Reduce(view, grid));
    EXPECT_EQ(grid[ScreenGridIndex(17, 5)], kRed);
    // A 5-6-5 layout widened to 8 bits per channel: full red and full green stay full.
    Picture narrow(36, 12, 0xF800 | 0x07E0);
    view = narrow.View();
    view.redMask = 0xF800;
    view.greenMask = 0x07E0;
    view.blueMask = 0x001F;
    ASSERT_TRUE(GridReduction::Reduce(view, grid));
    EXPECT_EQ(grid[ScreenGridIndex(0, 0)], 0x00FFFFu);
}

TEST(GridReduction, OnlyTheSampleLinesAreNeeded) {
    // A picture with a different colour on every line: reduced from its sample lines alone (the
    // others absent), the grid is the one of the whole picture.
    for (const int height : {1080, 333, 7}) {
        Picture picture(640, height, 0);
        for (int y = 0; y < height; ++y) {
            picture.Fill(0, y, 640, y + 1, static_cast<uint32_t>(y * 0x010203));
            picture.Fill(320, y, 640, y + 1, static_cast<uint32_t>(0xFFFFFF - y));
        }
        ScreenGrid whole{}, fromLines{};
        ASSERT_TRUE(GridReduction::Reduce(picture.View(), whole));
        const std::vector<int> sampled = GridReduction::SampleLines(height);
        EXPECT_LE(sampled.size(), static_cast<size_t>(kScreenGridRows * GridReduction::kSamples));
        std::vector<const uint8_t*> lines(static_cast<size_t>(height), nullptr);
        for (const int y : sampled) {
            lines[static_cast<size_t>(y)] =
                reinterpret_cast<const uint8_t*>(&picture.pixels[static_cast<size_t>(y) * picture.stride]);
        }
        ScreenPixels view = picture.View();
        view.data = nullptr;
        view.lines = lines;
        ASSERT_TRUE(GridReduction::Reduce(view, fromLines)) << height;
        EXPECT_EQ(fromLines, whole) << height;

        // A sample line missing: nothing is read and the grid stays as it was.
        lines[static_cast<size_t>(sampled.back())] = nullptr;
        fromLines.fill(0xABCDEF);
        EXPECT_FALSE(GridReduction::Reduce(view, fromLines)) << height;
        EXPECT_EQ(fromLines[0], 0xABCDEFu);
    }
}

TEST(GridReduction, PicturesThatCannotBeReadLeaveTheGridAlone) {
    Picture picture(36, 12, kRedPixel);
    ScreenPixels none = picture.View();
    none.data = nullptr;
    ScreenPixels empty = picture.View();
    empty.width = 0;
    ScreenPixels shortLines = picture.View();
    shortLines.bytesPerLine = 4 * 35;
    ScreenPixels noMask = picture.View();
    noMask.greenMask = 0;
    for (const ScreenPixels& pixels : {none, empty, shortLines, noMask}) {
        ScreenGrid grid;
        grid.fill(0xABCDEF);
        EXPECT_FALSE(GridReduction::Reduce(pixels, grid));
        EXPECT_EQ(grid[0], 0xABCDEFu);
    }
}

// Counts captures; each gives the grid the colour of the moment, or fails when told to.
class FakeScreen : public ScreenGridSource {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int captures = 0;
        int sourcesMade = 0;
        uint32_t colour = 0x0000FF;
        bool fail = false;
    };
    explicit FakeScreen(Shared& shared) : shared_(shared) {}
    bool Capture(ScreenGrid& grid) override {
        std::lock_guard lock(shared_.mutex);
        ++shared_.captures;
        shared_.changed.notify_all();
        if (shared_.fail) {
            return false;
        }
        grid.fill(shared_.colour);
        return true;
    }

private:
    Shared& shared_;
};

template <class Predicate> bool WaitFor(Predicate done) {
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ScreenSyncTest : public ::testing::Test {
protected:
    int Captures() {
        std::lock_guard lock(screen.mutex);
        return screen.captures;
    }
    int SourcesMade() {
        std::lock_guard lock(screen.mutex);
        return screen.sourcesMade;
    }
    void Set(bool on) {
        enabled = on;
        sync.EnabledChanged();
    }

    FakeScreen::Shared screen;
    ScreenColours colours;
    std::atomic<bool> enabled{false};
    ScreenSync sync{colours, enabled, [this] {
                        std::lock_guard lock(screen.mutex);
                        ++screen.sourcesMade;
                        return std::make_unique<FakeScreen>(screen);
                    }};
};

TEST_F(ScreenSyncTest, CapturesOnlyWhileTheScreenModeIsApplied) {
    sync.SetGrid(21, 6);
    ASSERT_TRUE(sync.Start());
    EXPECT_FALSE(sync.Start());
    ASSERT_TRUE(WaitFor([&] { return sync.Pauses() >= 1; }));
    EXPECT_EQ(Captures(), 0);
    EXPECT_EQ(SourcesMade(), 0) << "no display connection before the mode is applied";

    Set(true);
    ASSERT_TRUE(WaitFor([&] { return sync.Captures() >= 2; }));
    EXPECT_EQ(colours.Cell(20, 5), 0x0000FFu);
    Set(false);
    ASSERT_TRUE(WaitFor([&] { return sync.Pauses() >= 2; }));
    const int stopped = Captures();
    std::this_thread::sleep_for(100ms); // three capture periods: none may come
    EXPECT_EQ(Captures(), stopped);

    {
        std::lock_guard lock(screen.mutex);
        screen.colour = 0x00FF00;
    }
    Set(true);
    ASSERT_TRUE(WaitFor([&] { return colours.Cell(0, 0) == 0x00FF00u; }));
    EXPECT_EQ(SourcesMade(), 1) << "the source is kept between captures";
    sync.Stop();
    EXPECT_FALSE(sync.Running());
    const int afterStop = Captures();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Captures(), afterStop);
}

TEST_F(ScreenSyncTest, AFailedCaptureKeepsThePreviousColours) {
    sync.SetGrid(8, 8);
    Set(true);
    ASSERT_TRUE(sync.Start());
    ASSERT_TRUE(WaitFor([&] { return colours.Cell(7, 7) == 0x0000FFu; }));
    {
        std::lock_guard lock(screen.mutex);
        screen.fail = true;
        screen.colour = 0x00FF00;
    }
    ASSERT_TRUE(WaitFor([&] { return sync.Failures() >= 2; }));
    EXPECT_EQ(colours.Cell(7, 7), 0x0000FFu);
}

TEST(ScreenSync, WithoutASourceItTriesAgainAndStopsPromptly) {
    ScreenColours colours;
    std::atomic<bool> enabled{true};
    std::atomic<int> attempts{0};
    ScreenSync sync(colours, enabled, [&]() -> std::unique_ptr<ScreenGridSource> {
        ++attempts;
        return nullptr;
    });
    ASSERT_TRUE(sync.Start());
    ASSERT_TRUE(WaitFor([&] { return sync.Failures() >= 1; }));
    sync.Stop(); // returns although the next attempt is a second away
    EXPECT_EQ(sync.Captures(), 0);
    EXPECT_GE(attempts.load(), 1);
}

TEST(WaylandSession, FromTheEnvironment) {
    struct Case {
        const char* waylandDisplay; // null: unset
        const char* sessionType;
        bool wayland;
    };
    const Case cases[] = {
        {nullptr, nullptr, false},  {"wayland-0", nullptr, true}, {"", nullptr, false},
        {nullptr, "wayland", true}, {nullptr, "Wayland", true},   {nullptr, "x11", false},
        {"wayland-1", "x11", true}, {"", "tty", false},
    };
    const auto keep = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> display = keep("WAYLAND_DISPLAY"), type = keep("XDG_SESSION_TYPE");
    const auto set = [](const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        set("WAYLAND_DISPLAY", c.waylandDisplay);
        set("XDG_SESSION_TYPE", c.sessionType);
        EXPECT_EQ(WaylandSession(), c.wayland) << (c.waylandDisplay ? c.waylandDisplay : "(unset)") << " / "
                                               << (c.sessionType ? c.sessionType : "(unset)");
    }
    set("WAYLAND_DISPLAY", display ? display->c_str() : nullptr);
    set("XDG_SESSION_TYPE", type ? type->c_str() : nullptr);
}

} // namespace
} // namespace kw::test
