// Typing on a real X server: keys pressed through XTest reach an open edit field as text, with and
// without an input method, including characters no key of a Latin keyboard carries; and the clipboard
// of the server the windows are on goes both ways with another program.

#include "UiTestSupport.h"
#include "X11TestSupport.h"

#include "base/clipboard/X11Clipboard.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MEdit.h"
#include "ui/framework/TextClipboard.h"
#include "ui/framework/X11InputMethod.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vellum::test {
namespace {

// The environment variable restored when the test ends.
class ScopedEnv {
public:
    // The earlier value is saved before anything changes. A null `value` removes the variable for
    // the object's lifetime instead of setting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Holds the caller's pointer, not a copy, so the name must outlive the object; the string
    // literals used here do.
    const char* name_;
    // Empty when the variable was unset at construction, so the destructor unsets it rather than
    // leaving it set to an empty string.
    std::optional<std::string> old_;
};

// Reads a screen rectangle from the root window, row by row, keeping the low 24 bits of each
// pixel. A 280 × 60 rectangle gives 16800 entries; a failed read gives an empty vector, which the
// second test uses as its "not ready" signal.
std::vector<std::uint32_t> ScreenArea(Display* d, const CRect& r) {
    std::vector<std::uint32_t> pixels;
    XImage* image =
        XGetImage(d, DefaultRootWindow(d), r.left, r.top, r.Width(), r.Height(), AllPlanes, ZPixmap);
    if (!image) {
        return pixels;
    }
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x) {
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        }
    }
    XDestroyImage(image);
    return pixels;
}

// A key code the server's keyboard leaves without symbols, given `keysym` until the test ends.
class SpareKey {
public:
    // The mapping is one flat array with `perCode` symbols per key code, at index (code - low) *
    // perCode + i. Scanning runs from the highest code down and stops at the first code whose
    // slots are all NoSymbol. If the mapping cannot be read, `code_` stays 0.
    SpareKey(Display* d, KeySym keysym) : d_(d) {
        int low = 0, high = 0, perCode = 0;
        XDisplayKeycodes(d, &low, &high);
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &perCode);
        for (int code = high; code >= low && map && !code_; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i) {
                empty = empty && map[(code - low) * perCode + i] == NoSymbol;
            }
            if (empty) {
                code_ = static_cast<KeyCode>(code);
            }
        }
        if (map) {
            XFree(map);
        }
        if (code_) {
            KeySym syms[2] = {keysym, keysym};
            // Both group-1 levels get the keysym, so the key types it with or without Shift. XSync
            // makes the server apply the mapping before any key is tapped.
            XChangeKeyboardMapping(d, code_, 2, syms, 1);
            XSync(d, False);
        }
    }
    // Empties the borrowed key's slots again, so the next SpareKey, or the next loop pass, finds
    // it free.
    ~SpareKey() {
        if (code_) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(d_, code_, 2, none, 1);
            XSync(d_, False);
        }
    }
    // 0 means no free key code was found; the tests check for it before tapping.
    KeyCode Code() const { return code_; }

private:
    Display* d_;
    KeyCode code_ = 0;
};

// Shift goes down before the key and up after it, so both key events carry the modifier. XFlush
// sends the fake events without waiting for a reply.
void Tap(Display* d, KeyCode code, bool shift = false) {
    const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    if (shift) {
        XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
    }
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift) {
        XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
    }
    XFlush(d);
}

// Types ASCII text with the keys of the server's keyboard.
void TypeAscii(Display* d, const std::string& text) {
    for (const char c : text) {
        // For printable ASCII, the Latin-1 keysym equals the character code: 'A' is XK_A, 0x41.
        const KeySym sym = c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(d, sym);
        // A fatal assertion here only leaves this helper; the caller's following PumpUntil then
        // fails on the text.
        ASSERT_NE(code, 0) << c;
        // Shift is held when the key's unshifted symbol is not the wanted one. 'A' sits on the key
        // whose level 0 is XK_a, so Shift is held; '1' is level 0 of its key, so it is not.
        Tap(d, code, XkbKeycodeToKeysym(d, code, 0, 0) != sym);
    }
}

struct InputMethodCase {
    const char* name;
    // Null leaves XMODIFIERS unset while the window layer opens.
    const char* modifiers; // XMODIFIERS while the window layer opens
    bool expectMethod;
};

// Lets gtest name each case in its output instead of dumping the struct's bytes.
void PrintTo(const InputMethodCase& c, std::ostream* os) {
    *os << c.name;
}

