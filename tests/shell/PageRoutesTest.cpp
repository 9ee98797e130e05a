/*
 * Tests how FindPageRoute maps a control id and notification code to a page through the routes
 * PageRouteTable returns. A table of cases checks lookups against the real table, including some
 * codes and ids that must find nothing. A second test walks every pair of routes and rejects any
 * two whose inclusive id ranges meet on a code both answer, counting kAnyNotification as every
 * code. A last test checks that an empty table never yields a page.
 */
#include "app/shell/window/PageRoutes.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

// An empty slot expects no route at all, unlike PageSlot::None, which expects a route that names
// no page.
struct RouteCase {
    unsigned id;
    unsigned code;
    std::optional<PageSlot> slot;
};

TEST(PageRoutes, NotificationsReachTheirPage) {
    // The code takes part in the match: id 207 reaches Macros with code 2 but nothing with code 1,
    // and 0 and ~0u find no route.
    const RouteCase cases[] = {
        {60, 2, PageSlot::Profiles},  {64, 2, PageSlot::Profiles},  {61, 1, std::nullopt},
        {66, 1, PageSlot::Profiles},  {66, 29, PageSlot::Profiles}, {67, 29, PageSlot::Keys},
        {68, 2, PageSlot::Keys},      {68, 1, std::nullopt},        {70, 2, PageSlot::Keys},
        {69, 5, PageSlot::Keys},      {71, 1, PageSlot::Lighting},  {107, 27, PageSlot::Lighting},
        {107, 2, std::nullopt},       {101, 2, PageSlot::Lighting}, {102, 2, PageSlot::None},
        {128, 2, std::nullopt},       {139, 2, PageSlot::Lighting}, {195, 2, PageSlot::Lighting},
        {196, 2, PageSlot::Lighting}, {197, 2, std::nullopt},       {75, 8, PageSlot::Lighting},
        {112, 8, PageSlot::Lighting}, {214, 29, PageSlot::Macros},  {214, 2, std::nullopt},
        {129, 8, PageSlot::Lighting}, {133, 8, PageSlot::Lighting}, {137, 8, PageSlot::Lighting},
        {236, 29, PageSlot::Macros},  {204, 5, PageSlot::Macros},   {215, 2, std::nullopt},
        {237, 2, PageSlot::Macros},   {240, 2, PageSlot::Settings}, {245, 2, PageSlot::Settings},
        {246, 2, std::nullopt},       {43, 2, PageSlot::None},      {228, 2, PageSlot::Macros},
        {41, 2, std::nullopt},        {0, 2, std::nullopt},         {~0u, 2, std::nullopt},
        {207, 2, PageSlot::Macros},   {207, 1, std::nullopt},       {228, 1, std::nullopt},
    };
    for (const RouteCase& c : cases) {
        // Without this trace a failure would print only the two slots, not which id and code
        // produced them.
        SCOPED_TRACE("id " + std::to_string(c.id) + " code " + std::to_string(c.code));
        EXPECT_EQ(FindPageRoute(PageRouteTable(), c.id, c.code), c.slot);
    }
}

// Two routes answering the same notification of the same id would leave the second page deaf.
TEST(PageRoutes, NoNotificationHasTwoPages) {
    const auto table = PageRouteTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // A route whose first id equals its last answers exactly one id.
        EXPECT_LE(table[i].first, table[i].last) << "route " << i;
        for (size_t j = i + 1; j < table.size(); ++j) {
            // Inclusive ranges meet when each starts before the other ends: [60, 64] and [64, 70]
            // share 64.
            const bool idsOverlap = table[i].first <= table[j].last && table[j].first <= table[i].last;
            const bool codesOverlap = table[i].code == kAnyNotification ||
                                      table[j].code == kAnyNotification || table[i].code == table[j].code;
            EXPECT_FALSE(idsOverlap && codesOverlap) << "routes " << i << " and " << j;
        }
    }
}

TEST(PageRoutes, AnEmptyTableRoutesNothing) {
    // The pair 60 and 2 reaches Profiles in the real table, so here only the missing routes
    // explain the empty answer.
    EXPECT_EQ(FindPageRoute({}, 60, 2), std::nullopt);
}

} // namespace
} // namespace kw
