#pragma once

// One step of a macro as CRecordList shows it: the event's name, its kind (2 a key press, 3 a key
// release, anything else shows no kind), its value (a key code or whatever the macro model keeps;
// not shown) and the delay after it in milliseconds.

#include "ui/framework/Geometry.h"

#include <string>

namespace vellum {

struct RecordItem {
    std::wstring text;
    int type = 0;
    int value = 0;
    int delay = 0;
    CRect rect; // the row as last painted, relative to the first shown row
};

} // namespace vellum