class TextInputX11 : public RealXServer, public ::testing::WithParamInterface<InputMethodCase> {
protected:
    void SetUp() override {
        // The ScopedEnv ends with SetUp, so the variable only applies while RealXServer::SetUp
        // opens the window layer and is restored before the test body runs.
        ScopedEnv modifiers("XMODIFIERS", GetParam().modifiers);
        RealXServer::SetUp();
    }
};

TEST_P(TextInputX11, TypedKeysAndCharactersBeyondTheKeyboardReachTheOpenField) {
    ASSERT_EQ(x11->HasInputMethod(), GetParam().expectMethod);
    // A second connection to the same server, used to read the screen and inject input apart from
    // the window layer's own.
    Display* probe = XOpenDisplay(server->Display());
    ASSERT_NE(probe, nullptr);
    {
        RecordingDialog dialog;
        const HWND hwnd = dialog.Open(100, 100, 320, 120);
        ASSERT_NE(hwnd, 0u);
        auto* field = dialog.CreateControl<EditField>(5, CRect(20, 30, 300, 90));
        field->SetColors(ARGB(0xFF000000), ARGB(0xFFFFFFFF));
        field->SetFont(TextStyle{L"Sans", 28, 0});
        // Screen point (130, 140) is 10 pixels inside the field. Once it turns white, the dialog
        // is mapped and painted and can take the focus.
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(probe, 100 + 30, 100 + 40) == 0xFFFFFF; }));
        // The XTest keys go to whichever window has the focus. XSync makes sure the focus change
        // is done before the first key.
        XSetInputFocus(probe, x11->NativeWindow(hwnd), RevertToParent, CurrentTime);
        XSync(probe, False);
        field->Open();
        ASSERT_TRUE(field->IsOpen());

        TypeAscii(probe, "Abc 12");
        ASSERT_TRUE(PumpUntil([&] { return field->GetText() == L"Abc 12"; })) << kw::ToUtf8(field->GetText());

        // Keys the keyboard does not carry: a character named by its code point and a Latin-1 one.
        const struct {
            KeySym keysym;
            const wchar_t* text;
        } typed[] = {{0x1004E2D, L"中"}, {XK_eacute, L"é"}};
        // The field in screen coordinates: the dialog origin (100, 100) plus the field rectangle
        // gives (120, 130, 400, 190).
        const CRect shown(100 + 20, 100 + 30, 100 + 300, 100 + 90);
        // Dark pixels of the field away from its blinking caret: the drawn text.
        auto ink = [&] {
            const CRect caret = field->GetCaretRect();
            const std::vector<std::uint32_t> pixels = ScreenArea(probe, shown);
            int n = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                // Turns a pixel index into a dialog x. Index 0 is column 0 of `shown`, which is x
                // = 20, the field's left edge in the dialog.
                const int x = 20 + static_cast<int>(i % static_cast<std::size_t>(shown.Width()));
                const bool dark = ((pixels[i] >> 16) & 0xFF) < 0x80 && ((pixels[i] >> 8) & 0xFF) < 0x80 &&
                                  (pixels[i] & 0xFF) < 0x80;
                // Whole columns from caret.left - 1 to caret.right are skipped, so the caret
                // blinking on and off never changes the count.
                n += dark && (x < caret.left - 1 || x > caret.right) ? 1 : 0;
            }
            return n;
        };
        for (const auto& c : typed) {
            SCOPED_TRACE(kw::ToUtf8(c.text));
            field->SetText(L"");
            // Waits until the emptied field shows no ink, so any ink found later comes from the
            // new character.
            ASSERT_TRUE(PumpUntil([&] { return ink() == 0; }));
            // Scoped to one loop pass, so each character borrows a key and gives it back.
            SpareKey key(probe, c.keysym);
            ASSERT_NE(key.Code(), 0) << "no free key code";
            Tap(probe, key.Code());
            ASSERT_TRUE(PumpUntil([&] { return field->GetText() == c.text; }))
                << kw::ToUtf8(field->GetText());
            // An EXPECT, not an ASSERT: the text has already arrived, so a drawing failure is
            // reported without skipping the remaining characters.
            EXPECT_TRUE(PumpUntil([&] { return ink() > 0; })) << "the field did not show it";
        }
        field->Close();
    }
    XCloseDisplay(probe);
}

