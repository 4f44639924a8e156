// The platform's virtual-key codes of key symbols. Key symbols are X's numbers, which
// xkbcommon uses too, so the X11 and Wayland drivers share this table; no X header is needed.
#pragma once

#include <cstdint>

namespace hostwin::keysyms {

// 0 when the key has no virtual-key code.
unsigned VirtualKeyOf(std::uint32_t keysym);

// A key of the user's layout as the windowing system's keymap has it.
struct KeySymbols {
    std::uint32_t unshifted = 0, shifted = 0; // its first two levels in the layout in force
    std::uint32_t now = 0;                    // its symbol in the keyboard's state now
    unsigned code = 0;                        // the evdev key code
};
// The virtual key the platform's layout would send for it: a letter's by the letter on the key,
// a digit's where either level has the digit (the French digit row is shifted), else that of a
// level's symbol, else that of the key in its place on a US keyboard; VK_PACKET for a key that
// only types a character, 0 for a key the platform has no code for.
unsigned VirtualKeyOfKey(const KeySymbols &key);
// Keys whose scan code Windows marks as extended (bit 24 of a key message's lParam).
bool IsExtendedKey(std::uint32_t keysym);

} // namespace hostwin::keysyms
