#pragma once

// The gallery's "lists" page: the profile list (a DListBox with the item strip, image-list icons and
// a row being renamed once the page is up) and a general MListBox with icons, in the user's language.
// What the lists report is shown at the bottom of the page.

#include "tools/vellum-gallery/GalleryPages.h"
#include "tools/vellum-gallery/PopupPage.h"
#include "ui/framework/MImageList.h"

namespace vellum {
class DListBox;
class MListBox;
class MText;
} // namespace vellum

namespace kw::gallery {

class ListsPage : public PopupPage {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kProfilesId = 901;
    static constexpr unsigned kModesId = 902;
    static constexpr unsigned kStatusId = 903;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

protected:
    // Starts renaming the selected profile.
    void OpenPopups() override;

private:
    vellum::MImageList profileIcons_;
    vellum::MImageList modeIcons_;
    vellum::DListBox* profiles_ = nullptr;
    vellum::MListBox* modes_ = nullptr;
    vellum::MText* status_ = nullptr;
};

int RunListsPage(const GalleryRun& run);

} // namespace kw::gallery
