#pragma once

// The gallery's "recordlist" page: a recorded macro in a CRecordList (more rows than fit, so it
// scrolls), one row selected and its delay being edited once the page is up, with column headings
// and kind texts in the user's language. What the list reports is shown under it.

#include "tools/vellum-gallery/GalleryPages.h"
#include "tools/vellum-gallery/PopupPage.h"

namespace vellum {
class CRecordList;
class MText;
} // namespace vellum

namespace kw::gallery {

class RecordListPage : public PopupPage {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kListId = 901;
    static constexpr unsigned kStatusId = 902;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

protected:
    // Opens the delay editor on the selected row.
    void OpenPopups() override;

private:
    vellum::CRecordList* list_ = nullptr;
    vellum::MText* status_ = nullptr;
};

int RunRecordListPage(const GalleryRun& run);

} // namespace kw::gallery
