#pragma once

// The drop-down window of a combo box: a popup titled "ComboWnd" holding a CComboBoxList. It follows
// the popup rules (a press outside closes it, Esc closes it, the keyboard goes to it); keys and typed
// letters go to its list, and a row chosen there closes it. Once its window is gone it tells its
// owner which row was chosen (-1 for none) through the callback given to Open. Hiding it closes it
// too (however it is hidden). The combo box owns it.

#include "ui/controls/ComboItem.h"
#include "ui/framework/TextStyle.h"
#include "ui/popups/MPopupWnd.h"

#include <functional>
#include <vector>

namespace vellum {

class CComboBoxList;

class ComboWnd : public MPopupWnd {
public:
    static constexpr const wchar_t* kTitle = L"ComboWnd";
    static constexpr unsigned kListId = 1000;
    // Space above and below the list, and beside it.
    static constexpr int kVerticalMargin = 6;
    static constexpr int kSideMargin = 2;

    // How the list looks: the combo box's font and text colour, and the window's background picture
    // from the skin folder (drawn as a frame) or none for a flat one.
    struct Look {
        TextStyle font;
        ARGB textColor{0xFFFFFFFF};
        std::wstring backImage;
        unsigned scrollV = 0;
        unsigned scrollH = 0;
    };
    using ClosedCallback = std::function<void(int row)>;

    ComboWnd() = default;
    ~ComboWnd() override;

    const wchar_t* GetClassNameW() const override { return L"ComboWnd"; }

    // Creates the hidden popup at `rect` (screen) owned by `owner`, with `items` in its list and
    // `current` marked and highlighted. Returns the window, or 0 when it could not be made.
    HWND Open(HWND owner, CRect rect, const Look& look, std::vector<ComboItem> items, int current,
              ClosedCallback closed);
    CComboBoxList* GetList() const { return list_; }
    // The row chosen so far (-1 while none).
    int GetChosen() const { return chosen_; }
    // Closes without choosing anything, even when a row was chosen just before.
    void Cancel();

    void InitUI(CRect client) override;
    long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

protected:
    int OnPopupKey(unsigned vk) override;

private:
    Look look_;
    CComboBoxList* list_ = nullptr;
    int chosen_ = -1;
    ClosedCallback closed_;
};

} // namespace vellum
