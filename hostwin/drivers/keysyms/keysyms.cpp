/*
 * Turns X key symbols and evdev key codes into virtual-key codes. VirtualKeyOf translates a single
 * symbol, by arithmetic for the contiguous ranges and through kKeys for the rest. VirtualKeyOfKey
 * decides which of a key's symbols to translate and falls back on the key's position through
 * UsKeyAt. In these three, 0 means that no code was found, which is what moves the search to its
 * next step. IsExtendedKey answers a separate question from the symbol alone, and no state is kept
 * between calls.
 */
#include "keysyms/keysyms.h"

#include <windows.h>

#include <xkbcommon/xkbcommon.h>

#include <initializer_list>

namespace hostwin::keysyms {

namespace {

// The key symbols named here, with X's values (keysymdef.h names them XK_...).
namespace xk {
// Ranges are named by their ends only (digit0 to digit9, A to Z, KP_0 to KP_9, F1 to F24); the
// arithmetic in VirtualKeyOf relies on the values between them having no gaps.
constexpr std::uint32_t space = 0x0020, apostrophe = 0x0027, comma = 0x002c, minus = 0x002d,
                        period = 0x002e, slash = 0x002f, digit0 = 0x0030, digit9 = 0x0039,
                        semicolon = 0x003b, equal = 0x003d, A = 0x0041, Z = 0x005a,
                        bracketleft = 0x005b, backslash = 0x005c, bracketright = 0x005d,
                        grave = 0x0060, a = 0x0061, z = 0x007a;
constexpr std::uint32_t ISO_Level3_Shift = 0xfe03, ISO_Left_Tab = 0xfe20;
constexpr std::uint32_t BackSpace = 0xff08, Tab = 0xff09, Return = 0xff0d, Pause = 0xff13,
                        Scroll_Lock = 0xff14, Escape = 0xff1b, Home = 0xff50, Left = 0xff51,
                        Up = 0xff52, Right = 0xff53, Down = 0xff54, Prior = 0xff55, Next = 0xff56,
                        End = 0xff57, Print = 0xff61, Insert = 0xff63, Menu = 0xff67,
                        Num_Lock = 0xff7f, KP_Enter = 0xff8d, KP_Home = 0xff95, KP_Left = 0xff96,
                        KP_Up = 0xff97, KP_Right = 0xff98, KP_Down = 0xff99, KP_Prior = 0xff9a,
                        KP_Next = 0xff9b, KP_End = 0xff9c, KP_Insert = 0xff9e, KP_Delete = 0xff9f,
                        KP_Multiply = 0xffaa, KP_Add = 0xffab, KP_Subtract = 0xffad,
                        KP_Decimal = 0xffae, KP_Divide = 0xffaf, KP_0 = 0xffb0, KP_9 = 0xffb9,
                        KP_Space = 0xff80, F1 = 0xffbe, F24 = 0xffd5, Shift_L = 0xffe1,
                        Shift_R = 0xffe2, Control_L = 0xffe3, Control_R = 0xffe4,
                        Caps_Lock = 0xffe5, Meta_L = 0xffe7, Meta_R = 0xffe8, Alt_L = 0xffe9,
                        Alt_R = 0xffea, Super_L = 0xffeb, Super_R = 0xffec, Delete = 0xffff;
} // namespace xk

struct KeyMap {
    std::uint32_t keysym;
    unsigned vk;
};

// Holds only symbols outside the ranges that VirtualKeyOf computes. Several symbols may share a
// code: Home and KP_Home both give VK_HOME, and IsExtendedKey is what still tells them apart.
constexpr KeyMap kKeys[] = {
    {xk::BackSpace, VK_BACK},
    {xk::Tab, VK_TAB},
    {xk::ISO_Left_Tab, VK_TAB},
    {xk::Return, VK_RETURN},
    {xk::KP_Enter, VK_RETURN},
    {xk::Escape, VK_ESCAPE},
    {xk::space, VK_SPACE},
    {xk::Shift_L, VK_SHIFT},
    {xk::Shift_R, VK_SHIFT},
    {xk::Control_L, VK_CONTROL},
    {xk::Control_R, VK_CONTROL},
    {xk::Alt_L, VK_MENU},
    {xk::Alt_R, VK_MENU},
    {xk::Meta_L, VK_MENU},
    {xk::Meta_R, VK_MENU},
    {xk::ISO_Level3_Shift, VK_MENU},
    {xk::Pause, VK_PAUSE},
    {xk::Caps_Lock, VK_CAPITAL},
    {xk::Prior, VK_PRIOR},
    {xk::Next, VK_NEXT},
    {xk::End, VK_END},
    {xk::Home, VK_HOME},
    {xk::Left, VK_LEFT},
    {xk::Up, VK_UP},
    {xk::Right, VK_RIGHT},
    {xk::Down, VK_DOWN},
    {xk::Insert, VK_INSERT},
    {xk::Delete, VK_DELETE},
    {xk::Print, VK_SNAPSHOT},
    {xk::Super_L, VK_LWIN},
    {xk::Super_R, VK_RWIN},
    {xk::Menu, VK_APPS},
    {xk::Num_Lock, VK_NUMLOCK},
    {xk::Scroll_Lock, VK_SCROLL},
    {xk::KP_Multiply, VK_MULTIPLY},
    {xk::KP_Add, VK_ADD},
    {xk::KP_Subtract, VK_SUBTRACT},
    {xk::KP_Decimal, VK_DECIMAL},
    {xk::KP_Divide, VK_DIVIDE},
    {xk::KP_Home, VK_HOME},
    {xk::KP_End, VK_END},
    {xk::KP_Prior, VK_PRIOR},
    {xk::KP_Next, VK_NEXT},
    {xk::KP_Left, VK_LEFT},
    {xk::KP_Right, VK_RIGHT},
    {xk::KP_Up, VK_UP},
    {xk::KP_Down, VK_DOWN},
    {xk::KP_Insert, VK_INSERT},
    {xk::KP_Delete, VK_DELETE},
    {xk::semicolon, VK_OEM_1},
    {xk::equal, VK_OEM_PLUS},
    {xk::comma, VK_OEM_COMMA},
    {xk::minus, VK_OEM_MINUS},
    {xk::period, VK_OEM_PERIOD},
    {xk::slash, VK_OEM_2},
    {xk::grave, VK_OEM_3},
    {xk::bracketleft, VK_OEM_4},
    {xk::backslash, VK_OEM_5},
    {xk::bracketright, VK_OEM_6},
    {xk::apostrophe, VK_OEM_7},
};

// The main row's digits only; KP_0 to KP_9 lie in another range.
bool IsDigit(std::uint32_t keysym) {
    return keysym >= xk::digit0 && keysym <= xk::digit9;
}

bool IsLetter(std::uint32_t keysym) {
    return (keysym >= xk::a && keysym <= xk::z) || (keysym >= xk::A && keysym <= xk::Z);
}

// The virtual keys of a US keyboard's main block by evdev key code, for keys whose symbols
// have none (accented letters, dead keys, another script's letters), as the platform's layouts
// keep most of them where the US keyboard has them.
unsigned UsKeyAt(unsigned code) {
    // Indexed by code minus 16. The four NULs fill codes 26 to 29, which are no letters, and keep
    // 'A' at index 14, code 30.
    static const char kLetterRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL";
    static const char kBottomRow[] = "ZXCVBNM";
    // Code 4 gives '3'. The 0 key follows 9 at code 11, so the arithmetic cannot cover it and the
    // switch does.
    if (code >= 2 && code <= 10)
        return '1' + (code - 2);
    // sizeof counts the closing NUL, hence the -1: 23 entries, codes 16 to 38. The test for a
    // nonzero entry lets codes 26 and 27 go on to the switch.
    if (code >= 16 && code < 16 + sizeof kLetterRows - 1 && kLetterRows[code - 16])
        return static_cast<unsigned>(kLetterRows[code - 16]);
    // Codes 44 to 50, so 46 gives 'C'.
    if (code >= 44 && code < 44 + sizeof kBottomRow - 1)
        return static_cast<unsigned>(kBottomRow[code - 44]);
    switch (code) {
    case 11:
        return '0';
    case 12:
        return VK_OEM_MINUS;
    case 13:
        return VK_OEM_PLUS;
    case 26:
        return VK_OEM_4;
    case 27:
        return VK_OEM_6;
    case 39:
        return VK_OEM_1;
    case 40:
        return VK_OEM_7;
    case 41:
        return VK_OEM_3;
    case 43:
        return VK_OEM_5;
    case 51:
        return VK_OEM_COMMA;
    case 52:
        return VK_OEM_PERIOD;
    case 53:
        return VK_OEM_2;
    // The extra key beside the left Shift on ISO keyboards, which US keyboards lack.
    case 86:
        return VK_OEM_102;
    default:
        return 0;
    }
}

} // namespace

unsigned VirtualKeyOfKey(const KeySymbols &key) {
    // The keypad's keys are digits or moves as Num Lock has them now.
    if (key.now >= xk::KP_Space && key.now <= xk::KP_9)
        if (const unsigned vk = VirtualKeyOf(key.now))
            return vk;
    // The letter on the key wins over its place: on a French layout code 16 carries 'a' and gives
    // 'A', not 'Q'.
    if (IsLetter(key.unshifted) || IsDigit(key.unshifted))
        return VirtualKeyOf(key.unshifted);
    // Must come before the loop over both levels: the French key with '-' unshifted and '6'
    // shifted would otherwise give VK_OEM_MINUS instead of '6'.
    if (IsDigit(key.shifted))
        return VirtualKeyOf(key.shifted);
    for (const std::uint32_t level : {key.unshifted, key.shifted})
        if (const unsigned vk = VirtualKeyOf(level))
            return vk;
    // Reached when neither level has a code: a Cyrillic letter at code 16 gives 'Q'.
    if (const unsigned vk = UsKeyAt(key.code))
        return vk;
    return xkb_keysym_to_utf32(key.now) ? VK_PACKET : 0;
}

unsigned VirtualKeyOf(std::uint32_t keysym) {
    // Both cases give the upper-case code: 'a' (0x61) and 'A' (0x41) each return 0x41.
    if (keysym >= xk::a && keysym <= xk::z)
        return 'A' + (keysym - xk::a);
    if (keysym >= xk::A && keysym <= xk::Z)
        return 'A' + (keysym - xk::A);
    if (keysym >= xk::digit0 && keysym <= xk::digit9)
        return '0' + (keysym - xk::digit0);
    if (keysym >= xk::KP_0 && keysym <= xk::KP_9)
        return VK_NUMPAD0 + (keysym - xk::KP_0);
    if (keysym >= xk::F1 && keysym <= xk::F24)
        return VK_F1 + (keysym - xk::F1);
    for (const auto &k : kKeys)
        if (k.keysym == keysym)
            return k.vk;
    return 0;
}

// Takes the symbol, not the virtual key, because VirtualKeyOf merges the pairs that differ here:
// Return and KP_Enter both give VK_RETURN, but only KP_Enter is extended. The keypad's moves, such
// as KP_Left, are left out on purpose of that distinction, while Left is listed.
bool IsExtendedKey(std::uint32_t keysym) {
    switch (keysym) {
    case xk::Control_R:
    case xk::Alt_R:
    case xk::ISO_Level3_Shift:
    case xk::Insert:
    case xk::Delete:
    case xk::Home:
    case xk::End:
    case xk::Prior:
    case xk::Next:
    case xk::Left:
    case xk::Right:
    case xk::Up:
    case xk::Down:
    case xk::KP_Enter:
    case xk::KP_Divide:
    case xk::Num_Lock:
    case xk::Super_L:
    case xk::Super_R:
    case xk::Menu:
        return true;
    default:
        return false;
    }
}

} // namespace hostwin::keysyms
