/*
 * Runs the profile column of the custom-keys tab: Build creates the five buttons and the list,
 * OnNotify turns their notifications into the actions below, and every action asks ProfileBook to
 * change the store and then redraws from it. The book exists only after LoadProfileList, which
 * first runs on a connection to a new device type or on a language change, so each action returns
 * early until then. After any change FillList rewrites the rows from the book and ShowCurrent
 * passes the current profile to the key page and the host. Each row's item data is its profile id,
 * and the actions read it from the row.
 */
#include "app/keys/page/ProfilePage.h"

#include "app/exchange/ProfileExchange.h"
#include "app/keys/page/PageLayout.h"
#include "app/shell/Language.h"
#include "base/TextConvert.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/DListBox.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MDialog.h"

namespace kw {

using namespace vellum;
using namespace keypage;

namespace {

// Texts of the profile list.
constexpr int kTextProfileWord = 65;
// Text indices passed to LoadText; they are looked up at each use, so a language change shows in
// the next message.
constexpr int kTextRenameTitle = 33;
constexpr int kTextNameRefused = 330;
constexpr int kTextNameTaken = 382;
constexpr int kTextNameTooLong = 383;
constexpr int kTextDeleteTitle = 291;
constexpr int kTextDeleteQuestion = 290;
constexpr int kTextTooMany = 295;
constexpr int kTextExportTitle = 160;
constexpr int kTextImportTitle = 161;
constexpr int kTextExported = 162;
constexpr int kTextExportFailed = 163;
constexpr int kTextImported = 164;
constexpr int kTextImportFailed = 169;
constexpr int kTextImportWarnings = 154;
constexpr int kTextFileFilter = 155;
constexpr int kTextImportFilter = 173;
constexpr int kTextNoChooser = 158;

// Control id of the framed area drawn behind the list, over the same rectangle.
constexpr unsigned kListBackground = 65;

// One image button: its control id, image, tooltip text index and the starting state passed to
// CreateControl.
struct ButtonLook {
    unsigned id;
    const wchar_t* image;
    int tooltip;
    bool enabled;
};

// The order is the left-to-right order, and buttons_[i] and ReloadTexts pair with entry i. With
// 32-pixel buttons and 4-pixel gaps the lefts are 120, 156, 192, 228 and 264, so the fifth ends at
// 296, the list's right edge.
constexpr ButtonLook kButtons[] = {
    {ProfilePage::kAddButton, L"imgbtn_add.png", 28, true},
    {ProfilePage::kDeleteButton, L"imgbtn_del.png", 30, true},
    {ProfilePage::kRenameButton, L"imgbtn_edit.png", 29, true},
    {ProfilePage::kImportButton, L"imgbtn_import.png", 26, true},
    {ProfilePage::kExportButton, L"imgbtn_export.png", 27, true},
};

} // namespace

// Only references are kept; no ProfileBook exists until LoadProfileList.
ProfilePage::ProfilePage(ConfigStore& store, KeyPageHost& host, PagePrompts& prompts, ProfileView& keys,
                         FileChooser& files)
    : store_(store), host_(host), prompts_(prompts), keys_(keys), files_(files) {}

ProfilePage::~ProfilePage() = default;

void ProfilePage::Build(MDialog& /*dialog*/, MControl& area) {
    int left = kProfileLeft;
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonLook& look = kButtons[i];
        const CRect rect(left, kLowerTop, left + kButtonSide, kLowerTop + kButtonSide);
        left += kButtonSide + kButtonGap;
        // A failed creation leaves a null in buttons_, which ReloadTexts skips.
        auto* button = area.CreateControl<CImageButton>(look.id, rect, L"", 1, look.enabled ? 1 : 0);
        if (button) {
            button->SetImage(look.image, 4);
        }
        buttons_[i] = button;
    }
    const CRect listRect(kProfileLeft, kListTop, kProfileRight, kLowerBottom);
    if (auto* back = area.CreateArea<CArea>(kListBackground, listRect)) {
        back->SetColor(ARGBToColorRef(palette::kRaised));
        back->SetFrame(1, palette::kBorder, 1);
    }
    list_ = area.CreateControl<DListBox>(kList, listRect);
    if (list_) {
        list_->SetImage(L"icon/icon_circle.png", 2);
        list_->SetEditImage(L"img_edit.png", 4);
        list_->SetHoverColor(palette::kRaisedHover);
        list_->SetSelectColor(palette::kPressedFace);
        list_->SetFontWidth(13);
        list_->SetTextColor(palette::kText);
        list_->EnableShowEdit(1);
    }
    // Sets the tooltips; the list is filled only if a book already exists, otherwise on the first
    // connection.
    ReloadTexts();
}

void ProfilePage::ReloadTexts() {
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        if (buttons_[i]) {
            buttons_[i]->SetTooltip(LoadText(kButtons[i].tooltip).c_str());
        }
    }
    // Default names stored in the other language are shown with this language's word, and new
    // profiles take it.
    if (book_ && LoadText(kTextProfileWord) != profileWord_) {
        // LoadProfileList reads the new word into profileWord_ before it builds the new book, so
        // the names are shown again with it.
        LoadProfileList();
    }
}

