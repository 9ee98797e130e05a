#pragma once

// One tab of MTabCtrl, owned by the control: its picture strip, where the layout put it, its text and
// the page shown while it is selected.

#include "ui/framework/Geometry.h"
#include "ui/framework/Image.h"

#include <memory>
#include <string>

namespace vellum {

class MControl;

struct TabItemInfo {
    int visible = 1;
    std::unique_ptr<Image> image; // null when none was given or it could not be loaded
    int sliceWidth = 0;           // image width / state count
    int imageHeight = 0;
    int stateCount = 3;
    CRect rect; // set by the layout; empty while the tab is hidden
    std::wstring text;
    unsigned id = 0;
    CRect markerRect; // set by the layout; left empty
    int markerState = 0;
    int tooltip = 0; // 1 while `tooltipText` is shown over the hovered tab
    std::wstring tooltipText;
    MControl* page = nullptr; // not owned
};

} // namespace vellum
