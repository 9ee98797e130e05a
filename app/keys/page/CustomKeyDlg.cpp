/*
 * Assigns a custom function to one key of one profile through a modal dialog. InitUI lays out the
 * controls and OnInitDialog calls FillCategory, which shows the field that fits the category:
 * modifier boxes and a captured key for a combination, a read-only edit with a browse button for a
 * program, a free edit for the other typed categories, or a value list otherwise. While the edit
 * has focus, key messages are taken in OnWindowMessage and turned into the captured key. Apply
 * gathers every control into a CustomKeyInput, hands it to the rules object and closes the dialog
 * only when the assignment was stored.
 */
#include "app/keys/page/CustomKeyDlg.h"

#include "app/exchange/FileChooser.h"
#include "app/keys/KeyFunctionText.h"
#include "app/keys/KeyNames.h"
#include "app/keys/page/PagePrompts.h"
#include "app/shell/Language.h"
#include "base/TextConvert.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MEdit.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/WindowApi.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace kw {

using namespace vellum;

namespace {

constexpr int kTextCloseTip = 1;
constexpr int kTextOk = 22;
constexpr int kTextLabel = 204;
constexpr int kTextMacro = 206;
constexpr int kTextMouse = 207;
constexpr int kTextShortcut = 209;
constexpr int kTextBrowseTip = 218;
constexpr int kTextEmptyMacro = 293;
constexpr int kTextStoreFailed = 372; // the key page's title for refused assignments
constexpr int kTextLimit = 371;

struct Entry {
    int text;
    int value;
};
// Each entry pairs the text id shown with the value stored as the combo item's data; the values
// are not consecutive and are passed on as they stand.
constexpr Entry kMouseButtons[] = {{220, 1}, {222, 2}, {223, 3}, {227, 7}, {228, 8}};
// Media and shortcut texts are consecutive ids; their values are the 1-based position, so media
// runs from 1 to 7 and shortcuts from 1 to 15.
constexpr int kFirstMediaText = 230;
constexpr int kMediaCount = 7;
constexpr int kFirstShortcutText = 701;
constexpr int kShortcutCount = 15;

// Each check box's control id, its label and the bit OR-ed into the input's modifiers; the array
// order is also the index into modifiers_ and into the layout grid in InitUI.
struct ModifierBox {
    unsigned id;
    const wchar_t* name;
    int bit;
};
constexpr ModifierBox kModifierBoxes[] = {
    {CustomKeyDlg::kShift, L"Shift", CustomKeyRules::kModifierShift},
    {CustomKeyDlg::kCtrl, L"Ctrl", CustomKeyRules::kModifierCtrl},
    {CustomKeyDlg::kWin, L"Win", CustomKeyRules::kModifierWin},
    {CustomKeyDlg::kAlt, L"Alt", CustomKeyRules::kModifierAlt},
};

// The side-specific Shift, Ctrl and Alt: pressing them alone leaves the captured key.
bool SideModifier(int vk) {
    return vk >= 160 && vk <= 165;
}

// The text naming a category, in the title and the category list.
int CategoryText(int category) {
    // Any category not listed, kCategoryShortcut included, falls to the shortcut text; InitUI uses
    // that to tell unknown categories apart.
    switch (category) {
    case kCategoryCombination:
        return 205;
    case kCategoryMacro:
        return kTextMacro;
    case kCategoryMouse:
        return kTextMouse;
    case kCategoryMedia:
        return 208;
    case kCategoryProgram:
        return 210;
    case kCategoryWebAddress:
        return 211;
    case kCategoryText:
        return 212;
    case kCategoryProfile:
        return 213;
    default:
        return kTextShortcut;
    }
}

// True for categories picked from the value list; the four excluded here show the edit instead.
bool ChoiceShown(int category) {
    return category != kCategoryCombination && category != kCategoryProgram &&
           category != kCategoryWebAddress && category != kCategoryText;
}

} // namespace

// No control exists yet; requested_ only decides the title and the single entry of the category
// list.
CustomKeyDlg::CustomKeyDlg(ConfigStore& store, FileChooser& files, PagePrompts& prompts, int key, int profile,
                           int category)
    : store_(store), files_(files), prompts_(prompts), rules_(store), key_(key), profile_(profile),
      requested_(category) {}

// FillCategory runs after the base initialisation, giving the value list and the visible fields
// for the single category entry.
int CustomKeyDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    FillCategory();
    return 1;
}