// deviceType_ starts at 0, so the first connected model loads its list, while reconnecting the
// same model keeps the list and its selection.
void ProfilePage::OnConnection(const ConnectionView& connection) {
    // The store is the connected model's; another model brings another list.
    if (connection.state == ConnectionState::Connected && connection.deviceType != deviceType_) {
        deviceType_ = connection.deviceType;
        LoadProfileList();
    }
}

// Returns 1 for the ids this page owns, and 0 so that other pages may handle the rest.
long ProfilePage::OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) {
    switch (id) {
    case kAddButton:
        AddProfile();
        return 1;
    case kDeleteButton:
        DeleteSelectedProfile();
        return 1;
    case kRenameButton:
        StartRename();
        return 1;
    case kImportButton:
        ImportProfile();
        return 1;
    case kExportButton:
        ExportProfile();
        return 1;
    case kList:
        if (code == kNotifyPress || code == kNotifyClick) {
            // A press (or a selection moved by the keys) and its release name the same row: the
            // second finds it current already.
            SelectProfile(list_ ? list_->GetCurSel() : static_cast<int>(wParam));
        } else if (code == kNotifyEditEnded) {
            // The row index of the edited item arrives in lParam.
            FinishRename(static_cast<int>(lParam));
        }
        return 1;
    default:
        return 0;
    }
}

std::wstring ProfilePage::ShownName(const std::wstring& stored) const {
    return ProfileBook::DisplayName(stored, LanguageId(), profileWord_);
}

// Each call replaces the book, so no state from a previous model or language is kept.
void ProfilePage::LoadProfileList() {
    profileWord_ = LoadText(kTextProfileWord);
    book_ = std::make_unique<ProfileBook>(store_, profileWord_);
    if (book_->Load() != ProfileResult::Ok) {
        // Nothing that can be shown: an empty list and no keys, rather than another model's.
        if (list_) {
            list_->DeleteAllItems();
        }
        keys_.EnableKeys(false);
        // Profile 0 is also what CurrentProfile reports without a book, and ShowCurrent enables
        // the keys only for a nonzero current profile.
        keys_.ShowProfile(0);
        return;
    }
    FillList();
    ShowCurrent();
}

void ProfilePage::FillList() {
    if (!list_) {
        return;
    }
    // Closes an open in-place editor before its rows are removed.
    list_->HideEdit(1);
    list_->DeleteAllItems();
    for (const ProfileRecord& profile : book_->Profiles()) {
        list_->AddItem(ShownName(profile.name).c_str(), profile.profile);
    }
    // The selection follows the book's current profile, not the row that was selected before.
    list_->SetCurSel(book_->CurrentIndex());
}

// The key page is updated before the host applies the profile.
void ProfilePage::ShowCurrent() {
    keys_.EnableKeys(book_->Current() != 0);
    keys_.ShowProfile(book_->Current());
    host_.ApplyProfile();
}

void ProfilePage::SelectProfile(int index) {
    if (!book_ || !list_) {
        return;
    }
    // With no row selected the keys are disabled, but the book's current profile is left as it is.
    if (index < 0) {
        keys_.EnableKeys(false);
        return;
    }
    keys_.EnableKeys(true);
    // The item data is the profile id stored by FillList, not the row index.
    const int profile = static_cast<int>(list_->GetItemData(index));
    // Choosing the current profile again writes nothing and does not call ApplyProfile again.
    if (profile == book_->Current()) {
        return;
    }
    if (book_->Select(profile) != ProfileResult::Ok) {
        // The list shows what is stored: the profile that stays current.
        FillList();
        return;
    }
    ShowCurrent();
}

void ProfilePage::AddProfile() {
    if (!book_ || !list_) {
        return;
    }
    int added = 0;
    // Whatever the book makes current after adding is what FillList and ShowCurrent show; `added`
    // is not read here.
    const ProfileResult result = book_->Add(&added);
    if (result == ProfileResult::TooMany) {
        prompts_.Message(LoadText(kTextProfileWord), LoadText(kTextTooMany), false);
        return;
    }
    if (result != ProfileResult::Ok) {
        // Other failures change nothing and show no message.
        return;
    }
    FillList();
    ShowCurrent();
}

void ProfilePage::StartRename() {
    if (list_ && list_->GetCurSel() >= 0) {
        list_->ShowEdit();
    }
}

