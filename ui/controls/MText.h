#pragma once

// Static text: the title in the control's font and text colour, placed by its alignments, on one line
// or wrapped (EnableMultiLine). Optionally over a solid fill, with a shadow, with an image at the left
// edge, and with a marked piece drawn in its own colour. Sends no notifications.

#include "ui/framework/MControlFont.h"

namespace vellum {

class MText : public MControlFont {
public:
    MText(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible = 1);

    void EnableMultiLine(int on);
    // With multi-line text: centre the block vertically.
    void EnableVCenter(int on);
    void EnableTextBack(int on, ARGB color = ARGB(0xFF008000));
    void EnableShadow(int on);
    void SetMarkText(const std::wstring& mark);
    void SetMarkText(const std::wstring& mark, ARGB color, int start);
    void SetMarkText(const std::wstring& text, const std::wstring& mark, ARGB color, int start);
    void SetTitleMarkText(const std::wstring& text, const std::wstring& mark) {
        SetMarkText(text, mark, markColor_, 0);
    }
    // The height the wrapped text needs at the control's width.
    int GetVirtualHeight() const;

    void DrawControl(HDC& hdc, CRect clip) override;

private:
    CRect TextRect() const;
    void DrawMarked(HDC hdc, const CRect& rect, const std::wstring& title, size_t at, ARGB color, int dx,
                    int dy);

    std::atomic<int> multiLine_ = 0;
    std::atomic<int> vCenter_ = 0;
    std::atomic<int> textBack_ = 0;
    std::atomic<ARGB> backColor_ = ARGB(0xFF008000);
    std::atomic<int> shadow_ = 0;
    mutable std::mutex markLock_;
    std::wstring mark_;
    ARGB markColor_ = ARGB(0xFFED801B);
    int markStart_ = 0;
};

} // namespace vellum
