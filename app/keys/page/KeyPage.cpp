/*
 * Builds the custom-keys page's controls and turns their notifications into calls on
 * KeyAssignments, then shows each KeyResult as keyboard marks, tips, picker checks or message
 * boxes. OnNotify routes a key's left click to SelectKey, a right click to KeyMenu, whose menu
 * answers later through MenuChosen, a picker press to PickFunction and the layer buttons to
 * SetLayer. Every change ends in ShowResult or in a full redraw by ShowProfileKeys, which also
 * drops the selection. profile_ and layer_ are atomics because CurrentProfile and CurrentLayer may
 * be read from another thread.
 */
#include "app/keys/page/KeyPage.h"

#include "app/keys/CustomKeyRules.h"
#include "app/keys/KeyFunctionText.h"
#include "app/keys/page/PageLayout.h"
#include "app/shell/Language.h"
#include "ui/controls/CTextButton.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/KeyFuncControl.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MDialog.h"

namespace kw {

using namespace vellum;
using namespace keypage;

namespace {

// Text ids for LoadText; kTextLayers is indexed by layer, so entry 0 titles the standard button
// and entry 1 the Fn button.
constexpr int kTextKeyTitle = 304;
constexpr int kTextSelectKeyTitle = 366;
constexpr int kTextSelectKey = 365;
constexpr int kTextLimitTitle = 372;
constexpr int kTextLimit = 371;
constexpr int kTextLayers[KeyAssignments::kLayerCount] = {380, 381};

constexpr unsigned kLayerMark = 71 + 1000; // a decoration, never notifies
// Height in pixels of the accent bar under the shown layer's button.
constexpr int kLayerMarkHeight = 2;

// The picker's function icons and the texts that describe them.
struct IconText {
    int value;
    int text;
};
// Each pair is a picker item value and the text id of its description; DescribePicker applies each
// pair on its own, so their order does not matter.
constexpr IconText kIconTexts[] = {
    {232, 272}, {233, 235}, {234, 234}, {235, 236}, {236, 231}, {237, 232},
    {238, 230}, {239, 233}, {240, 271}, {241, 273}, {242, 270}, {243, 276},
    {244, 277}, {245, 275}, {246, 274}, {247, 279}, {248, 278}, {249, 252},
};

} // namespace

// host_ is declared before assignments_, so it is already bound when assignments_ is built with
// the callback that calls host_.ApplyProfile.
KeyPage::KeyPage(ConfigStore& store, KeyPageHost& host, PagePrompts& prompts)
    : host_(host), prompts_(prompts), assignments_(store, [this] { host_.ApplyProfile(); }),
      text_([](int id) { return LoadText(id); }, [] { return LanguageId(); }) {}

KeyPage::~KeyPage() = default;

// Any control may fail to be created; its pointer stays null, and every later use checks it first.
void KeyPage::Build(MDialog& /*dialog*/, MControl& area) {
    keyboard_ = area.CreateControl<KeyboardCtrl>(kKeyboard, kKeyboardRect);
    if (keyboard_) {
        keyboard_->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
        keyboard_->EnableFrameSelect(0);
        keyboard_->EnableKBTips(true);
    }

    int left = kPickerLeft;
    // The buttons run left to right from kPickerLeft: layer 0 at kPickerLeft, layer 1 at
    // kPickerLeft + kLayerButtonWidth + kButtonGap.
    for (int layer = 0; layer < KeyAssignments::kLayerCount; ++layer) {
        const unsigned id = layer == 0 ? kStandardLayerButton : kFnLayerButton;
        const CRect rect(left, kLowerTop, left + kLayerButtonWidth, kLowerTop + kRowHeight);
        left += kLayerButtonWidth + kButtonGap;
        auto* button = area.CreateControl<CTextButton>(id, rect, L"");
        if (button) {
            button->SetFontWidth(14);
        }
        layerButtons_[layer] = button;
    }
    // It starts under layer 0's button; ShowLayerButtons moves it to the shown layer's button.
    layerMark_ =
        area.CreateArea<CArea>(kLayerMark, CRect(kPickerLeft, kLowerTop + kRowHeight - kLayerMarkHeight,
                                                 kPickerLeft + kLayerButtonWidth, kLowerTop + kRowHeight));
    if (layerMark_) {
        layerMark_->SetColor(ARGBToColorRef(palette::kAccent));
    }

    picker_ = area.CreateControl<KeyFuncControl>(kPicker, kPickerRect);
    if (picker_) {
        picker_->InitItemInfo();
        picker_->SetImage(L"img_customkey.png", 3);
        picker_->SetFont(picker_->GetTextFont(), 12, 0);
        picker_->SetTextColor(palette::kText);
    }
    // Sets the titles, colours, picker texts and first marks, so Build needs no separate drawing
    // step.
    ReloadTexts();
}

void KeyPage::ReloadTexts() {
    if (keyboard_) {
        keyboard_->SetTitle(LoadText(kTextKeyTitle).c_str());
    }
    for (int layer = 0; layer < KeyAssignments::kLayerCount; ++layer) {
        if (layerButtons_[layer]) {
            layerButtons_[layer]->SetTitle(LoadText(kTextLayers[layer]).c_str());
        }
    }
    ShowLayerButtons();
    DescribePicker();
    // The tips' titles are texts of the language.
    if (keyboard_) {
        ShowProfileKeys();
    }
}

// The defaults are put back before each load, so an item whose text is empty keeps its default
// description rather than one from an earlier language.
void KeyPage::DescribePicker() {
    if (!picker_) {
        return;
    }
    picker_->UseDefaultDescriptions();
    for (const IconText& icon : kIconTexts) {
        if (std::wstring text = LoadText(icon.text); !text.empty()) {
            picker_->SetItemDesc(icon.value, text);
        }
    }
}

// Only the shown layer's button gets the accent colour; the hover, pressed and disabled colours
// are the same for all. The mark covers the button's bottom kLayerMarkHeight pixels: for a bottom
// edge of 40 it spans 38 to 40.
void KeyPage::ShowLayerButtons() {
    const int shown = layer_.load();
    for (int layer = 0; layer < KeyAssignments::kLayerCount; ++layer) {
        if (CTextButton* button = layerButtons_[layer]) {
            const ARGB normal = layer == shown ? palette::kAccent : palette::kTextSecondary;
            button->SetTextButtonColor(normal, palette::kAccentHover, palette::kAccentPressed,
                                       palette::kTextDisabled);
            button->UpdateControl();
        }
    }
    if (layerMark_ && layerButtons_[shown]) {
        const CRect button = layerButtons_[shown]->GetRect();
        layerMark_->SetRect(
            CRect(button.left, button.bottom - kLayerMarkHeight, button.right, button.bottom));
        layerMark_->UpdateControl();
    }
}

// Returns 1 for the page's own ids and 0 for any other. The keyboard passes the key code in
// lParam; a negative wParam from the picker means no item, and it is ignored.
long KeyPage::OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) {
    switch (id) {
    case kKeyboard:
        if (code == KeyboardCtrl::kNotifyClick) {
            SelectKey(static_cast<int>(lParam));
        } else if (code == KeyboardCtrl::kNotifyRightClick) {
            KeyMenu(static_cast<int>(lParam));
        }
        return 1;
    case kPicker:
        if (code == kNotifyPress && static_cast<int>(wParam) >= 0) {
            PickFunction();
        }
        return 1;
    case kStandardLayerButton:
        SetLayer(0);
        return 1;
    case kFnLayerButton:
        SetLayer(1);
        return 1;
    default:
        return 0;
    }
}

