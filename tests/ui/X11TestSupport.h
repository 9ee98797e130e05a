#pragma once

// Helpers of the tests that run windows on a real X server: a private Xvfb installed as the window
// layer, pumping the loop until something shows, and reading the screen back.

#include "tests/support/XvfbServer.h"
#include "ui/framework/Clock.h"
#include "ui/framework/WindowApi.h"
#include "ui/framework/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vellum::test {

using namespace std::chrono_literals;

// Pumps the loop until `done` or the time is up.
template <class F> inline bool PumpUntil(F done, std::chrono::milliseconds limit = 3000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        DispatchPendingMessages();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

inline std::uint32_t ScreenPixel(Display* d, int x, int y) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        return 0xDEADBEEF;
    }
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<std::uint32_t>(p & 0xFFFFFF);
}

// Colours drawn at alpha 254 reach an opaque window premultiplied: each channel may be one lower.
inline bool Near(std::uint32_t pixel, std::uint32_t expected) {
    for (int shift : {0, 8, 16}) {
        const int a = (pixel >> shift) & 0xFF;
        const int b = (expected >> shift) & 0xFF;
        if (std::abs(a - b) > 2) {
            return false;
        }
    }
    return true;
}

// A private Xvfb with a white root window, installed as the window layer for one test.
class RealXServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kw::test::XvfbServer::Installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        server = std::make_unique<kw::test::XvfbServer>("1280x720x24", std::vector<std::string>{"-wr"});
        ASSERT_NE(server->Display(), nullptr) << "Xvfb did not start";
        auto system = X11WindowSystem::Open(server->Display());
        ASSERT_NE(system, nullptr);
        x11 = system.get();
        // Whatever the desktop running the tests asks for: pixels are checked at one per logical pixel.
        x11->SetScale(1);
        WindowSystem::Install(std::move(system));
        Clock::Install(nullptr);
    }
    void TearDown() override { WindowSystem::Install(nullptr); }

    std::unique_ptr<kw::test::XvfbServer> server;
    X11WindowSystem* x11 = nullptr;
};

} // namespace vellum::test
