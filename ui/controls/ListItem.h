#pragma once

// One row of DListBox or MListBox: its text, the image it shows (an index into the list's image list)
// and a value the program keeps with it.

#include <string>

namespace vellum {

struct ListItem {
    std::wstring text;
    int image = -1;
    long data = 0;
};

} // namespace vellum
