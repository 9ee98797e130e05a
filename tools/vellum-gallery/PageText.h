#pragma once

// What every gallery page writes with: texts in the program's language (English, or Chinese) and
// labels of a size and colour on a dialog or a panel.

#include "app/shell/Language.h"
#include "ui/controls/MText.h"

namespace kw::gallery {

inline bool Chinese() {
    return LanguageId() == kLanguageChinese;
}

// English or Chinese, by the program's language.
inline const wchar_t* Say(const wchar_t* english, const wchar_t* chinese) {
    return Chinese() ? chinese : english;
}

template <class Parent>
vellum::MText* AddLabel(Parent& parent, unsigned id, vellum::CRect rect, const wchar_t* text, int size,
                        vellum::ARGB color) {
    auto* label = parent.template CreateControl<vellum::MText>(id, rect, text);
    if (label) {
        label->SetFontWidth(size);
        label->SetTextColor(color);
    }
    return label;
}

} // namespace kw::gallery
