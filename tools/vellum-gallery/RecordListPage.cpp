/*
 * Builds a page bar, column headings over a framed list and a status label, fills a CRecordList
 * with the steps below and selects one row; after the first paint the list's ShowEdit is called.
 * OnMessage turns the list's notifications into a line of status text, and RunRecordListPage picks
 * the language before the page is built.
 */
#include "tools/vellum-gallery/RecordListPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "ui/controls/CRecordList.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr int kHeadTop = 60;
constexpr int kHeadHeight = 30;
// Eight whole rows.
const CRect kListRect(40, kHeadTop + kHeadHeight + 6,
                      40 + CRecordList::kDelayLeft + CRecordList::kDelayWidth + 10,
                      kHeadTop + kHeadHeight + 6 + 8 * CRecordList::kRowHeight);
// Index 12 is the Enter key-down step, below the eight rows the list shows at once.
constexpr int kSelectedRow = 12;

// One recorded event in the form AddString takes it; type 1 is a mouse click, whose key text is
// replaced by the page language's own label.
struct Step {
    const wchar_t* key;
    int type; // 2 down, 3 up
    int code;
    int delay;
};

// "Hello" typed with Shift held for the capital, then Enter.
const Step kSteps[] = {
    {L"Shift", 2, 225, 32}, {L"H", 2, 11, 85},     {L"H", 3, 11, 40},          {L"Shift", 3, 225, 120},
    {L"E", 2, 8, 70},       {L"E", 3, 8, 55},      {L"L", 2, 15, 90},          {L"L", 3, 15, 60},
    {L"L", 2, 15, 110},     {L"L", 3, 15, 45},     {L"O", 2, 18, 75},          {L"O", 3, 18, 300},
    {L"Enter", 2, 40, 10},  {L"Enter", 3, 40, 10}, {L"Left click", 1, 1, 500},
};

} // namespace

void RecordListPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);

    // Column headings over the list's three columns.
    if (auto* head =
            CreateArea<CArea>(2, CRect(kListRect.left, kHeadTop, kListRect.right, kHeadTop + kHeadHeight))) {
        head->SetColor(ARGBToColorRef(palette::kSurface));
    }
    if (auto* back = CreateArea<CArea>(3, kListRect)) {
        back->SetColor(ARGBToColorRef(palette::kRaised));
        back->SetFrame(1, palette::kBorder, 1);
    }
    // left is measured from the list's left edge, so the headings line up with the list's columns
    // once kListRect.left is added.
    const struct {
        int left;
        int width;
        const wchar_t* english;
        const wchar_t* chinese;
    } heads[] = {{CRecordList::kTextLeft, CRecordList::kTextWidth, L"Event", L"事件"},
                 {CRecordList::kKindLeft, CRecordList::kKindWidth, L"Action", L"动作"},
                 {CRecordList::kDelayLeft, CRecordList::kDelayWidth, L"Delay (ms)", L"延时（毫秒）"}};
    // The three headings get ids 1000, 1001 and 1002.
    unsigned id = 1000;
    for (const auto& h : heads) {
        const int left = kListRect.left + h.left;
        auto* text = CreateControl<MText>(id++, CRect(left, kHeadTop, left + h.width, kHeadTop + kHeadHeight),
                                          Say(h.english, h.chinese));
        text->SetFontWidth(13);
        text->SetTextColor(palette::kTextSecondary);
        text->SetAlignment(kAlignCenter, kVAlignCenter);
    }

    list_ = CreateControl<CRecordList>(kListId, kListRect);
    list_->SetFontWidth(14);
    list_->SetKindTexts(Say(L"Key Down", L"按下"), Say(L"Key Up", L"弹起"));
    for (const Step& step : kSteps) {
        list_->AddString(step.type == 1 ? Say(L"Left click", L"鼠标左键") : step.key, step.type, step.code,
                         step.delay);
    }
    list_->SetCurSel(kSelectedRow);

    // Sits to the right of the list, 120 pixels tall, and OnMessage overwrites its text.
    status_ = CreateControl<MText>(
        kStatusId, CRect(kListRect.right + 20, kListRect.top, client.right - 20, kListRect.top + 120),
        Say(L"Press a delay to change it.", L"点击延时可修改。"));
    status_->SetFontWidth(13);
    status_->SetTextColor(palette::kTextSecondary);
}

// Runs after the first paint; list_ stays null when the list could not be created, and then
// nothing opens.
void RecordListPage::OpenPopups() {
    if (list_) {
        list_->ShowEdit();
    }
}

long RecordListPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    if (id == kCloseId && code == kNotifyClick) {
        DoClose();
        return 0;
    }
    if (id != kListId || !list_) {
        return 0;
    }
    std::wstring text;
    // An ended edit names its row in lParam, while a press or right click names it in wParam; a
    // row with no record leaves text empty.
    if (code == kNotifyEditEnded) {
        if (const auto item = list_->GetRecordItem(static_cast<int>(lParam))) {
            text = Say(L"Delay: ", L"延时：") + std::to_wstring(item->delay) + L" ms";
        }
    } else if (code == kNotifyPress || code == kNotifyRightClick) {
        if (const auto item = list_->GetRecordItem(static_cast<int>(wParam))) {
            text = item->text + L"  " + list_->KindText(item->type);
        }
    }
    // Empty text leaves the previous status showing.
    if (!text.empty() && status_) {
        status_->SetTitle(text.c_str());
        status_->UpdateControl(1, 0);
    }
    return 0;
}

int RunRecordListPage(const GalleryRun& run) {
    // The headings and kinds speak the user's language (LANG).
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    RecordListPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: macro record list", CSize(720, 500));
}

} // namespace kw::gallery
