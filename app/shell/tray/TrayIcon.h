#pragma once

// The program's icon in the desktop's notification area, with its menu. An implementation tells its
// listener when the icon was activated or a menu entry chosen, and whether a host shows the icon at
// all: without one, closing the window must not hide it.

#include <cstdint>
#include <string>
#include <vector>

namespace kw {

// One picture of the icon: width x height pixels, 32-bit ARGB, not premultiplied, row by row.
struct TrayPixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

struct TrayMenuEntry {
    int id = 0;
    std::wstring label;
};

class TrayListener {
public:
    virtual ~TrayListener() = default;
    // The icon was activated (clicked): the window is wanted.
    virtual void OnTrayActivate() {}
    // A menu entry was chosen.
    virtual void OnTrayCommand(int /*id*/) {}
    // The host leaves the menu to the program: show it at this screen point.
    virtual void OnTrayMenu(int /*x*/, int /*y*/) {}
    // A host started or stopped showing the icon.
    virtual void OnTrayShown(bool /*shown*/) {}
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Adds the icon (or changes its pictures and tooltip). No pictures: an icon without a picture.
    virtual void Show(std::vector<TrayPixmap> pictures, const std::wstring& tooltip) = 0;
    // The menu's entries, in order (also while shown: the host hears of the change).
    virtual void SetMenu(std::vector<TrayMenuEntry> entries) = 0;
    // Takes the icon away; nothing when it is not there.
    virtual void Remove() = 0;
    // Any thread: a host shows the icon now.
    virtual bool HostShows() const = 0;
};

} // namespace kw
