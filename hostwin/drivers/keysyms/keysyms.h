// The platform's virtual-key codes of key symbols. Key symbols are X's numbers, which
// xkbcommon uses too, so the X11 and Wayland drivers share this table; no X header is needed.
#pragma once

#include <cstdint>

namespace hostwin::keysyms {

// 0 when the key has no virtual-key code.
unsigned VirtualKeyOf(std::uint32_t keysym);
// Keys whose scan code Windows marks as extended (bit 24 of a key message's lParam).
bool IsExtendedKey(std::uint32_t keysym);

} // namespace hostwin::keysyms
