/*
 * Turns X key symbols into Windows virtual-key codes and tells which of them count as extended
 * keys. Both functions take the same keysym and work only from constant data, so they can be
 * called in any order. Several keysyms may share one virtual-key code, and the extended answer is
 * then what can still tell those keys apart.
 */
#include "drivers/x11/x11_keys.h"

#include <windows.h>

#include <X11/keysym.h>

namespace hostwin::x11 {

namespace {

struct KeyMap {
    KeySym keysym;
    unsigned vk;
};

// Searched from the top after the ranges in VirtualKeyOf have failed. Punctuation is listed by its
// unshifted symbol only: XK_semicolon gives 0xBA, but XK_colon gives 0.
constexpr KeyMap kKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_Print, VK_SNAPSHOT},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_KP_Home, VK_HOME},
    {XK_KP_End, VK_END},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    {XK_semicolon, 0xBA},
    {XK_equal, 0xBB},
    {XK_comma, 0xBC},
    {XK_minus, 0xBD},
    {XK_period, 0xBE},
    {XK_slash, 0xBF},
    {XK_grave, 0xC0},
    {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},
};

} // namespace

unsigned VirtualKeyOf(KeySym keysym) {
    // Both letter cases give the capital's code: XK_c is XK_a + 2, so 'A' + 2 = 'C'.
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<unsigned>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<unsigned>('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<unsigned>('0' + (keysym - XK_0));
    // With Num Lock off the same keys arrive as XK_KP_Home and the like, which the table maps to
    // navigation codes.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<unsigned>(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return VK_F1 + static_cast<unsigned>(keysym - XK_F1);
    for (const auto &k : kKeys)
        if (k.keysym == keysym)
            return k.vk;
    return 0;
}

// Needs the keysym, not the virtual-key code: XK_Return and XK_KP_Enter both map to VK_RETURN, yet
// only the second is extended.
bool IsExtendedKey(KeySym keysym) {
    switch (keysym) {
    case XK_Control_R:
    case XK_Alt_R:
    case XK_ISO_Level3_Shift:
    // Only the separate navigation keys are extended; their XK_KP_ twins share the codes but fall
    // to the default.
    case XK_Insert:
    case XK_Delete:
    case XK_Home:
    case XK_End:
    case XK_Prior:
    case XK_Next:
    case XK_Left:
    case XK_Right:
    case XK_Up:
    case XK_Down:
    case XK_KP_Enter:
    case XK_KP_Divide:
    case XK_Num_Lock:
    case XK_Super_L:
    case XK_Super_R:
    case XK_Menu:
        return true;
    default:
        return false;
    }
}

} // namespace hostwin::x11
