// The screen pipeline on a private X server: the grabber's picture of the root window, and the
// screen colours streamed to the simulated keyboard as light frames by the worker pass.

#include "app/device/protocol/InMemoryKeyColourView.h"
#include "app/lighting/LightingJobs.h"
#include "app/lighting/screen/ScreenGrabber.h"
#include "app/lighting/screen/ScreenSync.h"
#include "tests/device/protocol/CommandRig.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace kw::test {
namespace {

using namespace std::chrono_literals;

template <class Predicate> bool WaitUntil(Predicate done) {
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

constexpr unsigned long kRedPixel = 0xFF0000, kBluePixel = 0x0000FF, kGreenPixel = 0x00FF00;
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00; // light encoding

// A connection to the test's server that paints its root window.
class RootPainter {
public:
    explicit RootPainter(const char* display) : dpy_(XOpenDisplay(display)) {}
    ~RootPainter() {
        if (dpy_) {
            XCloseDisplay(dpy_);
        }
    }
    bool Open() const { return dpy_ != nullptr; }
    // The whole root in one colour (its background, as a desktop would set it).
    void Fill(unsigned long pixel) {
        const Window root = DefaultRootWindow(dpy_);
        XSetWindowBackground(dpy_, root, pixel);
        XClearWindow(dpy_, root);
        XSync(dpy_, False);
    }
    // The part of the root from `left` on in another colour.
    void FillFrom(int left, unsigned long pixel) {
        const Window root = DefaultRootWindow(dpy_);
        const int screen = DefaultScreen(dpy_);
        GC gc = XCreateGC(dpy_, root, 0, nullptr);
        XSetForeground(dpy_, gc, pixel);
        XSetSubwindowMode(dpy_, gc, IncludeInferiors);
        XFillRectangle(dpy_, root, gc, left, 0, static_cast<unsigned>(DisplayWidth(dpy_, screen) - left),
                       static_cast<unsigned>(DisplayHeight(dpy_, screen)));
        XFreeGC(dpy_, gc);
        XSync(dpy_, False);
    }

private:
    Display* dpy_;
};

class ScreenOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::Installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(server.Running());
        painter = std::make_unique<RootPainter>(server.Display());
        ASSERT_TRUE(painter->Open());
    }

    XvfbServer server{"1920x1080x24"};
    std::unique_ptr<RootPainter> painter;
};

TEST_F(ScreenOnXvfb, TheGrabberSeesTheRootWithAndWithoutSharedMemory) {
    painter->Fill(kRedPixel);
    painter->FillFrom(960, kBluePixel); // grid columns 9 to 17
    for (const bool shared : {true, false}) {
        std::unique_ptr<ScreenGrabber> grabber = ScreenGrabber::Open(server.Display(), shared);
        ASSERT_TRUE(grabber);
        for (int capture = 0; capture < 2; ++capture) { // the second one on the kept segment
            ScreenGrid grid{};
            ASSERT_TRUE(grabber->Capture(grid));
            EXPECT_EQ(grabber->UsesSharedMemory(), shared);
            EXPECT_EQ(grabber->Width(), 1920);
            EXPECT_EQ(grabber->Height(), 1080);
            for (int row = 0; row < kScreenGridRows; ++row) {
                for (int column = 0; column < kScreenGridColumns; ++column) {
                    EXPECT_EQ(grid[ScreenGridIndex(column, row)], column < 9 ? kRed : kBlue)
                        << (shared ? "shared" : "plain") << " cell (" << column << ", " << row << ")";
                }
            }
        }
    }
    EXPECT_FALSE(ScreenGrabber::Open(":98765")) << "no such display";
}

// A small family-A layout: keys 4 to 9 in grid row 1, columns 0 to 5, at key indexes 0 to 5.
DeviceDefinition SmallLayout() {
    DeviceDefinition layout;
    for (int i = 0; i < 6; ++i) {
        KeyItem key;
        key.code = 4 + i;
        layout.keys.push_back(key);
        layout.colourIndex[key.code] = i;
        layout.grid[1][i] = static_cast<uint8_t>(key.code);
    }
    layout.rowCount = 2;
    layout.colCount = 6;
    return layout;
}

TEST_F(ScreenOnXvfb, TheWorkerStreamsTheScreensColoursToTheKeyboard) {
    CommandRig rig{Cable101()};
    TempDir dir;
    ConfigStore store;
    ASSERT_TRUE(store.OpenStore(dir.path(), L"K1"));
    LightingState state;
    const DeviceDefinition layout = SmallLayout();
    InMemoryKeyColourView view(layout.keys);
    LightingJobs jobs(rig.manager, *rig.clock, store, state, layout, view);
    jobs.Register(rig.link);
    rig.window.lightingShown = true;

    ScreenColours colours;
    const std::string display = server.Display();
    ScreenSync sync(colours, state.screenRunning, [display] { return ScreenGrabber::Open(display); });
    sync.SetGrid(layout.colCount, layout.rowCount);
    jobs.SetScreenColourSource([&colours](int row, int column) { return colours.Cell(column, row); });
    ASSERT_TRUE(sync.Start());

    // The frame of one worker pass after the screen turned `pixel`: in the screen mode, after two
    // captures begun after the change, so that the colours are the new screen's.
    const auto frameAfter = [&](unsigned long pixel) {
        painter->Fill(pixel);
        const int captures = sync.Captures();
        if (state.screenRunning) {
            EXPECT_TRUE(WaitUntil([&] { return sync.Captures() >= captures + 2; }));
        }
        rig.keyboard->ClearReports();
        rig.link.RunPass();
        return rig.Log();
    };

    // Not in the screen mode: no capture, no frame.
    state.featureBits = 0;
    EXPECT_TRUE(frameAfter(kGreenPixel).streamFrames.empty());
    ASSERT_TRUE(WaitUntil([&] { return sync.Pauses() > 0; }));
    EXPECT_EQ(sync.Captures(), 0);

    state.featureBits = kLightScreen;
    state.screenRunning = true;
    sync.EnabledChanged();
    for (const auto& [pixel, colour] : {std::pair{kRedPixel, kRed}, std::pair{kBluePixel, kBlue}}) {
        const SimCommandLog log = frameAfter(pixel);
        ASSERT_EQ(log.streamFrames.size(), 1u) << std::hex << colour;
        const std::vector<uint8_t> payload = log.streamFrames[0].Payload();
        ASSERT_EQ(payload.size(), 330u);
        for (int index = 0; index < 6; ++index) {
            EXPECT_EQ(payload[3 * index], colour & 0xFF) << "key index " << index;
            EXPECT_EQ(payload[3 * index + 1], (colour >> 8) & 0xFF) << "key index " << index;
            EXPECT_EQ(payload[3 * index + 2], (colour >> 16) & 0xFF) << "key index " << index;
        }
        EXPECT_EQ(payload[18], 0) << "no key at index 6";
        EXPECT_EQ(view.GetKeyItems()[5].colour, colour);
    }
    // The keyboard took BeginStreaming and shows the last frame.
    const SimFirmwareState firmware = rig.keyboard->State();
    EXPECT_TRUE(firmware.streaming);
    EXPECT_EQ(firmware.streamFrame[0], kBlue & 0xFF);
    EXPECT_EQ(firmware.streamFrame[2], (kBlue >> 16) & 0xFF);

    // A black screen lights no key: the view shows it and nothing is sent.
    EXPECT_TRUE(frameAfter(0x000000).streamFrames.empty());
    EXPECT_EQ(view.GetKeyItems()[0].colour, 0u);
    sync.Stop();
}

} // namespace
} // namespace kw::test
