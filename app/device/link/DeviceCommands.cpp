/*
 * Fills a slot table by seeding it with the query request; a failure leaves all zeros.
 */
#include "app/device/link/DeviceCommands.h"

namespace kw {

bool DeviceCommands::QuerySlots(SlotTable& table) {
    table.fill(0);
    const FeatureReport request = QuerySlotsRequest();
    std::copy(request.begin(), request.end(), table.begin());
    if (!hid_.QuerySlots(table)) {
        table.fill(0);
        return false;
    }
    return true;
}

} // namespace kw