void KeyPage::OnConnection(const ConnectionView& /*connection*/) {
    ShowProfileKeys();
}

void KeyPage::ShowProfile(int profile) {
    profile_ = profile;
    assignments_.SetProfile(profile);
    SetLayer(0);
    ShowProfileKeys(); // also when the layer was 0 already
}

// Unlike ShowProfile, the current layer is kept.
void KeyPage::SwitchProfile(int profile) {
    profile_ = profile;
    assignments_.SetProfile(profile);
    ShowProfileKeys();
}

void KeyPage::EnableKeys(bool enable) {
    if (keyboard_) {
        keyboard_->SetEnabled(enable ? 1 : 0);
    }
}

// KeyAssignments decides whether the layer is valid. exchange stores the new layer and returns the
// old one, so buttons and marks are redrawn only on a real change.
bool KeyPage::SetLayer(int layer) {
    if (!assignments_.SetLayer(layer)) {
        return false;
    }
    if (layer != layer_.exchange(layer)) {
        ShowLayerButtons();
        ShowProfileKeys();
    }
    return true;
}

// The keys are redrawn whatever the result, so the view matches the store.
KeyResult KeyPage::ResetProfileKeys() {
    const KeyResult result = assignments_.ResetProfile();
    ShowProfileKeys();
    return result;
}

