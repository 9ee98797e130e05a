/*
 * Builds the lists page: a DListBox of ten profiles with image-list icons and an edit image, and
 * an MListBox of eight lighting modes. Each list has a caption above and a framed background
 * behind, and a status line sits below both. The image lists are members, so the pointers the
 * lists are given stay valid for the page's life. OpenPopups starts a rename in the profile list,
 * and OnMessage turns renames, presses and double-clicks into a status line.
 */
#include "tools/vellum-gallery/ListsPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/DListBox.h"
#include "ui/controls/MListBox.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr int kTop = 60;
constexpr int kLabelHeight = 22;
// Nine profile rows and eight mode rows, whole.
const CRect kProfilesRect(30, kTop + kLabelHeight + 8, 300, kTop + kLabelHeight + 8 + 9 * 32);
// Both lists start 8 px under the 22 px captions; the profile rect is 288 px tall, the mode rect
// 240 px.
const CRect kModesRect(340, kTop + kLabelHeight + 8, 610, kTop + kLabelHeight + 8 + 8 * 30);

// Caption above a list: it takes the list's left and right but its own band from kTop to kTop+22.
void AddLabel(MDialog& page, unsigned id, const CRect& list, const wchar_t* text) {
    auto* label =
        page.CreateControl<MText>(id, CRect(list.left, kTop, list.right, kTop + kLabelHeight), text);
    label->SetFontWidth(13);
    label->SetTextColor(palette::kTextSecondary);
}

// A raised panel with a border behind a list.
void AddBackground(MDialog& page, unsigned id, const CRect& list) {
    // Uses the list's own rect, and is created before the list it backs.
    if (auto* back = page.CreateArea<CArea>(id, list)) {
        back->SetColor(ARGBToColorRef(palette::kRaised));
        back->SetFrame(1, palette::kBorder, 1);
    }
}

} // namespace

void ListsPage::InitUI(CRect client) {
    AddPageBar(*this, client, kCloseId);

    AddLabel(*this, 1001, kProfilesRect, Say(L"Profiles (F2 or Enter renames)", L"配置（F2 或回车重命名）"));
    AddBackground(*this, 1002, kProfilesRect);
    profiles_ = CreateControl<DListBox>(kProfilesId, kProfilesRect);
    profiles_->SetImage(L"icon/icon_circle.png", 2);
    profiles_->SetEditImage(L"img_edit.png", 4);
    profiles_->SetHoverColor(palette::kRaisedHover);
    profiles_->SetSelectColor(palette::kPressedFace);
    profileIcons_.AddImage(L"icon/icon_keyboard.png", 1, 1);
    profileIcons_.AddImage(L"icon/icon_macro.png", 2, 1);
    profileIcons_.AddImage(L"icon/icon_lightmode.png", 3, 1);
    profileIcons_.SetDrawImgSize(CSize(20, 20));
    profiles_->SetImageList(&profileIcons_);
    profiles_->EnableShowEdit(1);
    const wchar_t* names[][2] = {{L"Office", L"办公"},         {L"Gaming", L"游戏"},
                                 {L"Streaming", L"直播"},      {L"Photo editing", L"修图"},
                                 {L"Programming", L"编程"},    {L"Travel laptop", L"出差笔记本"},
                                 {L"Night mode", L"夜间模式"}, {L"Shared desk", L"共用工位"},
                                 {L"Profile 9", L"配置 9"},    {L"Profile 10", L"配置 10"}};
    // Item data runs 1 to 10 and the image index cycles 0, 1, 2 through the three profile icons:
    // item data 4 gets image (4-1)%3 = 0.
    long data = 1;
    for (const auto& name : names) {
        profiles_->AddString(Say(name[0], name[1]), data, static_cast<int>(data - 1) % 3);
        ++data;
    }
    profiles_->SetCurSel(1);

    AddLabel(*this, 1003, kModesRect, Say(L"Lighting modes", L"灯效模式"));
    AddBackground(*this, 1004, kModesRect);
    modes_ = CreateControl<MListBox>(kModesId, kModesRect);
    modes_->SetHoverColor(palette::kRaisedHover);
    modes_->SetSelectColor(palette::kPressedFace);
    modeIcons_.AddImage(L"icon/icon_lightmode.png", 1, 1);
    modeIcons_.AddImage(L"icon/icon_circle.png", 2, 2);
    modeIcons_.SetDrawImgSize(CSize(16, 16));
    modes_->SetImageList(&modeIcons_);
    const wchar_t* modes[][2] = {
        {L"Static", L"常亮"},           {L"Breathing", L"呼吸"},         {L"Wave", L"波浪"},
        {L"Ripple", L"涟漪"},           {L"Reactive", L"触发"},          {L"Spectrum cycle", L"光谱循环"},
        {L"Music rhythm", L"音乐律动"}, {L"Screen colours", L"屏幕取色"}};
    int image = 0;
    for (const auto& mode : modes) {
        // Mode rows alternate image 0 and image 1 as image % 2 goes 0, 1, 0, 1.
        modes_->AddString(Say(mode[0], mode[1]), image % 2);
        ++image;
    }
    modes_->SetCurSel(2);

    // At y 420 the status sits below both lists, whose bottoms are at 378 and 330.
    status_ = CreateControl<MText>(kStatusId, CRect(30, 420, 610, 450), L"");
    status_->SetFontWidth(13);
    status_->SetTextColor(palette::kTextSecondary);
}

void ListsPage::OpenPopups() {
    if (profiles_) {
        profiles_->ShowEdit();
    }
}

long ListsPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    if (id == kCloseId && code == kNotifyClick) {
        DoClose();
        return 0;
    }
    std::wstring text;
    // A finished rename reports its row in lParam and a press in wParam; the mode list is read
    // through its current selection instead.
    if (id == kProfilesId && code == kNotifyEditEnded) {
        text = Say(L"Renamed to: ", L"已重命名为：") + profiles_->GetItemText(static_cast<int>(lParam));
    } else if (id == kProfilesId && code == kNotifyPress) {
        text = Say(L"Profile: ", L"配置：") + profiles_->GetItemText(static_cast<int>(wParam));
    } else if (id == kModesId && (code == kNotifyPress || code == kNotifyDoubleClick)) {
        text = Say(L"Lighting mode: ", L"灯效模式：") + modes_->GetItemText(modes_->GetCurSel());
    }
    // Other notifications leave text empty, so the last status line stays; UpdateControl follows
    // SetTitle so the new line is drawn.
    if (!text.empty() && status_) {
        status_->SetTitle(text.c_str());
        status_->UpdateControl(1, 0);
    }
    return 0;
}

int RunListsPage(const GalleryRun& run) {
    // The profiles and modes speak the user's language (LANG).
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    ListsPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: lists", CSize(640, 480));
}

} // namespace kw::gallery
