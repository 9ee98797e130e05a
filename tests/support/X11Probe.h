#pragma once

// Looking at and driving the program's windows from a test's own connection to the X server:
// finding top-level windows by mark or name, and moving and clicking the pointer through XTest.

#include <string>
#include <vector>
// Xlib's macros (None, Bool) clash with gtest: include this after gtest.
#include <X11/Xlib.h>

namespace kw::test {

// The first top-level window with the product's mark (the property named after it); 0 when none.
Window MarkedWindow(Display* display, const char* mark = "Keywright");
// The top-level windows whose _NET_WM_NAME is `title`, viewable or not.
std::vector<Window> WindowsNamed(Display* display, const std::string& title);
bool Viewable(Display* display, Window window);
std::string WindowTitle(Display* display, Window window);

// The pointer to (x, y) of `window`'s client area; a click of `button` there.
void MovePointer(Display* display, Window window, int x, int y);
void Click(Display* display, Window window, int x, int y, unsigned button = 1);

} // namespace kw::test
