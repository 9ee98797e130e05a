#include "app/shell/window/PageRoutes.h"

namespace kw {

namespace {

constexpr unsigned kClick = 2;
constexpr unsigned kColourPicked = 27;
constexpr unsigned kEditEnded = 29;

// clang-format off
constexpr PageRoute kRoutes[] = {
    // Accepted and ignored.
    {43, 43, kAnyNotification, PageSlot::None},
    {102, 102, kAnyNotification, PageSlot::None},
    // Profiles: add, delete, rename, import and export; the list's presses, releases and renames.
    {60, 64, kClick, PageSlot::Profiles},
    {66, 66, kAnyNotification, PageSlot::Profiles},
    // Custom keys: keyboard view, function picker, the standard and Fn layer buttons.
    {67, 67, kAnyNotification, PageSlot::Keys},
    {69, 69, kAnyNotification, PageSlot::Keys},
    {68, 68, kClick, PageSlot::Keys},
    {70, 70, kClick, PageSlot::Keys},
    // Lighting: the mode list, keyboard view, sliders (their drags too) and colour edits answer every
    // notification, the colour wheel its pick, the rest their clicks; music and screen options
    // included; 196 fills every key in the per-key mode.
    {71, 72, kAnyNotification, PageSlot::Lighting},
    {114, 116, kAnyNotification, PageSlot::Lighting},
    {107, 107, kColourPicked, PageSlot::Lighting},
    {75, 75, kAnyNotification, PageSlot::Lighting},
    {77, 77, kAnyNotification, PageSlot::Lighting},
    {79, 80, kClick, PageSlot::Lighting},
    {84, 91, kClick, PageSlot::Lighting},
    {93, 101, kClick, PageSlot::Lighting},
    {104, 104, kClick, PageSlot::Lighting},
    {111, 113, kAnyNotification, PageSlot::Lighting},
    {117, 125, kClick, PageSlot::Lighting},
    {127, 127, kClick, PageSlot::Lighting},
    {129, 129, kAnyNotification, PageSlot::Lighting},
    {131, 131, kClick, PageSlot::Lighting},
    {133, 133, kAnyNotification, PageSlot::Lighting},
    {135, 135, kClick, PageSlot::Lighting},
    {137, 137, kAnyNotification, PageSlot::Lighting},
    {139, 139, kClick, PageSlot::Lighting},
    {149, 196, kClick, PageSlot::Lighting},
    // Macros: the macro list and record list, the delay and name edits, the buttons.
    {198, 198, kAnyNotification, PageSlot::Macros},
    {204, 204, kAnyNotification, PageSlot::Macros},
    {214, 214, kEditEnded, PageSlot::Macros},
    {236, 236, kEditEnded, PageSlot::Macros},
    {201, 203, kClick, PageSlot::Macros},
    {208, 213, kClick, PageSlot::Macros},
    {216, 221, kClick, PageSlot::Macros},
    {224, 225, kClick, PageSlot::Macros},
    {229, 231, kClick, PageSlot::Macros},
    {237, 237, kClick, PageSlot::Macros},
    // Macros: inserting the chosen event, inserting a pause.
    {207, 207, kClick, PageSlot::Macros},
    {228, 228, kClick, PageSlot::Macros},
    // Settings: language, start with the session, the resets and the update downloads.
    {240, 245, kClick, PageSlot::Settings},
};
// clang-format on

} // namespace

std::span<const PageRoute> PageRouteTable() {
    return kRoutes;
}

std::optional<PageSlot> FindPageRoute(std::span<const PageRoute> table, unsigned id, unsigned code) {
    for (const PageRoute& route : table) {
        if (id >= route.first && id <= route.last && (route.code == kAnyNotification || route.code == code)) {
            return route.slot;
        }
    }
    return std::nullopt;
}

} // namespace kw
