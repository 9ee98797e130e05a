/*
 * Holds the gallery's page table, which pairs each --page name with the function that runs it. It
 * also holds the runners for pages whose own files export none. Each runner builds its page on the
 * stack and hands it to RunPage, which returns once the window closes. Pages that use the user's
 * language set it before the page exists, so that InitUI labels with it.
 */
#include "tools/vellum-gallery/GalleryPages.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/CloseQuestionPage.h"
#include "tools/vellum-gallery/CombosPage.h"
#include "tools/vellum-gallery/ControlsPage.h"
#include "tools/vellum-gallery/DialogsPage.h"
#include "tools/vellum-gallery/EditorsPage.h"
#include "tools/vellum-gallery/GalleryDialog.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/IndicatorsPage.h"
#include "tools/vellum-gallery/KeyFuncPage.h"
#include "tools/vellum-gallery/KeyboardPage.h"
#include "tools/vellum-gallery/ListsPage.h"
#include "tools/vellum-gallery/MenusPage.h"
#include "tools/vellum-gallery/RecordListPage.h"
#include "tools/vellum-gallery/TabsPage.h"

namespace kw::gallery {

namespace {

// The framework page: a GalleryDialog with no buildPage.
int RunBasics(const GalleryRun& run) {
    GalleryDialog dialog;
    return RunPage(dialog, dialog.onFirstFrame, run, L"VellumUI gallery", vellum::CSize(640, 500));
}

int RunControls(const GalleryRun& run) {
    GalleryDialog dialog;
    // The same window, filled by BuildControlsPage instead and made larger, at 760 by 680.
    dialog.buildPage = BuildControlsPage;
    return RunPage(dialog, dialog.onFirstFrame, run, L"VellumUI gallery: controls", vellum::CSize(760, 680));
}

int RunMenus(const GalleryRun& run) {
    MenusPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: menus", vellum::CSize(640, 500));
}

// The user's language (LANG): English, or Chinese for a Chinese locale.
void UseUserLanguage() {
    // Any locale other than Chinese falls back to English.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
}

int RunDialogs(const GalleryRun& run) {
    // The dialogs speak the user's language.
    UseUserLanguage();
    DialogsPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: dialogs", vellum::CSize(820, 500));
}

int RunCombos(const GalleryRun& run) {
    // The items and labels speak the user's language.
    UseUserLanguage();
    CombosPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: combo boxes", vellum::CSize(640, 500));
}

} // namespace

// The table is built once, on the first call, and the same vector is returned after that; "basics"
// comes first, so it is the page shown without --page.
const std::vector<GalleryPageEntry>& GalleryPageTable() {
    // One page a line.
    // clang-format off
    static const std::vector<GalleryPageEntry> table = {
        {"basics", RunBasics},
        {"controls", RunControls},
        {"menus", RunMenus},
        {"dialogs", RunDialogs},
        {"tabs", RunTabsPage},
        {"combos", RunCombos},
        {"lists", RunListsPage},
        {"recordlist", RunRecordListPage},
        {"indicators", RunIndicatorsPage},
        {"editors", RunEditorsPage},
        {"close", RunCloseQuestionPage},
        {"keyfunc", RunKeyFuncPage},
        {"keyboard", RunKeyboardPage},
    };
    // clang-format on
    return table;
}

} // namespace kw::gallery
