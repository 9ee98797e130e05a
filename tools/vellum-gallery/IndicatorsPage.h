#pragma once

// The gallery's "indicators" page: the keyboard list with a connected, a current and a known but
// unplugged keyboard; batteries at several levels and charging; a level bar; the update button with its
// badge and download buttons, one of them mid-download. Labelled in the user's language (LANG).
// Pressing a keyboard makes it current, the update button clears its badge and a download button runs
// a short pretend download.

#include "tools/vellum-gallery/GalleryPages.h"
#include "tools/vellum-gallery/PageDialog.h"

namespace kw::gallery {

class IndicatorsPage : public PageDialog {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kDevicesId = 56;
    static constexpr unsigned kCurrentId = 57;
    static constexpr unsigned kLevelId = 60;
    static constexpr unsigned kUpgradeId = 244;
    static constexpr unsigned kDownloadId = 245;
    static constexpr unsigned kIdleDownloadId = 246;
    static constexpr unsigned kDownloadTimer = 1;
    static constexpr unsigned kDownloadStepMs = 80;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    int OnTimer(unsigned id) override;

private:
    // Shows which keyboard is current under the list.
    void ShowCurrent();

    // The download button that runs, 0 for none.
    unsigned downloading_ = 0;
};

int RunIndicatorsPage(const GalleryRun& run);

} // namespace kw::gallery