// The edit and the value list share one rectangle, so FillCategory must show just one of them; the
// key name is drawn over its own background area.
void CustomKeyDlg::InitUI(CRect client) {
    const int w = client.Width();
    const int h = client.Height();
    if (auto* bar = CreateControl<CArea>(kTitleBar, CRect(1, 1, w - 1, 51))) {
        bar->SetColor(RGB(0x12, 0x12, 0x16));
    }
    if (auto* title = CreateControl<MText>(kTitle, CRect(w / 2 - 100, 1, w / 2 + 100, 51),
                                           LoadText(CategoryText(requested_)).c_str())) {
        title->SetFontWidth(20);
        title->SetAlignment(kAlignCenter, kVAlignCenter);
        title->SetTextColor(palette::kText);
    }
    if (auto* close = CreateControl<CImageButton>(kClose, CRect(w - 55, 9, w - 15, 41), L"")) {
        close->SetImage(L"main_sysbtn_close.png", 4);
        close->SetBladderTip(LoadText(kTextCloseTip));
    }
    if (auto* area = CreateControl<CArea>(kKeyArea, CRect(50, 130, 170, 198))) {
        area->SetColor(RGB(0x24, 0x24, 0x2C));
    }
    if (auto* name = CreateControl<MText>(kKeyName, CRect(50, 130, 170, 198), KeyCodeName(key_).c_str())) {
        name->SetFontWidth(18);
        name->SetAlignment(kAlignCenter, kVAlignCenter);
        name->SetTextColor(palette::kText);
    }
    if (auto* label = CreateControl<MText>(kLabel, CRect(200, 130, 320, 160), LoadText(kTextLabel).c_str())) {
        label->SetFontWidth(14);
        label->SetAlignment(kAlignLeft, kVAlignCenter);
        label->SetTextColor(palette::kText);
    }
    // Either combo may come back null; every later use checks it.
    category_ = CreateControl<MComboBox>(kCategoryList, CRect(200, 160, 400, 198));
    values_ = CreateControl<MComboBox>(kValueList, CRect(410, 160, 610, 198));
    for (MComboBox* combo : {category_, values_}) {
        if (combo) {
            combo->SetImage(L"img_combobox.png", 4);
            combo->SetFontWidth(14);
            combo->SetTextColor(palette::kText);
        }
    }
    if (category_) {
        // The one category the caller asked for; anything else offers the shortcut presets.
        const bool known = CategoryText(requested_) != kTextShortcut;
        // The item's data is what Category() reads back: a requested kCategoryMedia has its own
        // text and keeps kCategoryMedia, while an unlisted value, like kCategoryShortcut itself,
        // becomes kCategoryShortcut.
        category_->AddItem(LoadText(CategoryText(requested_)).c_str(),
                           known ? requested_ : kCategoryShortcut);
        category_->SetCurSel(0);
    }
    edit_ = CreateControl<MEdit>(kEdit, CRect(410, 160, 610, 198));
    if (edit_) {
        edit_->SetImage(L"img_edit.png", 4);
        edit_->SetFontWidth(14);
        edit_->SetTextColor(palette::kText);
        // The same limit is applied to captured key names in CaptureKey.
        edit_->SetLimitText(CustomKeyRules::kMaxTextLength);
    }
    const CRect boxes[] = {CRect(410, 200, 510, 238), CRect(510, 200, 610, 238), CRect(410, 236, 510, 274),
                           CRect(510, 236, 610, 274)};
    for (int i = 0; i < 4; ++i) {
        // Shift and Ctrl form the upper row, Win and Alt the lower one.
        modifiers_[i] = CreateControl<CCheckButton>(kModifierBoxes[i].id, boxes[i], kModifierBoxes[i].name);
        if (modifiers_[i]) {
            modifiers_[i]->SetImage(L"btn_checkbox.png", 8);
            modifiers_[i]->SetFontWidth(14);
            modifiers_[i]->SetTextColor(palette::kText);
        }
    }
    if (auto* browse = CreateControl<CImageButton>(kBrowse, CRect(614, 164, 646, 196), L"")) {
        browse->SetImage(L"btn_openfile.png", 4);
        browse->SetBladderTip(LoadText(kTextBrowseTip));
        browse_ = browse;
    }
    if (auto* ok =
            CreateControl<MButton>(kOk, CRect(w - 170, h - 50, w - 50, h - 12), LoadText(kTextOk).c_str())) {
        ok->SetImage(L"btn_apply.png", 4);
        ok->SetFontWidth(14);
        ok->SetTextColor(palette::kText);
    }
}

