/*
 * Lays out a sheet of standard controls in rows under a filled title bar. Each row function takes
 * the Builder and a top y, writes a grey label at the left edge, and places its controls from x =
 * 150. Builder hands out ids in call order from 100, so every id depends on the order of calls in
 * BuildControlsPage. The bar uses id 1 and the scrolling list's rows use 2000 and up. Several rows
 * pin hover or pressed looks with ShowState, so those states show without the pointer.
 */
#include "tools/vellum-gallery/ControlsPage.h"

#include "tools/vellum-gallery/ScrollingList.h"
#include "tools/vellum-gallery/ShownButton.h"
#include "tools/vellum-gallery/ShownCheckButton.h"
#include "ui/controls/CColorButton.h"
#include "ui/controls/CHelpButton.h"
#include "ui/controls/CIconButton.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/CRadioButton.h"
#include "ui/controls/CScrollHorizontal.h"
#include "ui/controls/CScrollVertical.h"
#include "ui/controls/CSwitchButton.h"
#include "ui/controls/CTextArea.h"
#include "ui/controls/CTextButton.h"
#include "ui/controls/CTimerButton.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/DPIControl.h"
#include "ui/controls/MProgress.h"
#include "ui/controls/MSlider.h"
#include "ui/controls/MSpinButton.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr int kLeft = 24;
constexpr int kColumn = 150; // where the controls of a row start
constexpr ARGB kSecondary = palette::kTextSecondary;

// Wraps the dialog, so every created control takes the next id in turn.
class Builder {
public:
    explicit Builder(MDialog& dialog) : dialog_(dialog) {}

    MText* Text(CRect rect, const wchar_t* text, int size, ARGB color) {
        auto* label = dialog_.CreateControl<MText>(next_++, rect, text);
        label->SetFontWidth(size);
        label->SetTextColor(color);
        return label;
    }
    // A row label at the left edge.
    void Label(int y, int height, const wchar_t* text) {
        Text(CRect(kLeft, y, kColumn - 8, y + height), text, 13, kSecondary);
    }
    template <class T, class... Args> T* Add(CRect rect, Args&&... args) {
        return dialog_.CreateControl<T>(next_++, rect, std::forward<Args>(args)...);
    }

private:
    MDialog& dialog_;
    // Each Text and Add call consumes one id, and so does each row label.
    unsigned next_ = 100;
};

void Buttons(Builder& b, int y) {
    b.Label(y, 32, L"Buttons");
    const wchar_t* titles[] = {L"Normal", L"Hover", L"Pressed", L"Disabled 禁用"};
    for (int i = 0; i < 4; ++i) {
        // Buttons step 136 px (124 wide plus a 12 px gap), so the four span 150 to 682.
        const int x = kColumn + i * 136;
        auto* button = b.Add<ShownButton>(CRect(x, y, x + 124, y + 32), titles[i]);
        button->SetFontWidth(13);
        button->SetTextColor(palette::kText);
        button->SetImage(L"btn_apply.png", 4);
        // The titles mark indexes 0 to 2 as normal, hover and pressed; the fourth button is
        // disabled with SetEnabled instead.
        if (i == 3) {
            button->SetEnabled(0);
        } else {
            button->ShowState(i);
        }
    }
}

void Checks(Builder& b, int y) {
    b.Label(y, 24, L"Check boxes");
    struct Item {
        const wchar_t* title;
        int check;
        int state;
    };
    // A state of 3 means disabled. The two disabled boxes show the unchecked and the checked look.
    const Item items[] = {
        {L"Off", 0, 0}, {L"On 开启", 1, 0}, {L"Hover", 0, 1}, {L"Disabled", 0, 3}, {L"Disabled", 1, 3}};
    for (int i = 0; i < 5; ++i) {
        const int x = kColumn + i * 112;
        auto* check = b.Add<ShownCheckButton>(CRect(x, y, x + 106, y + 24), items[i].title);
        check->SetFontWidth(13);
        check->SetTextColor(palette::kText);
        check->SetImage(L"btn_checkbox.png", 8);
        check->SetCheck(items[i].check);
        if (items[i].state == 3) {
            check->SetEnabled(0);
        } else {
            check->ShowState(items[i].state);
        }
    }
}

void Radios(Builder& b, int y) {
    b.Label(y, 24, L"Radio buttons");
    const wchar_t* titles[] = {L"Low 低", L"Medium 中", L"High 高", L"Disabled"};
    for (int i = 0; i < 4; ++i) {
        const int x = kColumn + i * 112;
        auto* radio = b.Add<CRadioButton>(CRect(x, y, x + 106, y + 24), titles[i]);
        radio->SetFontWidth(13);
        radio->SetTextColor(palette::kText);
        radio->SetImage(L"btn_radiobox.png", 8);
        radio->SetGroupName(L"speed");
        // "Medium" starts checked and "Disabled" is switched off.
        if (i == 1) {
            radio->SetCheck(1);
        }
        if (i == 3) {
            radio->SetEnabled(0);
        }
    }
}

