/*
 * Connects the X11 windows to an X input method so that key presses turn into composed text. The
 * constructor switches the character-type locale to UTF-8 and opens the method, then keeps the
 * first supported style from a preference list. Attach gives each window its own input context,
 * and Filter lets the method swallow events first. Focus and SetSpot steer the context. LookUp
 * reads the text and keysym through the window's context when one exists; otherwise it falls back
 * to plain XLookupString and KeysymToCodePoint.
 */
#include "ui/framework/X11InputMethod.h"

#include "base/TextConvert.h"

#include <X11/Xutil.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <strings.h>

namespace vellum {

namespace {

bool CtypeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

// Xlib reads committed text in the locale's encoding. A program that never chose a locale runs in
// "C", whose ASCII would lose every other character: the user's locale is taken when it is UTF-8,
// else C.UTF-8. Only the character type changes; numbers and messages keep their locale.
void MakeCtypeUtf8() {
    // A locale that is already UTF-8 is left untouched.
    if (CtypeIsUtf8()) {
        return;
    }
    // The previous name is copied to a string because setlocale may overwrite the buffer it
    // returned.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    // Tries the user's environment ("") first, then C.UTF-8, and stops at the first one that is
    // UTF-8.
    for (const char* name : {"", "C.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, name) && CtypeIsUtf8()) {
            return;
        }
    }
    // If neither is UTF-8, the original character type is restored.
    std::setlocale(LC_CTYPE, previous.c_str());
}

// Styles in order of preference: the method draws its own composing and status windows, or none.
constexpr unsigned long kStyles[] = {XIMPreeditNothing | XIMStatusNothing, XIMPreeditNothing | XIMStatusNone,
                                     XIMPreeditNone | XIMStatusNothing, XIMPreeditNone | XIMStatusNone};

// Returns 0 when the query fails or no preferred style is offered.
unsigned long ChooseStyle(XIM im) {
    XIMStyles* offered = nullptr;
    if (XGetIMValues(im, XNQueryInputStyle, &offered, nullptr) != nullptr || !offered) {
        return 0;
    }
    unsigned long chosen = 0;
    // The inner loop stops once a style is chosen, so the earliest preference the method supports
    // wins.
    for (unsigned long wanted : kStyles) {
        for (unsigned short i = 0; i < offered->count_styles && !chosen; ++i) {
            if (offered->supported_styles[i] == wanted) {
                chosen = wanted;
            }
        }
    }
    XFree(offered);
    return chosen;
}

} // namespace

X11InputMethod::X11InputMethod(Display* dpy) : dpy_(dpy) {
    MakeCtypeUtf8();
    // Xlib's locale support and modifiers must be set up before XOpenIM; without them no method is
    // opened and LookUp uses the direct path.
    if (!XSupportsLocale() || !XSetLocaleModifiers("")) {
        return;
    }
    im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
    if (!im_) {
        return;
    }
    style_ = ChooseStyle(im_);
    // A method offering none of the wanted styles is closed again, as if there were none.
    if (!style_) {
        XCloseIM(im_);
        im_ = nullptr;
        return;
    }
    // A method that goes away takes its contexts with it; typing goes on through the direct lookup.
    XIMCallback destroyed{reinterpret_cast<XPointer>(this), [](XIM, XPointer self, XPointer) {
                              auto* method = reinterpret_cast<X11InputMethod*>(self);
                              method->im_ = nullptr;
                              method->contexts_.clear();
                          }};
    XSetIMValues(im_, XNDestroyCallback, &destroyed, nullptr);
}

X11InputMethod::~X11InputMethod() {
    // Contexts are destroyed before the method that owns them is closed.
    for (auto& [window, ic] : contexts_) {
        XDestroyIC(ic);
    }
    if (im_) {
        XCloseIM(im_);
    }
}

// Returns 0 when there is no method, the window already has a context, or creation fails.
// Otherwise it returns the extra X event mask the context asks for (XNFilterEvents), which is also
// 0 if that query fails.
long X11InputMethod::Attach(Window window) {
    if (!im_ || contexts_.count(window)) {
        return 0;
    }
    XIC ic = XCreateIC(im_, XNInputStyle, style_, XNClientWindow, window, XNFocusWindow, window, nullptr);
    if (!ic) {
        return 0;
    }
    contexts_[window] = ic;
    long mask = 0;
    if (XGetICValues(ic, XNFilterEvents, &mask, nullptr) != nullptr) {
        mask = 0;
    }
    return mask;
}

void X11InputMethod::Detach(Window window) {
    auto it = contexts_.find(window);
    if (it != contexts_.end()) {
        XDestroyIC(it->second);
        contexts_.erase(it);
    }
}

// With None, XFilterEvent uses the event's own window. True means the method consumed the event
// and it must not be handled further.
bool X11InputMethod::Filter(XEvent& event) {
    return XFilterEvent(&event, None) == True;
}

void X11InputMethod::Focus(Window window, bool in) {
    auto it = contexts_.find(window);
    if (it == contexts_.end()) {
        return;
    }
    if (in) {
        XSetICFocus(it->second);
    } else {
        XUnsetICFocus(it->second);
    }
}

void X11InputMethod::SetSpot(Window window, int x, int y) {
    auto it = contexts_.find(window);
    if (it == contexts_.end()) {
        return;
    }
    // The spot goes into an XPoint, so coordinates are narrowed to short.
    XPoint spot{static_cast<short>(x), static_cast<short>(y)};
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    if (preedit) {
        XSetICValues(it->second, XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
    }
}

X11InputMethod::Typed X11InputMethod::LookUp(XKeyEvent& press) {
    Typed typed;
    auto it = contexts_.find(press.window);
    if (it != contexts_.end()) {
        // A 64-byte first try covers ordinary typing; overflow is handled below.
        std::string bytes(64, '\0');
        KeySym keysym = NoSymbol;
        Status status = 0;
        int n = Xutf8LookupString(it->second, &press, bytes.data(), static_cast<int>(bytes.size()), &keysym,
                                  &status);
        if (status == XBufferOverflow) {
            // `n` is the size the text needs; the same event gives the same text again.
            bytes.assign(static_cast<size_t>(n) + 1, '\0');
            n = Xutf8LookupString(it->second, &press, bytes.data(), static_cast<int>(bytes.size()), &keysym,
                                  &status);
        }
        // Text is taken only when the status says characters were returned. The keysym is taken
        // only when the status says a keysym was returned.
        if ((status == XLookupChars || status == XLookupBoth) && n > 0) {
            typed.text = kw::FromUtf8(std::string_view(bytes.data(), static_cast<size_t>(n)));
        }
        if (status == XLookupKeySym || status == XLookupBoth) {
            typed.keysym = keysym;
        }
        return typed;
    }
    // One byte is left free so the buffer stays NUL-terminated.
    char bytes[32] = {};
    const int n = XLookupString(&press, bytes, sizeof bytes - 1, &typed.keysym, nullptr);
    // Any other result, such as several bytes or a non-ASCII byte, is replaced by the keysym's
    // code point, if it has one.
    if (n == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
        // ASCII, control characters (Ctrl+letter) included.
        typed.text = static_cast<wchar_t>(bytes[0]);
    } else if (const char32_t cp = KeysymToCodePoint(typed.keysym)) {
        typed.text = static_cast<wchar_t>(cp);
    }
    return typed;
}

char32_t KeysymToCodePoint(KeySym keysym) {
    // Keysyms 0x20–0x7E and 0xA0–0xFF are the same values as their code points.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        return static_cast<char32_t>(keysym);
    }
    // Keysyms of the form 0x01000000 + code point carry Unicode directly. For example, 0x010020AC
    // gives 0x20AC.
    if ((keysym & 0xFF000000ul) == 0x01000000ul) {
        const unsigned long cp = keysym & 0x00FFFFFFul;
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        // Controls, C1 controls, surrogates and values past 0x10FFFF give 0, which callers treat
        // as no character.
        if (cp >= 0x20 && cp <= 0x10FFFF && !surrogate && !(cp >= 0x7F && cp < 0xA0)) {
            return static_cast<char32_t>(cp);
        }
    }
    return 0;
}

} // namespace vellum
