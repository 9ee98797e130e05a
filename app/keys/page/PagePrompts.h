#pragma once

// The questions and menus the key pages put to the user. The program shows its own message boxes and
// popup menus (WindowPrompts); tests answer in place of the user.

#include <functional>
#include <string>
#include <vector>

namespace kw {

struct PromptMenuEntry {
    int id = 0;
    std::wstring label;
    bool enabled = true;
};

class PagePrompts {
public:
    virtual ~PagePrompts() = default;

    // A message box with a confirm button, and a cancel button when `withCancel`; true when it was
    // confirmed. Returns when the box is closed.
    virtual bool Message(const std::wstring& title, const std::wstring& text, bool withCancel) = 0;
    // A popup menu at the pointer; `chosen` gets the id of the entry the user picks, later, on the
    // user-interface thread, and is not called when the menu closes without a choice.
    virtual void Menu(const std::vector<PromptMenuEntry>& entries, std::function<void(int id)> chosen) = 0;
};

} // namespace kw