void Swatches(Builder& b, int y) {
    b.Label(y, 28, L"Colour buttons");
    const COLORREF colors[] = {RGB(255, 0, 0),   RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 255, 0),
                               RGB(0, 255, 255), RGB(0, 0, 255),   RGB(255, 0, 255), RGB(255, 255, 255)};
    for (int i = 0; i < 8; ++i) {
        const int x = kColumn + i * 36;
        auto* swatch = b.Add<CColorButton>(CRect(x, y, x + 28, y + 28));
        swatch->SetColor(colors[i]);
        swatch->SetGroupName(L"colours");
        // Yellow (index 2) starts checked and white (index 7) is disabled.
        if (i == 2) {
            swatch->SetCheck(1);
        }
        if (i == 7) {
            swatch->SetEnabled(0);
        }
    }
    // A framed swatch 16 px after the eight: 150 + 288 + 16 = 454 to 482.
    auto* framed = b.Add<CColorButton>(CRect(kColumn + 8 * 36 + 16, y, kColumn + 8 * 36 + 44, y + 28));
    framed->SetColor(RGB(0x10, 0xA8, 0xFD));
    framed->SetVisibleBorder(true);
}

void Sliders(Builder& b, int y) {
    b.Label(y + 6, 24, L"Sliders");
    struct Item {
        const wchar_t* title;
        int minimum;
        int maximum;
        int position;
        bool enabled;
    };
    const Item items[] = {
        {L"Brightness ", 0, 10, 3, true}, {L"Speed ", 1, 4, 4, false}, {L"Empty range ", 5, 5, 5, true}};
    for (int i = 0; i < 3; ++i) {
        const int x = kColumn + i * 196;
        auto* slider = b.Add<MSlider>(CRect(x, y, x + 180, y + 56));
        slider->SetImage(L"img_slider_back.png", 1);
        slider->SetThumbImage(L"img_thumb.png");
        slider->SetTitle(items[i].title);
        slider->SetFontWidth(12);
        slider->SetTextColor(kSecondary);
        slider->SetMinProgress(items[i].minimum);
        slider->SetMaxProgress(items[i].maximum);
        slider->SetProgress(items[i].position);
        slider->SetEnabled(items[i].enabled ? 1 : 0);
    }
}

void Progress(Builder& b, int y) {
    // The label is raised 4 px to line up with the 16 px bar.
    b.Label(y - 4, 24, L"Progress");
    const int values[] = {0, 45, 100};
    for (int i = 0; i < 3; ++i) {
        const int x = kColumn + i * 196;
        auto* bar = b.Add<MProgress>(CRect(x, y, x + 180, y + 16));
        bar->SetFontWidth(11);
        bar->SetTextColor(palette::kText);
        bar->EnableShowText(1);
        bar->SetProgress(values[i]);
    }
}

void ScrollBars(Builder& b, int y) {
    b.Label(y, 24, L"Scroll bars");
    // Vertical bars at x 150, 170 and 190 sit at 0, half and the end of a 1000 range. The
    // horizontal bars, stacked 20 px apart, use a 3000 range with positions ×3, giving the same
    // fractions.
    const int positions[] = {0, 500, 1000};
    for (int i = 0; i < 3; ++i) {
        const int x = kColumn + i * 20;
        auto* bar = b.Add<CScrollVertical>(CRect(x, y, x + 8, y + 150), 1);
        bar->SetScrollInfo(1000, positions[i], 0, 10);
        auto* across =
            b.Add<CScrollHorizontal>(CRect(kColumn + 70, y + i * 20, kColumn + 330, y + i * 20 + 8), 1);
        across->SetScrollInfo(3000, positions[i] * 3, 0, 10);
    }
    auto* list = b.Add<ScrollingList>(CRect(kColumn + 350, y, kColumn + 586, y + 150));
    for (int i = 0; i < 12; ++i) {
        // Rows 1, 4, 7 and 10 (i % 3 == 0) get the extra Chinese text.
        const std::wstring row = L"Row " + std::to_wstring(i + 1) + (i % 3 == 0 ? L" · 键盘配置" : L"");
        auto* text = list->CreateControl<MText>(
            2000 + i, CRect(kColumn + 362, y + 6 + i * 28, kColumn + 560, y + 30 + i * 28), row.c_str());
        text->SetFontWidth(13);
        text->SetTextColor(palette::kText);
    }
    // Twelve 28 px rows plus 12 px of margin give 348, and the list starts scrolled to a third of
    // that, 116.
    list->SetVirtualHeight(12 + 12 * 28);
    list->GetScrollVertical()->SetScrollCurrentPosEx(list->GetVirtualHeight() / 3);
}

