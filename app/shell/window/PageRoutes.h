#pragma once

// Which page handles a control notification: a table of control id ranges, each with the
// notification it answers (or any), in the order the window looks them up. The frame's own ids
// (close, minimise, the addresses, the tab control, the device list) are the window's and are not
// here; ids that are accepted and do nothing route to PageSlot::None.

#include <cstddef>
#include <optional>
#include <span>

namespace kw {

// The pages the window routes to. Profiles are a part of the custom-keys tab with ids of their own.
enum class PageSlot {
    None, // accepted, nothing to do
    Profiles,
    Keys,
    Macros,
    Lighting,
    Settings,
};
inline constexpr std::size_t kPageSlotCount = 6;

inline constexpr unsigned kAnyNotification = ~0u;

struct PageRoute {
    unsigned first;
    unsigned last;
    unsigned code; // kAnyNotification: every notification
    PageSlot slot;
};

// The window's table.
std::span<const PageRoute> PageRouteTable();

// The page for a notification, looked up in `table`; nothing when no route matches (the window
// then answers 0).
std::optional<PageSlot> FindPageRoute(std::span<const PageRoute> table, unsigned id, unsigned code);

} // namespace kw