// The window is created at the origin, then centred over the parent, or over the work area of its
// own rectangle when there is no parent or the parent's rectangle cannot be read; for example a
// parent 1000 wide at left 100 and a dialog 600 wide give x = 100 + 200 = 300.
bool CustomKeyDlg::Open(HWND parent) {
    LoadBKImage(L"bk_prompt.png");
    SetBackMode(kBackModeFrame, 30);
    const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!Create(parent, L"CustomKeyDlg", style, WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, kHeight))) {
        return false;
    }
    CRect over;
    if (!parent || !vellum::GetWindowRect(parent, over)) {
        over = GetWorkArea(GetWindowRect());
    }
    const int x = over.left + (over.Width() - kWidth) / 2;
    const int y = over.top + (over.Height() - kHeight) / 2;
    SetWindowPos(0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// The selected entry's item data, which InitUI set to the category; 0 when the combo was not
// created.
int CustomKeyDlg::Category() const {
    return category_ ? static_cast<int>(category_->GetCurData()) : 0;
}

// Looks the id up among the four modifier boxes; null for any other id or a box that was not
// created.
CCheckButton* CustomKeyDlg::Modifier(unsigned id) const {
    for (int i = 0; i < 4; ++i) {
        if (kModifierBoxes[i].id == id) {
            return modifiers_[i];
        }
    }
    return nullptr;
}

void CustomKeyDlg::FillCategory() {
    // Capture stops first so no key lands while the fields change.
    StopCapture();
    const int category = Category();
    const bool combination = category == kCategoryCombination;
    const bool editShown = !ChoiceShown(category);
    for (CCheckButton* box : modifiers_) {
        if (box) {
            box->SetVisible(combination ? 1 : 0);
        }
    }
    if (edit_) {
        edit_->SetVisible(editShown ? 1 : 0);
        // The edit is cleared on every category change, so text from one category never carries
        // into another.
        edit_->SetEditText(L"");
        // A combination's name comes from the captured key; a program's from the browse button.
        edit_->SetReadOnly(category == kCategoryProgram ? 1 : 0);
    }
    if (browse_) {
        browse_->SetVisible(category == kCategoryProgram ? 1 : 0);
    }
    if (!values_) {
        return;
    }
    values_->SetVisible(editShown ? 0 : 1);
    values_->DelAllItems();
    switch (category) {
    case kCategoryMacro: {
        const KeyFunctionText text([](int id) { return LoadText(id); }, [] { return LanguageId(); });
        std::vector<MacroRecord> macros;
        store_.ListMacros(macros);
        for (const MacroRecord& macro : macros) {
            // Macros are listed by display name with their id as the item data.
            values_->AddItem(text.MacroDisplayName(macro.name).c_str(), macro.macro_id);
        }
        break;
    }
    case kCategoryMouse:
        for (const Entry& entry : kMouseButtons) {
            values_->AddItem(LoadText(entry.text).c_str(), entry.value);
        }
        break;
    case kCategoryMedia:
        for (int i = 0; i < kMediaCount; ++i) {
            values_->AddItem(LoadText(kFirstMediaText + i).c_str(), i + 1);
        }
        break;
    case kCategoryShortcut:
        for (int i = 0; i < kShortcutCount; ++i) {
            values_->AddItem(LoadText(kFirstShortcutText + i).c_str(), i + 1);
        }
        break;
    case kCategoryProfile: {
        std::vector<ProfileRecord> profiles;
        store_.ListProfiles(profiles);
        for (const ProfileRecord& profile : profiles) {
            // The profile being edited is left out, so a key cannot switch to its own profile.
            if (profile.profile != profile_) {
                values_->AddItem(profile.name.c_str(), profile.profile);
            }
        }
        break;
    }
    default:
        break;
    }
    // With no entries the selection is -1, and Input then leaves chosen false.
    values_->SetCurSel(values_->GetCount() > 0 ? 0 : -1);
    InvalidateRect(nullptr);
}

void CustomKeyDlg::StartCapture() {
    // Only a combination captures keys; for other categories the edit takes typing normally.
    if (Category() != kCategoryCombination) {
        return;
    }
    // Clearing the key and name first means Input reports no key text until a new key arrives.
    capturedKey_ = 0;
    capturedName_.clear();
    if (edit_) {
        edit_->SetEditText(L"");
    }
    capturing_ = true;
}

void CustomKeyDlg::StopCapture() {
    capturing_ = false;
}

// Every key down and up while capturing overwrites the previous capture, so the last key other
// than a side modifier wins.
void CustomKeyDlg::CaptureKey(int vk) {
    if (!capturing_) {
        return;
    }
    const NamedVirtualKey named = VirtualKeyName(vk);
    // A key mapping to 0 has no name and is ignored like the side modifiers.
    if (SideModifier(named.vk) || named.vk == 0) {
        return;
    }
    capturedKey_ = named.vk;
    // A key the keyboard mapping has no name for is named as the keyboard view names it.
    capturedName_ = named.name.empty() ? KeyCodeName(KeyCodeFromVirtualKey(named.vk)) : named.name;
    capturedName_ = capturedName_.substr(0, CustomKeyRules::kMaxTextLength);
    if (edit_) {
        edit_->SetEditText(capturedName_.c_str());
    }
}

void CustomKeyDlg::BrowseProgram() {
    const FileChoice choice = files_.ChooseOpen(LoadText(kTextBrowseTip), L"Application (*)", L"*");
    std::error_code error;
    // The error_code overload reports failure without throwing; a cancelled choice or a path that
    // is not a regular file keeps the previous program.
    if (!choice.Chosen() || !std::filesystem::is_regular_file(choice.path, error)) {
        return;
    }
    // The full path is kept for storing while the edit shows only the file name.
    programPath_ = WideFromPath(choice.path);
    if (edit_) {
        edit_->SetEditText(WideFromPath(choice.path.filename()).c_str());
    }
}

// A snapshot of every control, whatever the category; the rules object decides which parts matter.
CustomKeyInput CustomKeyDlg::Input() const {
    CustomKeyInput input;
    input.category = Category();
    input.capturedVk = capturedKey_;
    input.keyText = capturedKey_ != 0 ? capturedName_ : std::wstring();
    for (int i = 0; i < 4; ++i) {
        if (modifiers_[i] && modifiers_[i]->GetCheck()) {
            // Bits are OR-ed, so checking Shift and Alt gives kModifierShift | kModifierAlt.
            input.modifiers |= kModifierBoxes[i].bit;
        }
    }
    if (values_ && values_->GetCurSel() >= 0) {
        input.chosen = true;
        input.choice = static_cast<int>(values_->GetCurData());
        input.choiceText = values_->GetItemText(values_->GetCurSel());
    }
    if (edit_) {
        // The edit's text is read even when it is read-only, so a program shows its file name here
        // as well as the full path below.
        input.text = edit_->GetTitle();
    }
    input.programPath = programPath_;
    return input;
}

CustomKeyResult CustomKeyDlg::Apply() {
    StopCapture();
    // Capture stops before storing so no late key changes the input being stored.
    const CustomKeyResult result = rules_.Store(key_, profile_, Input());
    switch (result) {
    case CustomKeyResult::Stored:
        // Only a stored assignment closes the dialog; every other result leaves it open for
        // another try.
        DoOK();
        break;
    case CustomKeyResult::EmptyMacro:
        prompts_.Message(LoadText(kTextMacro), LoadText(kTextEmptyMacro), false);
        break;
    case CustomKeyResult::LimitReached:
        prompts_.Message(LoadText(kTextStoreFailed), LoadText(kTextLimit), false);
        break;
    case CustomKeyResult::StoreFailed:
        prompts_.Message(LoadText(kTextStoreFailed), FromUtf8(CustomKeyResultText(result)), false);
        break;
    default:
        // Nothing entered, chosen or captured: the dialog waits for it.
        break;
    }
    return result;
}

// Capture is tied to the edit's focus: it starts when editing starts and ends when it ends.
long CustomKeyDlg::OnMessage(unsigned id, unsigned code, unsigned, long) {
    switch (id) {
    case kEdit:
        if (code == kNotifyEditStarted) {
            StartCapture();
        } else if (code == kNotifyEditEnded) {
            StopCapture();
        }
        return 0;
    case kCategoryList:
        if (code == kNotifyClick) {
            FillCategory();
        }
        return 1;
    case kClose:
        if (code == kNotifyClick) {
            StopCapture();
            DoCancel();
        }
        return 1;
    case kBrowse:
        if (code == kNotifyClick) {
            BrowseProgram();
        }
        return 1;
    case kOk:
        if (code == kNotifyClick) {
            Apply();
        }
        return 1;
    default:
        return 0;
    }
}

LRESULT CustomKeyDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // While capturing, key messages never reach the base class, so the edit shows only what
    // CaptureKey writes.
    if (capturing_) {
        switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // The key names the combination; the edit never types it.
            CaptureKey(static_cast<int>(wParam));
            return 0;
        // Characters are swallowed too, so the pressed key is never typed into the edit.
        case WM_CHAR:
            return 0;
        default:
            break;
        }
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

// The dialog lives on the stack for the modal run; false when the window cannot be created or it
// closes without OK, as the close button does.
bool OpenCustomKeyDlg(HWND parent, ConfigStore& store, FileChooser& files, PagePrompts& prompts, int key,
                      int profile, int category) {
    CustomKeyDlg dialog(store, files, prompts, key, profile, category);
    if (!dialog.Open(parent)) {
        return false;
    }
    return dialog.ShowModal(SW_SHOWNORMAL) == IDOK;
}

} // namespace kw