void Texts(Builder& b, int y) {
    b.Label(y, 24, L"Text");
    struct Item {
        const wchar_t* text;
        unsigned align;
    };
    const Item items[] = {
        {L"Left 左", kAlignLeft}, {L"Centre 居中", kAlignCenter}, {L"Right 右", kAlignRight}};
    for (int i = 0; i < 3; ++i) {
        const int x = kColumn + i * 124;
        // The filled box, then the text inside it with a margin: a text with its own fill runs to its
        // edges.
        b.Text(CRect(x, y, x + 116, y + 28), L"", 13, palette::kText)->EnableTextBack(1, palette::kRaised);
        MText* text = b.Text(CRect(x + 8, y, x + 108, y + 28), items[i].text, 13, palette::kText);
        text->SetAlignment(items[i].align);
    }
    MText* marked = b.Text(CRect(kColumn + 372, y, kColumn + 586, y + 28), L"", 13, palette::kText);
    // Only "Fn + F1" is drawn in the accent colour.
    marked->SetMarkText(L"Press Fn + F1 to switch", L"Fn + F1", palette::kAccent, 0);
    MText* wrapped =
        b.Text(CRect(kColumn, y + 36, kColumn + 364, y + 76),
               L"Wrapped text flows onto a second line when it is longer than the control is wide. "
               L"中文也会换行。",
               12, kSecondary);
    wrapped->EnableMultiLine(1);
    MText* shadowed =
        b.Text(CRect(kColumn + 372, y + 36, kColumn + 586, y + 64), L"Shadowed 阴影", 15, palette::kText);
    shadowed->EnableShadow(1);
}

void MoreButtons(Builder& b, int y) {
    b.Label(y, 32, L"More buttons");
    int x = kColumn;
    const wchar_t* texts[] = {L"Text link", L"文字按钮"};
    // x advances after each control so the row packs left to right. Text buttons sit at 150 and
    // 230, icons at 310, 348 and 386, help at 428, switches at 460 and 512, the timer at 564 and
    // the spin box at 668 to 740.
    for (const wchar_t* title : texts) {
        auto* text = b.Add<CTextButton>(CRect(x, y, x + 76, y + 32), title);
        text->SetFontWidth(13);
        x += 80;
    }
    const wchar_t* icons[] = {L"imgbtn_add.png", L"imgbtn_edit.png", L"imgbtn_del.png"};
    for (const wchar_t* icon : icons) {
        auto* image = b.Add<CImageButton>(CRect(x, y, x + 32, y + 32), L"");
        image->SetImage(icon, 4);
        x += 38;
    }
    b.Add<CHelpButton>(CRect(x + 4, y + 5, x + 26, y + 27))->SetFontWidth(13);
    x += 36;
    for (int on = 0; on < 2; ++on) {
        // The first switch is off, the second on.
        b.Add<CSwitchButton>(CRect(x, y + 4, x + 44, y + 28))->SetCheck(on);
        x += 52;
    }
    auto* timer = b.Add<CTimerButton>(CRect(x, y, x + 96, y + 32), L"Retry");
    timer->SetFontWidth(13);
    timer->SetTextColor(palette::kText);
    timer->SetImage(L"btn_apply.png", 4);
    timer->SetRun(1);
    x += 104;
    auto* spin = b.Add<MSpinButton>(CRect(x, y + 2, x + 72, y + 30));
    spin->SetFontWidth(13);
    spin->SetTextColor(palette::kText);
    spin->SetRange(1, 8);
    spin->SetCurValue(4);
}

void Rows(Builder& b, int y) {
    b.Label(y, 32, L"Level rows");
    const COLORREF colors[] = {RGB(255, 64, 64), RGB(16, 168, 253), RGB(64, 220, 120)};
    for (int i = 0; i < 3; ++i) {
        const int x = kColumn + i * 128;
        auto* row = b.Add<DPIControl>(CRect(x, y, x + 120, y + 32));
        row->SetGroupName(L"levels");
        // Values 800, 1600 and 2400; the blue middle row starts checked.
        row->SetDPIValue(800 * (i + 1));
        row->SetColor(colors[i]);
        row->SetCheck(i == 1 ? 1 : 0);
    }
    const wchar_t* tabs[] = {L"Keys 按键", L"Light 灯光"};
    for (int i = 0; i < 2; ++i) {
        // Tabs start 392 px past the column, at x 542 and 642; the first starts checked.
        const int x = kColumn + 392 + i * 100;
        auto* tab = b.Add<CIconButton>(CRect(x, y, x + 92, y + 32), tabs[i]);
        tab->SetFontWidth(13);
        tab->SetTextColor(palette::kText);
        tab->SetImage(L"btn_apply.png", 4);
        tab->SetGroupName(L"tabs");
        tab->SetCheck(i == 0 ? 1 : 0);
    }
}

} // namespace

void BuildControlsPage(MDialog& dialog, CRect client) {
    // The bar fills the width inside a 1 px margin and is 48 px tall, behind the title.
    if (auto* bar = dialog.CreateArea<CArea>(1, CRect(1, 1, client.right - 1, 48))) {
        bar->SetColor(ARGBToColorRef(palette::kSurface));
    }
    Builder b(dialog);
    b.Text(CRect(kLeft, 10, 500, 40), L"Standard controls · 标准控件", 18, palette::kText);
    // Row tops in page order; the ids follow this order of calls.
    Buttons(b, 64);
    Checks(b, 112);
    Radios(b, 148);
    Swatches(b, 184);
    Sliders(b, 226);
    Progress(b, 296);
    ScrollBars(b, 330);
    Texts(b, 496);
    MoreButtons(b, 580);
    Rows(b, 626);
}

} // namespace kw::gallery
