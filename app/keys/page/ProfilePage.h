#pragma once

// The profile list of the custom-keys tab: the list of the model's profiles with its buttons to add,
// delete and rename one, and to import a profile file or export the selected profile to one (the
// files are ProfileExchange's, the file names come from the FileChooser). Choosing a profile makes
// it current and shows its keys on the key page. Every rule (default profiles, names, the limit,
// which profile follows a deleted one) is ProfileBook's; the page shows the results and asks the
// user what the rules leave to them.

#include "app/exchange/FileChooser.h"
#include "app/keys/page/KeyPageHost.h"
#include "app/keys/page/PagePrompts.h"
#include "app/keys/page/ProfileView.h"
#include "app/shell/window/Page.h"
#include "app/store/ProfileBook.h"

#include <memory>

namespace vellum {
class CImageButton;
class DListBox;
} // namespace vellum

namespace kw {

class ProfilePage : public Page {
public:
    static constexpr unsigned kAddButton = 60;
    static constexpr unsigned kDeleteButton = 61;
    static constexpr unsigned kRenameButton = 62;
    static constexpr unsigned kImportButton = 63;
    static constexpr unsigned kExportButton = 64;
    static constexpr unsigned kList = 66;

    ProfilePage(ConfigStore& store, KeyPageHost& host, PagePrompts& prompts, ProfileView& keys,
                FileChooser& files);
    ~ProfilePage() override;

    void Build(vellum::MDialog& dialog, vellum::MControl& area) override;
    void ReloadTexts() override;
    long OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void OnConnection(const ConnectionView& connection) override;

    // Fills the list from the store (making the defaults in a new one) and shows the current profile.
    void LoadProfileList();
    // The list's selection moved to `index` (-1: none).
    void SelectProfile(int index);
    void AddProfile();
    // Opens the in-place editor on the selected profile.
    void StartRename();
    // The editor of row `index` ended with a changed text.
    void FinishRename(int index);
    void DeleteSelectedProfile();
    // Asks for a profile file and reads it as a new profile, which becomes current.
    void ImportProfile();
    // Asks for a file name and writes the selected profile to it.
    void ExportProfile();

    int CurrentProfile() const { return book_ ? book_->Current() : 0; }
    vellum::DListBox* List() const { return list_; }

private:
    // Refills the list from the book and selects the current profile.
    void FillList();
    std::wstring ShownName(const std::wstring& stored) const;
    // The current profile's keys on the key page, made effective on the host.
    void ShowCurrent();

    ConfigStore& store_;
    KeyPageHost& host_;
    PagePrompts& prompts_;
    ProfileView& keys_;
    FileChooser& files_;
    std::unique_ptr<ProfileBook> book_;
    std::wstring profileWord_;
    int deviceType_ = 0;

    vellum::DListBox* list_ = nullptr;
    vellum::CImageButton* buttons_[5] = {};
};

} // namespace kw
