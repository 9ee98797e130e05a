/*
 * Builds the tabs page inside a GalleryDialog: a page bar, a vertical MTabCtrl with one page per
 * kNavigation entry, and an icon-only horizontal MTabCtrl for every entry but the first. Each page
 * is a tab panel holding a title and a note in the chosen language. RunTabsPage fixes the language
 * and hands the builder to the dialog.
 */
#include "tools/vellum-gallery/TabsPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/GalleryDialog.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/MTabCtrl.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"

#include <iterator>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr unsigned kNavigationId = 100;
constexpr unsigned kIconStripId = 101;
constexpr int kTop = 48;

// One navigation entry: the skin icon, the tab name and the line shown on its page, each in
// English and in Chinese.
struct TabText {
    const wchar_t* icon;
    const wchar_t* english;
    const wchar_t* chinese;
    const wchar_t* englishNote;
    const wchar_t* chineseNote;
};

const TabText kNavigation[] = {
    {L"icon/tab_home.png", L"Home", L"主页", L"The keyboard, its profile and its connection.",
     L"键盘、当前配置与连接状态。"},
    {L"icon/tab_customkey.png", L"Keys", L"按键", L"Give any key another function.",
     L"为任意按键指定其他功能。"},
    {L"icon/tab_macro.png", L"Macros", L"宏", L"Record key presses and play them back.", L"录制按键并回放。"},
    {L"icon/tab_light.png", L"Lighting", L"灯光", L"Effects, colours and brightness.", L"灯效、颜色与亮度。"},
    {L"icon/tab_config.png", L"Settings", L"设置", L"Language, start-up and updates.", L"语言、启动与更新。"},
};

// A page of `tabs` over `rect` with a title and a line of text.
MControl* AddPage(MTabCtrl& tabs, unsigned id, CRect rect, const wchar_t* title, const wchar_t* note) {
    // Returns null when the tab control refuses the panel; the two labels take ids derived from
    // the page id, so page 200 holds 2000 and 2001.
    MControl* page = tabs.CreatePanel(L"MTabLayout", id, rect);
    if (!page) {
        return nullptr;
    }
    AddLabel(*page, id * 10, CRect(rect.left, rect.top, rect.right, rect.top + 32), title, 18,
             palette::kText);
    AddLabel(*page, id * 10 + 1, CRect(rect.left, rect.top + 36, rect.right, rect.top + 60), note, 13,
             palette::kTextSecondary);
    return page;
}

void BuildTabsPage(MDialog& dialog, CRect client) {
    AddPageBar(dialog, client, GalleryDialog::kCloseId);
    const bool chinese = Chinese();

    // The navigation: a column of 80 x 80 tabs on the surface colour, pages to its right.
    if (auto* strip = dialog.CreateArea<CArea>(2, CRect(1, kTop, 81, client.bottom - 1))) {
        strip->SetColor(ARGBToColorRef(palette::kSurface));
    }
    auto* navigation =
        dialog.CreateControl<MTabCtrl>(kNavigationId, CRect(1, kTop, client.right - 1, client.bottom - 1));
    navigation->SetTabType(MTabCtrl::kVertical);
    navigation->SetTabCtrlWidth(80);
    navigation->SetTabCtrlHeight(80);
    navigation->EnableAnimateChangeTab(1);
    // Starts at x 110, clear of the 80-pixel tab column; every navigation page shares this area.
    const CRect pageArea(110, kTop + 20, client.right - 20, 200);
    // Navigation pages take ids 200 to 204; the icon loop below carries on with 205 to 208.
    unsigned id = 200;
    for (const TabText& tab : kNavigation) {
        MControl* page = AddPage(*navigation, id, pageArea, chinese ? tab.chinese : tab.english,
                                 chinese ? tab.chineseNote : tab.englishNote);
        const int index = navigation->InsertItem(id, chinese ? tab.chinese : tab.english, tab.icon, page);
        navigation->SetTabTooltip(index, chinese ? tab.chineseNote : tab.englishNote);
        ++id;
    }
    // Layout is refreshed after all five items are in, then the first tab, Home, is selected.
    navigation->SetItemHeight(80, 80, 1);
    navigation->RefreshItems();
    navigation->SetSelectItem(0);

    // A horizontal strip of icons with pages below it.
    if (auto* band = dialog.CreateArea<CArea>(3, CRect(100, 216, client.right - 10, 278))) {
        band->SetColor(ARGBToColorRef(palette::kRaised));
        band->SetFrame(1, palette::kBorder, 1);
    }
    auto* icons = dialog.CreateControl<MTabCtrl>(kIconStripId, CRect(110, 220, client.right - 20, 420));
    icons->SetTabType(MTabCtrl::kHorizontal);
    icons->SetTabCtrlHeight(54);
    const CRect iconPages(120, 296, client.right - 20, 400);
    // Starts at 1, leaving out Home, so the strip has four icons.
    for (size_t i = 1; i < std::size(kNavigation); ++i) {
        const TabText& tab = kNavigation[i];
        MControl* page = AddPage(*icons, id, iconPages, chinese ? tab.chinese : tab.english,
                                 chinese ? tab.chineseNote : tab.englishNote);
        // The tab's text is empty, so the name goes into its tooltip instead of the note.
        const int index = icons->InsertItem(id, L"", tab.icon, page);
        icons->SetTabTooltip(index, chinese ? tab.chinese : tab.english);
        ++id;
    }
    icons->SetItemWidth(64, 64, 1);
    // Index 2 of the strip is Lighting: Keys is 0 and Macros 1.
    icons->SetSelectItem(2);
}

} // namespace

int RunTabsPage(const GalleryRun& run) {
    // Labels in the user's language (LANG): English, or Chinese for a Chinese locale.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    GalleryDialog dialog;
    dialog.buildPage = BuildTabsPage;
    return RunPage(dialog, dialog.onFirstFrame, run, L"VellumUI gallery: tabs", CSize(760, 520));
}

} // namespace kw::gallery