// Selection, checks and tips are reset before marking, so a key that lost its function keeps no
// stale mark. With profile 0, or when List finds nothing, every key stays unmarked.
void KeyPage::ShowProfileKeys() {
    // A new profile or layer: no key is selected in it yet.
    assignments_.ClearSelection();
    CheckPicker(nullptr);
    if (!keyboard_) {
        return;
    }
    keyboard_->SetSelectItem(-1);
    keyboard_->ResetAllItemCheck(0);
    keyboard_->ResetTipKey();
    std::vector<KeyFunction> functions;
    if (profile_.load() != 0 && assignments_.List(functions) > 0) {
        for (const KeyFunction& function : functions) {
            MarkKey(function);
        }
    }
    keyboard_->UpdateControl();
}

void KeyPage::MarkKey(const KeyFunction& function) {
    keyboard_->SetKeyCheck(static_cast<unsigned long>(function.key_code), 1);
    const KeyTip tip = text_.Tip(function);
    if (tip.shown) {
        keyboard_->SetTipKey(static_cast<unsigned long>(function.key_code), tip.title, tip.text);
    }
}

// A picker item is checked only for a function of macro_type 2 or 12, by its three values; any
// other function, or none, passes 0, 0, 0.
void KeyPage::CheckPicker(const KeyFunction* function) {
    if (!picker_) {
        return;
    }
    if (function && (function->macro_type == 2 || function->macro_type == 12)) {
        picker_->SetItemCheckByItemData(function->macro_value, function->macro_value2,
                                        function->macro_value3);
    } else {
        picker_->SetItemCheckByItemData(0, 0, 0);
    }
}

// An FnKey result also clears the keyboard's selection and shows the select-key message; Stored
// checks the picker item of the key's stored function.
void KeyPage::SelectKey(int code) {
    KeyFunction stored;
    const KeyResult result = assignments_.SelectKey(code, &stored);
    switch (result) {
    case KeyResult::FnKey:
        if (keyboard_) {
            keyboard_->SetSelectItem(-1);
        }
        CheckPicker(nullptr);
        prompts_.Message(LoadText(kTextSelectKeyTitle), LoadText(kTextSelectKey), false);
        break;
    case KeyResult::Stored:
        CheckPicker(&stored);
        break;
    default:
        // The key's own function, no key, or a row that cannot be read: no picker item is its.
        CheckPicker(nullptr);
        break;
    }
}

// When no key is selected after the click, no menu is shown. The menu answers through a callback,
// so MenuChosen reads the selected key when an entry is chosen.
void KeyPage::KeyMenu(int code) {
    SelectKey(code);
    if (assignments_.SelectedKey() == KeyAssignments::kNoKey) {
        return;
    }
    // The macro and shortcut entries open the custom key dialog.
    const bool custom = static_cast<bool>(customKey_);
    const std::vector<PromptMenuEntry> entries = {
        {kMenuDefault, LoadText(kMenuDefault), true},
        {kMenuMacro, LoadText(kMenuMacro), custom},
        {kMenuShortcut, LoadText(kMenuShortcut), custom},
        {kMenuDisable, LoadText(kMenuDisable), true},
    };
    prompts_.Menu(entries, [this](int entry) { MenuChosen(entry); });
}

