/*
 * Builds the key function page. It has two KeyFuncControl pickers on framed panels and one label
 * under the large picker. AddPicker sets up each picker with the default descriptions, plus the
 * kChinese texts for a Chinese user, and ShowPicked fills the label. InitUI checks a starting item
 * in each picker and writes the label once. A press in either picker goes through OnMessage, which
 * checks the pressed item and rewrites the shared label; RunKeyFuncPage picks English or Chinese
 * before the page is created and run.
 */
#include "tools/vellum-gallery/KeyFuncPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/KeyFuncControl.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr int kLeft = 30;
constexpr int kTop = 64;
// Label ids 1001 and 1003 come from this base, clear of the panel ids 2 and 4, the picker and
// result ids 60 to 62 and the close id 900.
constexpr unsigned kLabelIdBase = 1000;

// The icon functions' descriptions in Chinese; English ones come with the picker.
struct Description {
    int value;
    const wchar_t* chinese;
};

// Applied after UseDefaultDescriptions, so each entry replaces the default text of the item with
// that value; values not listed keep their default.
const Description kChinese[] = {
    {249, L"我的电脑"}, {242, L"计算器"},     {240, L"邮件"},   {232, L"媒体播放器"}, {238, L"播放/暂停"},
    {236, L"停止"},     {237, L"上一曲"},     {239, L"下一曲"}, {233, L"音量减"},     {234, L"音量加"},
    {235, L"静音"},     {241, L"浏览器主页"}, {246, L"刷新"},   {245, L"停止加载"},   {243, L"后退"},
    {244, L"前进"},     {248, L"收藏夹"},     {247, L"搜索"},
};

KeyFuncControl* AddPicker(MDialog& page, unsigned id, CRect rect) {
    auto* picker = page.CreateControl<KeyFuncControl>(id, rect, 1);
    picker->InitItemInfo();
    picker->SetImage(L"img_customkey.png", 3);
    picker->SetFont(picker->GetTextFont(), 12, 0);
    picker->SetTextColor(palette::kText);
    picker->UseDefaultDescriptions();
    if (Chinese()) {
        for (const Description& d : kChinese) {
            picker->SetItemDesc(d.value, d.chinese);
        }
    }
    return picker;
}

} // namespace

void KeyFuncPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);

    AddLabel(*this, kLabelIdBase + 1, CRect(kLeft, kTop, kLeft + 600, kTop + 22),
             Say(L"Key functions: pick one for the chosen key", L"按键功能：为所选按键选择一项"), 13,
             palette::kTextSecondary);
    // The panel reaches 10 px past the picker on every side: the picker spans kTop+38 to kTop+274,
    // the panel kTop+28 to kTop+284.
    if (auto* panel = CreateArea<CArea>(2, CRect(kLeft - 10, kTop + 28, kLeft + 914, kTop + 284))) {
        panel->SetColor(ARGBToColorRef(palette::kSurface));
        panel->SetFrame(1, palette::kBorder, 1);
    }
    auto* picker = AddPicker(*this, kPickerId, CRect(kLeft, kTop + 38, kLeft + 904, kTop + 274));
    picker->SetItemCheckByItemData(74, 0, 0);
    AddLabel(*this, kPickedId, CRect(kLeft, kTop + 292, kLeft + 600, kTop + 316), L"", 13, palette::kText);
    // Must come after the kPickedId label is added, since ShowPicked writes nothing when that
    // label is missing.
    ShowPicked(kPickerId);

    AddLabel(*this, kLabelIdBase + 3, CRect(kLeft, kTop + 330, kLeft + 600, kTop + 352),
             Say(L"A smaller picker scrolls with the wheel or its bars", L"较小的选择器可用滚轮或滚动条滚动"),
             13, palette::kTextSecondary);
    if (auto* panel = CreateArea<CArea>(4, CRect(kLeft - 10, kTop + 358, kLeft + 430, kTop + 484))) {
        panel->SetColor(ARGBToColorRef(palette::kSurface));
        panel->SetFrame(1, palette::kBorder, 1);
    }
    // Checking item 235 here does not touch the shared label, which keeps showing the large picker
    // until the small one is pressed.
    auto* small = AddPicker(*this, kSmallPickerId, CRect(kLeft, kTop + 366, kLeft + 420, kTop + 476));
    small->SetItemCheckByItemData(235, 0, 0);
}

void KeyFuncPage::ShowPicked(unsigned id) {
    auto* picker = dynamic_cast<KeyFuncControl*>(GetControl(id));
    auto* label = dynamic_cast<MText*>(GetControl(kPickedId));
    if (!picker || !label) {
        return;
    }
    int first = 0;
    int value = 0;
    int data2 = 0;
    int data3 = 0;
    std::wstring text;
    // If the picker reports no current item, the checked item's value and text are used instead.
    if (!picker->GetCurItemData(first, value, data2, data3, text)) {
        const int checked = picker->GetCheckedItem();
        value = picker->GetItemValue(checked);
        text = picker->GetItemText(checked);
    }
    std::wstring line = Say(L"Chosen: ", L"已选：");
    // A value of 0 reads as none; otherwise the text is followed by the value, so an item with
    // value 235 shows as its text then (235).
    line += value != 0 ? text + L" (" + std::to_wstring(value) + L")" : Say(L"none", L"无");
    label->SetTitle(line.c_str());
}

long KeyFuncPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long) {
    if ((id == kPickerId || id == kSmallPickerId) && code == kNotifyPress) {
        // A negative wParam, read as signed, is ignored, and so is a press whose item data cannot
        // be read.
        if (static_cast<int>(wParam) >= 0) {
            if (auto* picker = dynamic_cast<KeyFuncControl*>(GetControl(id))) {
                int first = 0;
                int value = 0;
                int data2 = 0;
                int data3 = 0;
                std::wstring text;
                if (picker->GetCurItemData(first, value, data2, data3, text)) {
                    ShowPicked(id);
                    // Checks the pressed item by its full data triple, so the check mark follows
                    // the press in whichever picker sent it.
                    picker->SetItemCheckByItemData(value, data2, data3);
                }
            }
        }
        // Picker messages return here, before the close test.
        return 0;
    }
    if (id == kCloseId && code == kNotifyClick) {
        DoClose();
    }
    return 0;
}

int RunKeyFuncPage(const GalleryRun& run) {
    // Labels and descriptions in the user's language (LANG): English, or Chinese for a Chinese locale.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    KeyFuncPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: key functions", CSize(980, 580));
}

} // namespace kw::gallery
