#pragma once

// The custom-keys page: the keyboard view of the connected model, the function picker and the
// switch between the standard and the Fn layer. A click on a key selects it (and checks the picker
// item of its function), a right click offers restoring, disabling and the custom functions, a
// click on a picker item gives the selected key that function. Which key may take what, and what is
// stored, is KeyAssignments' business; the page turns its results into marks, tips, picker checks
// and message boxes.
//
// The host route reads the current profile and layer from its own thread (CurrentProfile,
// CurrentLayer); everything else runs on the window's thread.

#include "app/keys/KeyAssignments.h"
#include "app/keys/KeyFunctionText.h"
#include "app/keys/page/KeyPageHost.h"
#include "app/keys/page/PagePrompts.h"
#include "app/keys/page/ProfileView.h"
#include "app/shell/window/KeyboardViewTarget.h"
#include "app/shell/window/Page.h"

#include <atomic>
#include <functional>

namespace vellum {
class CArea;
class CTextButton;
class KeyFuncControl;
class KeyboardCtrl;
} // namespace vellum

namespace kw {

class KeyPage : public Page, public ProfileView, public KeyboardViewTarget {
public:
    static constexpr unsigned kKeyboard = 67;
    static constexpr unsigned kStandardLayerButton = 68;
    static constexpr unsigned kPicker = 69;
    static constexpr unsigned kFnLayerButton = 70;

    // The key menu's entries, by their texts.
    static constexpr int kMenuDefault = 201;
    static constexpr int kMenuMacro = 206;
    static constexpr int kMenuShortcut = 209;
    static constexpr int kMenuDisable = 202;

    KeyPage(ConfigStore& store, KeyPageHost& host, PagePrompts& prompts);
    ~KeyPage() override;

    // Page
    void Build(vellum::MDialog& dialog, vellum::MControl& area) override;
    void ReloadTexts() override;
    long OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    // The layout may have been loaded again: the marks are put back.
    void OnConnection(const ConnectionView& connection) override;

    // ProfileView
    void ShowProfile(int profile) override;
    void EnableKeys(bool enable) override;

    // KeyboardViewTarget
    void ClearKeys() override;
    void SetPicture(const KeyboardPicture& picture) override;
    void AddKey(const KeyItem& key) override;

    // Marks every key of the current profile and layer that has a function, with its tip.
    void ShowProfileKeys();
    // A left click on the key `code`.
    void SelectKey(int code);
    // A right click on the key `code`: selects it and offers the key menu.
    void KeyMenu(int code);
    // An entry of the key menu was chosen.
    void MenuChosen(int entry);
    // A click on the picker item that is pressed now.
    void PickFunction();
    // Shows and edits layer 0 (standard) or 1 (Fn); false for another layer.
    bool SetLayer(int layer);
    // A key whose function switches the profile: `profile` is shown and edited, the stored active
    // profile and the profile list stay.
    void SwitchProfile(int profile);
    // Removes every assignment of the current profile, all layers, makes that effective on the host
    // and shows the keys again.
    KeyResult ResetProfileKeys();

    // Any thread.
    int CurrentProfile() const { return profile_.load(); }
    int CurrentLayer() const { return layer_.load(); }

    // Opens the custom key dialog for (key, profile, category); true when it stored a function.
    // Without one the key menu's macro and shortcut entries are offered disabled.
    using CustomKeyOpener = std::function<bool(int key, int profile, int category)>;
    void SetCustomKeyOpener(CustomKeyOpener opener) { customKey_ = std::move(opener); }

    vellum::KeyboardCtrl* Keyboard() const { return keyboard_; }
    vellum::KeyFuncControl* Picker() const { return picker_; }
    const KeyAssignments& Assignments() const { return assignments_; }

private:
    // Shows what `result` of a change to `key` (the key selected before it) means.
    void ShowResult(int key, KeyResult result);
    // The key's mark and tip for its stored function.
    void MarkKey(const KeyFunction& function);
    void CheckPicker(const KeyFunction* function);
    void ShowLayerButtons();
    void DescribePicker();

    KeyPageHost& host_;
    PagePrompts& prompts_;
    KeyAssignments assignments_;
    KeyFunctionText text_;
    std::atomic<int> profile_ = 0;
    std::atomic<int> layer_ = 0;
    CustomKeyOpener customKey_;

    vellum::KeyboardCtrl* keyboard_ = nullptr;
    vellum::KeyFuncControl* picker_ = nullptr;
    vellum::CTextButton* layerButtons_[KeyAssignments::kLayerCount] = {};
    vellum::CArea* layerMark_ = nullptr;
};

} // namespace kw
