#pragma once

// The gallery's "keyfunc" page: the key function picker at full size with "Home" checked, and a small
// one that scrolls, both with their icon descriptions in the user's language (LANG). Picking an item
// checks it and shows its label and function value beneath.

#include "tools/vellum-gallery/GalleryPages.h"
#include "tools/vellum-gallery/PageDialog.h"

namespace kw::gallery {

class KeyFuncPage : public PageDialog {
public:
    static constexpr unsigned kCloseId = 900;
    static constexpr unsigned kPickerId = 60;
    static constexpr unsigned kSmallPickerId = 61;
    static constexpr unsigned kPickedId = 62;

    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

private:
    // Shows what the picker `id` reported last.
    void ShowPicked(unsigned id);
};

int RunKeyFuncPage(const GalleryRun& run);

} // namespace kw::gallery