TEST_P(TextInputX11, KeysTypedIntoATextBoxBecomeItsTitleAndShowWhenItCloses) {
    Display* probe = XOpenDisplay(server->Display());
    ASSERT_NE(probe, nullptr);
    {
        RecordingDialog dialog;
        const HWND hwnd = dialog.Open(100, 100, 320, 120);
        ASSERT_NE(hwnd, 0u);
        auto* edit = dialog.CreateControl<MEdit>(7, CRect(20, 30, 300, 80), L"");
        edit->SetFont(L"Sans", 28, 0);
        const CRect shown(100 + 20, 100 + 30, 100 + 300, 100 + 80);
        // Waits until the box's screen area can be read at all.
        ASSERT_TRUE(PumpUntil([&] { return !ScreenArea(probe, shown).empty(); }));
        XSetInputFocus(probe, x11->NativeWindow(hwnd), RevertToParent, CurrentTime);
        XSync(probe, False);
        edit->ShowEdit();
        ASSERT_TRUE(edit->IsEditing());

        TypeAscii(probe, "Ab1");
        ASSERT_TRUE(PumpUntil([&] { return edit->GetControlTitle() == L"Ab1"; }))
            << kw::ToUtf8(edit->GetControlTitle());
        SpareKey key(probe, 0x1004E2D);
        ASSERT_NE(key.Code(), 0) << "no free key code";
        Tap(probe, key.Code());
        ASSERT_TRUE(PumpUntil([&] { return edit->GetControlTitle() == L"Ab1中"; }))
            << kw::ToUtf8(edit->GetControlTitle());

        // Closed, the box draws its title: the same picture as a box given that title directly.
        Tap(probe, XKeysymToKeycode(probe, XK_Return));
        ASSERT_TRUE(PumpUntil([&] { return !edit->IsEditing(); }));
        EXPECT_EQ(edit->GetTitle(), L"Ab1中");
        // The picture once nothing has changed for a while.
        auto steady = [&] {
            std::vector<std::uint32_t> last = ScreenArea(probe, shown);
            auto since = std::chrono::steady_clock::now();
            PumpUntil([&] {
                std::vector<std::uint32_t> now = ScreenArea(probe, shown);
                if (now != last) {
                    last = std::move(now);
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since > 200ms;
            });
            return last;
        };
        // Only pixels are compared: dropping 中 from the title must change the picture, and setting
        // the same title directly must reproduce the typed one exactly.
        const std::vector<std::uint32_t> typedPicture = steady();
        edit->SetTitle(L"Ab1");
        const std::vector<std::uint32_t> without = steady();
        EXPECT_NE(without, typedPicture) << "中 was not drawn";
        edit->SetTitle(L"Ab1中");
        EXPECT_EQ(steady(), typedPicture);
    }
    XCloseDisplay(probe);
}

// LocalMethod leaves XMODIFIERS unset and expects an input method; NoMethod names a method that is
// not there, so none opens. Each test runs under both cases.
INSTANTIATE_TEST_SUITE_P(Methods, TextInputX11,
                         ::testing::Values(InputMethodCase{"LocalMethod", nullptr, true},
                                           InputMethodCase{"NoMethod", "@im=absent-method", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Per the table, Latin-1 keysyms and code point keysyms give their character. Function keys,
// control characters, surrogates and code points above U+10FFFF give 0.
TEST(KeysymCharacters, KeysymsNameTheirCharactersAndNothingElse) {
    const struct {
        KeySym keysym;
        char32_t expected;
    } cases[] = {
        {XK_A, U'A'},       {XK_space, U' '},  {XK_eacute, U'é'}, {XK_nobreakspace, 0xA0},
        {0x1004E2D, U'中'}, {0x101F600, U'😀'}, {0x10000E9, U'é'}, {XK_Return, 0},
        {XK_BackSpace, 0},  {XK_Shift_L, 0},   {0x100D800, 0},    {0x1110000, 0},
        {0x1000085, 0},     {0x100001B, 0},    {0x7F, 0},         {NoSymbol, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeysymToCodePoint(c.keysym), c.expected) << std::hex << c.keysym;
    }
}

class ClipboardX11 : public RealXServer {};

TEST_F(ClipboardX11, TheWindowsServersClipboardGoesBothWaysWithAnotherProgram) {
    // The windows' server is not $DISPLAY's: the clipboard must follow the windows.
    ScopedEnv display("DISPLAY", ":65000");
    InstallTextClipboard(nullptr);
    // A second, independent client on the windows' server, playing the other program.
    kw::X11Clipboard other(server->Display());
    ASSERT_TRUE(other.Connected());

    // Non-ASCII text, so that a lossy conversion in either direction would show as a mismatch.
    ASSERT_TRUE(TextClipboard().SetText(L"键盘的灯光 RGB"));
    std::wstring read;
    ASSERT_TRUE(other.GetText(read));
    EXPECT_EQ(read, L"键盘的灯光 RGB");

    ASSERT_TRUE(other.SetText(L"宏录制：按下 A"));
    read.clear();
    ASSERT_TRUE(TextClipboard().GetText(read));
    EXPECT_EQ(read, L"宏录制：按下 A");
    InstallTextClipboard(nullptr);
}

} // namespace
} // namespace vellum::test