void ProfilePage::FinishRename(int index) {
    // lParam comes from the list, so the index is checked against the row count before use.
    if (!book_ || !list_ || index < 0 || index >= list_->GetItemCount()) {
        return;
    }
    const int profile = static_cast<int>(list_->GetItemData(index));
    // The row's text at this point is what the user typed into the editor.
    const ProfileResult result = book_->Rename(profile, list_->GetItemText(index));
    int refusal = 0;
    switch (result) {
    case ProfileResult::EmptyName:
    case ProfileResult::ForbiddenWord:
        refusal = kTextNameRefused;
        break;
    case ProfileResult::DuplicateName:
        refusal = kTextNameTaken;
        break;
    case ProfileResult::NameTooLong:
        refusal = kTextNameTooLong;
        break;
    default:
        break;
    }
    // Results without a refusal text, Ok among them, show no message.
    if (refusal != 0) {
        prompts_.Message(LoadText(kTextRenameTitle), LoadText(refusal), false);
    }
    // The item shows the stored name: the new one, or the old one put back.
    for (const ProfileRecord& record : book_->Profiles()) {
        if (record.profile == profile) {
            list_->ModifyItemString(index, ShownName(record.name).c_str());
            break;
        }
    }
}

void ProfilePage::DeleteSelectedProfile() {
    if (!book_ || !list_) {
        return;
    }
    const int index = list_->GetCurSel();
    // The last remaining profile cannot be deleted: with one row this returns before anything is
    // asked.
    if (list_->GetItemCount() <= 1 || index < 0) {
        return;
    }
    // The box has a cancel button; cancelling returns false and nothing is deleted.
    if (!prompts_.Message(LoadText(kTextDeleteTitle), LoadText(kTextDeleteQuestion), true)) {
        return;
    }
    bool sendKeys = false;
    if (book_->Delete(static_cast<int>(list_->GetItemData(index)), &sendKeys) != ProfileResult::Ok) {
        // After a refused deletion the list is redrawn from the book, so the row stays.
        FillList();
        return;
    }
    FillList();
    ShowCurrent();
    // The keyboard's own storage still holds the deleted profile's keys.
    if (sendKeys) {
        // This is only asked for when Delete sets `sendKeys`.
        host_.PostKeyDownload();
    }
}

void ProfilePage::ExportProfile() {
    if (!book_ || !list_) {
        return;
    }
    const int index = list_->GetCurSel();
    if (index < 0) {
        // Without a selection the user sees the export-failed text, and no file is asked for.
        prompts_.Message(LoadText(kTextExportTitle), LoadText(kTextExportFailed), false);
        return;
    }
    const int profile = static_cast<int>(list_->GetItemData(index));
    // The row's shown text names both the default file and the exported profile; a row showing
    // "Work" proposes "Work.xml".
    const std::wstring shown = list_->GetItemText(index);
    const FileChoice choice =
        files_.ChooseSave(LoadText(kTextExportTitle), LoadText(kTextFileFilter), L"*.xml", shown + L".xml");
    // The user is told when no chooser is available; whether anything is written still depends on
    // Chosen().
    if (choice.status == FileChoice::Status::Unavailable) {
        prompts_.Message(LoadText(kTextExportTitle), LoadText(kTextNoChooser), false);
    }
    if (!choice.Chosen()) {
        return;
    }
    // A temporary ProfileExchange is built on the same store and profile word as the book.
    const ExchangeResult result =
        ProfileExchange(store_, profileWord_).ExportProfile(profile, shown, choice.path);
    if (!result.Ok()) {
        prompts_.Message(LoadText(kTextExportTitle),
                         LoadText(kTextExportFailed) + L"\n" + FromUtf8(result.detail), false);
        return;
    }
    prompts_.Message(LoadText(kTextExportTitle), LoadText(kTextExported) + L"\n" + WideFromPath(choice.path),
                     false);
}

void ProfilePage::ImportProfile() {
    if (!book_ || !list_) {
        return;
    }
    const FileChoice choice =
        files_.ChooseOpen(LoadText(kTextImportTitle), LoadText(kTextImportFilter), L"*.xml");
    if (choice.status == FileChoice::Status::Unavailable) {
        prompts_.Message(LoadText(kTextImportTitle), LoadText(kTextNoChooser), false);
    }
    if (!choice.Chosen()) {
        return;
    }
    const ExchangeResult result = ProfileExchange(store_, profileWord_).ImportProfile(choice.path);
    if (!result.Ok()) {
        prompts_.Message(LoadText(kTextImportTitle),
                         LoadText(kTextImportFailed) + L"\n" + FromUtf8(result.detail), false);
        return;
    }
    // The new profile is stored active: the list, the key page and the keyboard follow it.
    LoadProfileList();
    // A plain success message, or one followed by the warning text and the names gathered by the
    // import, one per line.
    std::wstring text = LoadText(kTextImported);
    if (!result.missingPrograms.empty() || result.skippedKeys > 0) {
        text += L"\n" + LoadText(kTextImportWarnings);
        for (const std::wstring& program : result.missingPrograms) {
            text += L"\n" + program;
        }
        for (const std::wstring& profile : result.unresolvedProfiles) {
            text += L"\n" + profile;
        }
    }
    prompts_.Message(LoadText(kTextImportTitle), text, false);
}

} // namespace kw
