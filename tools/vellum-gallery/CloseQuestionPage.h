#pragma once

// The gallery's "close" page: the close button's question shown over the page when it opens; the
// button asks it the way the program does (modal) and the page shows the choice stored.

#include "app/shell/CloseWindowTipDlg.h"
#include "tools/vellum-gallery/GalleryPages.h"
#include "tools/vellum-gallery/PopupPage.h"

#include <memory>

namespace kw::gallery {

class CloseQuestionPage : public PopupPage {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kAskId = 901;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void PostNcDestroy() override;

protected:
    void OpenPopups() override;

private:
    void CloseExample();

    std::unique_ptr<CloseWindowTipDlg> example_;
};

int RunCloseQuestionPage(const GalleryRun& run);

} // namespace kw::gallery
