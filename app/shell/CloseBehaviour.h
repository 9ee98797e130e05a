#pragma once

// What the close button, the tray icon and its menu do with the program: the stored exit_mode
// decides between asking, hiding to the tray and ending; without a host showing the tray icon the
// window is minimised instead of hidden, so it can always be found again. Runs on the window's
// thread.

#include <functional>

namespace kw {

class TrayIcon;

class CloseBehaviour {
public:
    // The tray menu's entries.
    static constexpr int kMenuCloseBehaviour = 200;
    static constexpr int kMenuExit = 100;
    static constexpr int kMenuCloseBehaviourText = 10;
    static constexpr int kMenuExitText = 11;

    // What closing does to the main window.
    class Window {
    public:
        virtual ~Window() = default;
        // Shows the close question modally; its choice, if any, is stored.
        virtual void AskCloseBehaviour() = 0;
        virtual void HidePopups() = 0;
        virtual void Hide() = 0;
        virtual void Minimise() = 0;
        // Shown normally, in front, with the focus.
        virtual void BringForward() = 0;
        // The close button's tooltip: hiding (true) or ending.
        virtual void SetCloseHides(bool hides) = 0;
        // Ends the window's loop; the program then returns from main.
        virtual void EndLoop() = 0;
    };

    // `stopOwned` releases what the program holds (keys pressed on the virtual keyboard, the key
    // filter, the worker) before the program ends.
    CloseBehaviour(Window& window, TrayIcon& tray, std::function<void()> stopOwned);

    // The close button.
    void CloseClicked();
    // The tray icon was activated.
    void TrayActivated();
    // A tray menu entry was chosen.
    void TrayCommand(int id);
    // Releases what the program holds, removes the tray icon and ends the window's loop; once.
    void EndProgram();
    // The close button's tooltip after the stored choice.
    void UpdateCloseTooltip();

    bool Ended() const { return ended_; }

private:
    void HideOrMinimise();

    Window& window_;
    TrayIcon& tray_;
    std::function<void()> stopOwned_;
    bool ended_ = false;
};

} // namespace kw
