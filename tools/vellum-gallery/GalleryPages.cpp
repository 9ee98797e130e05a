#include "tools/vellum-gallery/GalleryPages.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/ControlsPage.h"
#include "tools/vellum-gallery/DialogsPage.h"
#include "tools/vellum-gallery/GalleryDialog.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/MenusPage.h"
#include "tools/vellum-gallery/TabsPage.h"

namespace kw::gallery {

namespace {

int RunBasics(const GalleryRun& run) {
    GalleryDialog dialog;
    return RunPage(dialog, dialog.onFirstFrame, run, L"VellumUI gallery", vellum::CSize(640, 500));
}

int RunControls(const GalleryRun& run) {
    GalleryDialog dialog;
    dialog.buildPage = BuildControlsPage;
    return RunPage(dialog, dialog.onFirstFrame, run, L"VellumUI gallery: controls", vellum::CSize(760, 680));
}

int RunMenus(const GalleryRun& run) {
    MenusPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: menus", vellum::CSize(640, 500));
}

int RunDialogs(const GalleryRun& run) {
    // The dialogs speak the user's language (LANG): English, or Chinese for a Chinese locale.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    DialogsPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: dialogs", vellum::CSize(820, 500));
}

} // namespace

const std::vector<GalleryPageEntry>& GalleryPageTable() {
    static const std::vector<GalleryPageEntry> table = {
        {"basics", RunBasics},
        {"controls", RunControls},
        {"menus", RunMenus},
        {"dialogs", RunDialogs},
        {"tabs", RunTabsPage},
    };
    return table;
}

} // namespace kw::gallery
