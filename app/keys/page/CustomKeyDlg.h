#pragma once

// The dialog that gives one key a custom function: a key combination, a macro, a mouse button, a
// media function, a shortcut preset, a program, a web address, a text or a profile switch. It is
// opened by the key page's menu for one key of the current profile with the category to offer;
// OK stores through CustomKeyRules (on Fn layer 0) and closes with IDOK, a refused input keeps it
// open. A combination is captured from the dialog's own key events while its edit is open.

#include "app/keys/CustomKeyRules.h"
#include "ui/framework/MDialog.h"

#include <string>

namespace vellum {
class CCheckButton;
class MComboBox;
class MEdit;
class MText;
class MButton;
} // namespace vellum

namespace kw {

class FileChooser;
class PagePrompts;

class CustomKeyDlg : public vellum::MDialog {
public:
    static constexpr unsigned kTitleBar = 30;
    static constexpr unsigned kTitle = 31;
    static constexpr unsigned kClose = 32;
    static constexpr unsigned kKeyArea = 33;
    static constexpr unsigned kKeyName = 34;
    static constexpr unsigned kLabel = 35;
    static constexpr unsigned kCategoryList = 36;
    static constexpr unsigned kValueList = 37;
    static constexpr unsigned kEdit = 38;
    static constexpr unsigned kShift = 39;
    static constexpr unsigned kCtrl = 40;
    static constexpr unsigned kWin = 41;
    static constexpr unsigned kAlt = 42;
    static constexpr unsigned kBrowse = 43;
    static constexpr unsigned kOk = 44;
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 360;

    CustomKeyDlg(ConfigStore& store, FileChooser& files, PagePrompts& prompts, int key, int profile,
                 int category);

    const wchar_t* GetClassNameW() const override { return L"CustomKeyDlg"; }
    int OnInitDialog() override;
    void InitUI(vellum::CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    vellum::LRESULT OnWindowMessage(vellum::UINT msg, vellum::WPARAM wParam, vellum::LPARAM lParam) override;

    // Creates the window centred on `parent`; false without a window.
    bool Open(vellum::HWND parent);

    // Shows the controls of the category list's current category and fills its values.
    void FillCategory();
    // Key capture for a combination: while it runs every key event of the dialog names the key.
    void StartCapture();
    void StopCapture();
    bool Capturing() const { return capturing_; }
    // A key event (virtual key) while capturing; the side-specific Shift, Ctrl and Alt are skipped.
    void CaptureKey(int vk);
    // Asks for a program; a chosen, existing file becomes the program.
    void BrowseProgram();
    // Stores the function and closes with IDOK when it was stored; a refusal keeps the dialog open
    // (an empty macro and a failed store with a message).
    CustomKeyResult Apply();

    // What the controls hold, as the rules take it.
    CustomKeyInput Input() const;
    int Category() const;
    int CapturedKey() const { return capturedKey_; }
    const std::wstring& ProgramPath() const { return programPath_; }

    vellum::MComboBox* CategoryList() const { return category_; }
    vellum::MComboBox* ValueList() const { return values_; }
    vellum::MEdit* Edit() const { return edit_; }
    vellum::CCheckButton* Modifier(unsigned id) const;
    vellum::MButton* BrowseButton() const { return browse_; }

private:
    ConfigStore& store_;
    FileChooser& files_;
    PagePrompts& prompts_;
    CustomKeyRules rules_;
    int key_ = 0;
    int profile_ = 0;
    int requested_ = 0;
    int capturedKey_ = 0;
    std::wstring capturedName_;
    std::wstring programPath_;
    bool capturing_ = false;

    vellum::MComboBox* category_ = nullptr;
    vellum::MComboBox* values_ = nullptr;
    vellum::MEdit* edit_ = nullptr;
    vellum::CCheckButton* modifiers_[4] = {};
    vellum::MButton* browse_ = nullptr;
};

// Shows the dialog modally over `parent`; true when a function was stored.
bool OpenCustomKeyDlg(vellum::HWND parent, ConfigStore& store, FileChooser& files, PagePrompts& prompts,
                      int key, int profile, int category);

} // namespace kw