void KeyPage::MenuChosen(int entry) {
    const int key = assignments_.SelectedKey();
    switch (entry) {
    case kMenuDefault:
        ShowResult(key, assignments_.Restore());
        break;
    case kMenuDisable:
        ShowResult(key, assignments_.Disable(LoadText(kMenuDisable)));
        break;
    case kMenuMacro:
    case kMenuShortcut:
        // The macro and shortcut entries are refused before the dialog opens when the limit check
        // does not return Stored.
        if (const KeyResult limit = assignments_.CheckLimit(); limit != KeyResult::Stored) {
            ShowResult(key, limit);
            break;
        }
        // The dialog gets the key, the current profile and the category for the entry; only when
        // it reports a stored function are the marks redrawn and the profile applied on the host.
        if (customKey_ && key != KeyAssignments::kNoKey &&
            customKey_(key, profile_.load(), entry == kMenuMacro ? kCategoryMacro : kCategoryShortcut)) {
            ShowProfileKeys();
            host_.ApplyProfile();
        }
        break;
    default:
        break;
    }
}

// With no current picker item nothing happens; first is read but not passed to Pick.
void KeyPage::PickFunction() {
    if (!picker_) {
        return;
    }
    int first = 0;
    int value = 0;
    int value2 = 0;
    int value3 = 0;
    std::wstring text;
    if (!picker_->GetCurItemData(first, value, value2, value3, text)) {
        return;
    }
    const int key = assignments_.SelectedKey();
    ShowResult(key, assignments_.Pick(value, value2, value3, text));
}

// key is the key selected before the change, so a Stored result can read that key's function back
// for its mark, tip and picker check.
void KeyPage::ShowResult(int key, KeyResult result) {
    switch (result) {
    case KeyResult::NoKey:
    case KeyResult::FnKey:
        prompts_.Message(LoadText(kTextSelectKeyTitle), LoadText(kTextSelectKey), false);
        return;
    case KeyResult::LimitReached:
        prompts_.Message(LoadText(kTextLimitTitle), LoadText(kTextLimit), false);
        return;
    case KeyResult::Stored: {
        // The key stays selected; its stored function is read back for its tip.
        KeyFunction stored;
        if (assignments_.SelectKey(key, &stored) == KeyResult::Stored && keyboard_) {
            MarkKey(stored);
            keyboard_->UpdateControl();
        }
        CheckPicker(&stored);
        return;
    }
    // A restored key loses its mark and tip, and the selection is dropped both in the view and in
    // KeyAssignments.
    case KeyResult::Restored:
        if (keyboard_) {
            keyboard_->SetKeyCheck(static_cast<unsigned long>(key), 0);
            keyboard_->SetTipKey(static_cast<unsigned long>(key), L"", L"");
            keyboard_->SetSelectItem(-1);
            keyboard_->UpdateControl();
        }
        assignments_.ClearSelection();
        CheckPicker(nullptr);
        return;
    case KeyResult::StoreFailed:
        // Show what the store holds.
        ShowProfileKeys();
        return;
    }
}

// The selection is cleared too, so no key of the removed layout stays selected.
void KeyPage::ClearKeys() {
    if (keyboard_) {
        keyboard_->ClearItem();
        keyboard_->UpdateControl();
    }
    assignments_.ClearSelection();
}

// The rect grows by kPictureMargin on the left, right and bottom but not at the top: xpos 100,
// width 500 and margin 10 give left 90 and right 610.
void KeyPage::SetPicture(const KeyboardPicture& picture) {
    if (!keyboard_) {
        return;
    }
    // The layout places the picture in the window. The view centres it horizontally at its top
    // edge; the margin on the other sides leaves room for the outlines of the outer keys.
    keyboard_->SetRect(CRect(picture.xpos - kPictureMargin, picture.ypos,
                             picture.xpos + picture.width + kPictureMargin,
                             picture.ypos + picture.height + kPictureMargin));
    keyboard_->SetKeyboardImage(picture.image);
    keyboard_->SetWidthAndHeight(picture.width, picture.height);
    keyboard_->UpdateControl();
}

// A key without a description uses its name as the description.
void KeyPage::AddKey(const KeyItem& key) {
    if (!keyboard_) {
        return;
    }
    const CRect rect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom);
    keyboard_->AddKeyItem(key.name, key.desc.empty() ? key.name : key.desc,
                          static_cast<unsigned long>(key.code), rect, key.icon);
}

} // namespace kw
