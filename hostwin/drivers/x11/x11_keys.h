// The platform's virtual-key codes of X key symbols.
#pragma once

#include <X11/X.h>

namespace hostwin::x11 {

// 0 when the key has no virtual-key code.
unsigned VirtualKeyOf(KeySym keysym);
// Keys whose scan code Windows marks as extended (bit 24 of a key message's lParam).
bool IsExtendedKey(KeySym keysym);

} // namespace hostwin::x11
