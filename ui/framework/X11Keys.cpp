/*
 * Translates an X keysym into a Windows-style virtual-key code, returning 0 for keys it does not
 * know. Letters, digits, F1 to F24 and keypad digits are contiguous ranges and are mapped by
 * offset. All other keys go through one switch that folds aliases into a single code.
 */
#include "ui/framework/X11Keys.h"

#include <X11/keysym.h>

namespace vellum {

// Lowercase and uppercase letters both give 'A' to 'Z', so the code names the physical key and
// carries no shift state; case reaches the program through the typed text instead.
UINT KeysymToVirtualKey(unsigned long ks) {
    if (ks >= XK_a && ks <= XK_z) {
        return static_cast<UINT>('A' + (ks - XK_a));
    }
    if (ks >= XK_A && ks <= XK_Z) {
        return static_cast<UINT>('A' + (ks - XK_A));
    }
    if (ks >= XK_0 && ks <= XK_9) {
        return static_cast<UINT>('0' + (ks - XK_0));
    }
    // Works because both the keysyms and the virtual keys for F1 to F24 run without gaps; for
    // example, XK_F5 minus XK_F1 is 4, giving VK_F1 + 4, which is VK_F5.
    if (ks >= XK_F1 && ks <= XK_F24) {
        return VK_F1 + static_cast<UINT>(ks - XK_F1);
    }
    if (ks >= XK_KP_0 && ks <= XK_KP_9) {
        return VK_NUMPAD0 + static_cast<UINT>(ks - XK_KP_0);
    }
    switch (ks) {
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Shift_L:
        return VK_LSHIFT;
    case XK_Shift_R:
        return VK_RSHIFT;
    case XK_Control_L:
        return VK_LCONTROL;
    case XK_Control_R:
        return VK_RCONTROL;
    case XK_Alt_L:
    case XK_Meta_L:
        return VK_LMENU;
    case XK_Alt_R:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return VK_RMENU;
    case XK_Pause:
        return VK_PAUSE;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return VK_SPACE;
    // Keypad navigation keysyms, which the keypad sends with Num Lock off, share the codes of the
    // main navigation keys.
    case XK_Prior:
    case XK_KP_Prior:
        return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
        return VK_NEXT;
    case XK_End:
    case XK_KP_End:
        return VK_END;
    case XK_Home:
    case XK_KP_Home:
        return VK_HOME;
    case XK_Left:
    case XK_KP_Left:
        return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
        return VK_UP;
    case XK_Right:
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
        return VK_DOWN;
    case XK_Print:
        return VK_SNAPSHOT;
    case XK_Insert:
    case XK_KP_Insert:
        return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_Super_L:
        return VK_LWIN;
    case XK_Super_R:
        return VK_RWIN;
    case XK_Menu:
        return VK_APPS;
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
        return VK_DECIMAL;
    case XK_KP_Divide:
        return VK_DIVIDE;
    case XK_Num_Lock:
        return VK_NUMLOCK;
    case XK_Scroll_Lock:
        return VK_SCROLL;
    // A shifted punctuation keysym shares its key's code (colon with semicolon, plus with equal),
    // so both levels of one key report the same virtual key.
    case XK_semicolon:
    case XK_colon:
        return VK_OEM_1;
    case XK_equal:
    case XK_plus:
        return VK_OEM_PLUS;
    case XK_comma:
    case XK_less:
        return VK_OEM_COMMA;
    case XK_minus:
    case XK_underscore:
        return VK_OEM_MINUS;
    case XK_period:
    case XK_greater:
        return VK_OEM_PERIOD;
    case XK_slash:
    case XK_question:
        return VK_OEM_2;
    case XK_grave:
    case XK_asciitilde:
        return VK_OEM_3;
    case XK_bracketleft:
    case XK_braceleft:
        return VK_OEM_4;
    case XK_backslash:
    case XK_bar:
        return VK_OEM_5;
    case XK_bracketright:
    case XK_braceright:
        return VK_OEM_6;
    case XK_apostrophe:
    case XK_quotedbl:
        return VK_OEM_7;
    default:
        return 0;
    }
}

} // namespace vellum
