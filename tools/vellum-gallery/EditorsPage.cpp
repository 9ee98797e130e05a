/*
 * Builds the text-box page as a local PopupPage subclass. InitUI uses Add to lay out eight
 * label-and-box pairs in two columns of four rows, then sets each box up for one behaviour.
 * OnMessage echoes typing and edit-button presses from the boxes into the message strip.
 * OpenPopups runs once the page is up and opens the macro box's editor with a selection.
 * RunEditorsPage sets the language before the page is built, because every label is chosen through
 * Say while InitUI runs.
 */
#include "tools/vellum-gallery/EditorsPage.h"

#include "app/shell/Language.h"
#include "tools/vellum-gallery/GalleryShot.h"
#include "tools/vellum-gallery/PageBar.h"
#include "tools/vellum-gallery/PageText.h"
#include "tools/vellum-gallery/PopupPage.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MEdit.h"
#include "ui/controls/MText.h"
#include "ui/framework/ControlNotify.h"

#include <string>

namespace kw::gallery {

using namespace vellum;

namespace {

constexpr unsigned kCloseId = 900;
constexpr unsigned kNameId = 901;
constexpr unsigned kMacroId = 902;
constexpr unsigned kPasswordId = 903;
constexpr unsigned kDelayId = 904;
constexpr unsigned kVersionId = 905;
constexpr unsigned kDisabledId = 906;
constexpr unsigned kNotesId = 907;
constexpr unsigned kSearchId = 908;
// Each label's id is its box's id plus this base, so the name box 901 gets label 1901, and label
// ids never collide with box ids.
constexpr unsigned kLabelIdBase = 1000;

constexpr int kEditWidth = 260;
constexpr int kEditHeight = 36;
constexpr int kLabelHeight = 22;
constexpr int kLeftColumn = 30;
constexpr int kRightColumn = 340;
constexpr int kRowHeight = 84;
constexpr int kFirstRow = 56;

class EditorsPage : public PopupPage {
public:
    void InitUI(CRect client) override {
        AddPageBar(*this, client, kCloseId);
        // The last argument is the box height in lines; only the notes box passes 2.
        MEdit* name = Add(kNameId, kLeftColumn, 0, Say(L"Profile name", L"配置名称"), 1);
        name->SetTipInfo(Say(L"Type a name", L"请输入名称"));

        MEdit* macro = Add(kMacroId, kLeftColumn, 1, Say(L"Macro name", L"宏名称"), 1);
        macro->SetTitle(Say(L"Copy and paste 复制粘贴", L"复制粘贴 Copy and paste"));

        MEdit* password = Add(kPasswordId, kLeftColumn, 2, Say(L"Password", L"密码"), 1);
        password->EnablePassWord(1);
        password->SetTitle(L"secret-42");

        MEdit* delay = Add(kDelayId, kLeftColumn, 3,
                           Say(L"Delay in ms (digits, at most 4)", L"延时（毫秒，最多 4 位数字）"), 1);
        delay->SetNumberOnly(1);
        delay->SetLimitText(4);
        delay->SetTitle(L"250");

        MEdit* version =
            Add(kVersionId, kRightColumn, 0, Say(L"Firmware (read-only)", L"固件版本（只读）"), 1);
        version->SetReadOnly(1);
        version->SetTitle(L"V1.0.3");

        MEdit* disabled = Add(kDisabledId, kRightColumn, 1, Say(L"Disabled", L"禁用"), 1);
        disabled->SetTitle(Say(L"Cannot be changed", L"无法修改"));
        disabled->SetEnabled(0);

        MEdit* search = Add(kSearchId, kRightColumn, 2, Say(L"With a button", L"带按钮"), 1);
        search->SetTipInfo(Say(L"Press the pencil", L"点击铅笔"));
        search->SetIconImage(L"imgbtn_edit.png", 4);

        MEdit* notes = Add(kNotesId, kRightColumn, 3, Say(L"Notes (several lines)", L"备注（多行）"), 2);
        notes->EnableMultLine(1);
        notes->SetLimitText(500);
        notes->SetTitle(Say(L"Lighting follows the music.\nMacros repeat until released.",
                            L"灯光跟随音乐变化。\n宏按住时重复执行。"));
    }

    long OnMessage(unsigned id, unsigned code, unsigned, long) override {
        if (id == kCloseId && code == kNotifyClick) {
            DoClose();
            return 0;
        }
        // Labels and the close button are not MEdit, so the cast filters them out; only text boxes
        // can report typing or a button press.
        auto* edit = dynamic_cast<MEdit*>(GetControl(id));
        if (!edit) {
            return 0;
        }
        if (code == kNotifyTextChanged) {
            Show(std::wstring(Say(L"Typed: ", L"输入：")) + edit->GetControlTitle());
        } else if (code == kNotifyEditButtonUp) {
            Show(Say(L"The button was pressed", L"按下了按钮"));
        }
        return 0;
    }

protected:
    void OpenPopups() override {
        if (auto* macro = dynamic_cast<MEdit*>(GetControl(kMacroId))) {
            macro->ShowEdit();
            if (EditField* field = macro->GetEditField()) {
                // Selects from position 0 to 4 of the macro box's text, so a selection shows as
                // soon as the page appears.
                field->SetSel(0, 4);
            }
        }
    }

private:
    // A label with a text box `lines` rows high under it, in row `row` of a column.
    MEdit* Add(unsigned id, int x, int row, const wchar_t* label, int lines) {
        // Rows are 84 pixels apart starting at y 56, so row 3 starts at y 308.
        const int y = kFirstRow + row * kRowHeight;
        auto* text =
            CreateControl<MText>(kLabelIdBase + id, CRect(x, y, x + kEditWidth, y + kLabelHeight), label);
        text->SetFontWidth(13);
        text->SetTextColor(palette::kTextSecondary);
        // The box sits 4 pixels under its 22-pixel label.
        const int top = y + kLabelHeight + 4;
        // A multi-line box is 36 + 84 - 36 + 20 = 104 pixels high. The notes box in row 3 then
        // runs from y 334 to 438, just above the message strip at 440.
        const int height = lines > 1 ? kEditHeight + kRowHeight - kEditHeight + 20 : kEditHeight;
        auto* edit = CreateControl<MEdit>(id, CRect(x, top, x + kEditWidth, top + height), L"");
        edit->SetImage(L"img_edit.png", 4);
        edit->SetFrameSize(8);
        edit->SetTextColor(palette::kText);
        return edit;
    }
    void Show(const std::wstring& text) { SetMessage(text, CRect(30, 440, 330, 480), kMsgInfo); }
};

} // namespace

// Runs the page at 640 by 500. Any locale other than Chinese falls back to English, and it must be
// set here, before the page is constructed and picks its labels.
int RunEditorsPage(const GalleryRun& run) {
    // Labels in the user's language (LANG): English, or Chinese for a Chinese locale.
    SetLanguageId(UserDefaultLanguageId() == kLanguageChinese ? kLanguageChinese : kLanguageEnglish);
    EditorsPage page;
    return RunPage(page, page.onFirstFrame, run, L"VellumUI gallery: text boxes", CSize(640, 500));
}

} // namespace kw::gallery
