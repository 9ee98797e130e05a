/*
 * Fills the gallery window either through buildPage or with the framework page, and handles that
 * page's clicks. The framework page has two areas, toggle, message and progress buttons, and a
 * disabled button 904 that the toggle flips. It also has a scrolling list of kRows buttons.
 * progress_ is the only state kept between clicks.
 */
#include "tools/vellum-gallery/GalleryDialog.h"

#include "tools/vellum-gallery/GalleryButton.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/ScrollingList.h"
#include "ui/controls/ControlPalette.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/WindowApi.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

void GalleryDialog::InitUI(CRect client) {
    // A set buildPage replaces the framework page entirely; nothing below is created.
    if (buildPage) {
        buildPage(*this, client);
        return;
    }
    // Title bar, side areas.
    if (auto* side = CreateArea<CArea>(2, CRect(20, 60, 300, 400))) {
        side->SetTransparent(10, 70, RGB(0x10, 0xA8, 0xFD));
    }
    if (auto* framed = CreateArea<CArea>(3, CRect(320, 60, 600, 140))) {
        framed->SetColor(ARGBToColorRef(palette::kRaised));
        framed->SetFrame(1, ARGB(0xFF10A8FD), 1);
    }

    if (GalleryButton* close = AddPageBar(*this, client, kCloseId)) {
        close->SetTooltip(L"Close the gallery");
    }
    CreateControl<GalleryButton>(kToggleId, CRect(332, 80, 466, 116), L"Enable/disable");
    CreateControl<GalleryButton>(kMessageId, CRect(474, 80, 588, 116), L"Message 消息");
    CreateControl<GalleryButton>(kProgressId, CRect(340, 160, 460, 196), L"Progress");
    auto* disabled = CreateControl<GalleryButton>(904, CRect(470, 160, 590, 196), L"Disabled");
    disabled->SetEnabled(0);

    auto* list = CreateControl<ScrollingList>(kListId, CRect(40, 80, 280, 380));
    // Row i gets id 1000 + i and sits 40 pixels below the previous one; rows 1, 4, 7 and so on
    // also carry a Chinese word.
    for (int i = 0; i < kRows; ++i) {
        const std::wstring title = L"Row " + std::to_wstring(i + 1) + (i % 3 == 0 ? L" 键盘" : L"");
        list->CreateControl<GalleryButton>(1000 + i, CRect(50, 90 + i * 40, 260, 120 + i * 40),
                                           title.c_str());
    }
    // With 30 rows the list scrolls over 20 + 30 * 40 = 1220 pixels.
    list->SetVirtualHeight(20 + kRows * 40);
}

long GalleryDialog::OnMessage(unsigned id, unsigned code, unsigned, long) {
    if (code != kNotifyClick) {
        return 0;
    }
    switch (id) {
    case kCloseId:
        DoClose();
        break;
    case kToggleId:
        if (MControl* target = GetControl(904)) {
            target->SetEnabled(!target->IsEnabled());
        }
        break;
    case kMessageId:
        SetMessage(L"Saved to the keyboard · 已保存", CRect(320, 420, 620, 480), kMsgInfo);
        break;
    case kProgressId:
        // Each click adds 25, so the bar reads 25, 50, 75 and 100, then wraps to 0.
        progress_ = progress_ >= 100 ? 0 : progress_ + 25;
        SetProgress(progress_, L"Downloading " + std::to_wstring(progress_) + L"%", CRect());
        break;
    default:
        // Only list rows have ids from 1000 up; id 1000 reads as "Row 1".
        if (id >= 1000) {
            SetMessage(L"Row " + std::to_wstring(id - 999) + L" clicked", CRect(320, 420, 620, 480),
                       kMsgInfo);
        }
        break;
    }
    return 0;
}

} // namespace kw::gallery
