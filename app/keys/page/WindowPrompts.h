#pragma once

// The program's message boxes and popup menus over the main window. The menu's choice comes back
// through a hidden window of its own, so the main window's messages stay the window's.

#include "app/keys/page/PagePrompts.h"
#include "ui/framework/MDialog.h"

#include <memory>

namespace kw {

class WindowPrompts : public PagePrompts {
public:
    // `owner` is the window the boxes are centred on (the main window).
    explicit WindowPrompts(vellum::MDialog& owner);
    ~WindowPrompts() override;

    bool Message(const std::wstring& title, const std::wstring& text, bool withCancel) override;
    void Menu(const std::vector<PromptMenuEntry>& entries, std::function<void(int id)> chosen) override;

private:
    class MenuOwner;
    vellum::MDialog& owner_;
    std::unique_ptr<MenuOwner> menuOwner_;
};

} // namespace kw
