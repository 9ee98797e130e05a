#pragma once

// A line or a few lines of text in the message box: the title, left as one line, or the message,
// wrapped to the control's width; both aligned as set.

#include "ui/framework/MControlFont.h"

namespace kw {

class MessageText : public vellum::MControlFont {
public:
    MessageText(vellum::MObject* parent, unsigned id, vellum::CRect rect, const wchar_t* text, bool wrap);

    const wchar_t* GetClassNameW() const override { return L"MessageText"; }
    void DrawControl(vellum::HDC& hdc, vellum::CRect clip) override;

private:
    bool wrap_;
};

} // namespace kw
