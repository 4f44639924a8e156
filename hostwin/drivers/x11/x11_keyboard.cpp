/*
 * Turns X key events into key symbols and a typed character, using a client-side copy of the
 * server's XKB map. The constructor subscribes to layout events and reads the first copy; after
 * that, events have to pass through TakeLayoutChange, whose call to Read replaces the copy, or
 * Look goes on answering from the old layout. Without XKB, event_base_ is -1 and layout_ stays
 * null, so Look reports just the key's code.
 */
#include "x11/x11_keyboard.h"

#include <xkbcommon/xkbcommon.h>

namespace hostwin::x11 {

Keyboard::Keyboard(Display *display) : display_(display) {
    int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display_, &opcode, &event_base_, &error_base, &major, &minor)) {
        const unsigned changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display_, XkbUseCoreKbd, changes, changes);
    } else {
        event_base_ = -1;
    }
    Read();
}

Keyboard::~Keyboard() {
    if (layout_)
        XkbFreeKeyboard(layout_, 0, True);
}

void Keyboard::Read() {
    if (layout_)
        XkbFreeKeyboard(layout_, 0, True);
    layout_ = event_base_ >= 0 ? XkbGetMap(display_, XkbAllClientInfoMask, XkbUseCoreKbd) : nullptr;
}

bool Keyboard::TakeLayoutChange(const XEvent &event) {
    if (event.type == MappingNotify) {
        // The event is const and Xlib's refresh takes a writable pointer, so it is given a copy.
        XMappingEvent mapping = event.xmapping;
        XRefreshKeyboardMapping(&mapping);
    } else if (event_base_ < 0 || event.type != event_base_) {
        return false;
    } else {
        // XKB sends its events under one type number; xkb_type tells them apart.
        const auto &xkb = reinterpret_cast<const XkbAnyEvent &>(event);
        if (xkb.xkb_type != XkbNewKeyboardNotify && xkb.xkb_type != XkbMapNotify)
            return false;
    }
    Read();
    return true;
}

// Needs a non-null layout and a code within its key range, both of which Look checks first.
KeySym Keyboard::LevelOf(KeyCode code, unsigned group, unsigned level) const {
    const unsigned groups = XkbKeyNumGroups(layout_, code);
    if (groups == 0)
        return NoSymbol;
    // A key with fewer groups than the keyboard's has its first group's symbols there.
    if (group >= groups)
        group = 0;
    if (level >= XkbKeyGroupWidth(layout_, code, group))
        return NoSymbol;
    return XkbKeySymEntry(layout_, code, level, group);
}

Keyboard::Key Keyboard::Look(const XKeyEvent &key) {
    Key looked;
    const auto code = static_cast<KeyCode>(key.keycode);
    // Keycode 38 gives 30; one below 8 gives 0, since the unsigned subtraction would wrap round.
    looked.symbols.code = key.keycode >= 8 ? key.keycode - 8 : 0;
    if (!layout_ || code < layout_->min_key_code || code > layout_->max_key_code)
        return looked;
    const unsigned group = XkbGroupForCoreState(key.state);
    looked.symbols.unshifted = static_cast<std::uint32_t>(LevelOf(code, group, 0));
    looked.symbols.shifted = static_cast<std::uint32_t>(LevelOf(code, group, 1));
    unsigned consumed = 0;
    KeySym now = NoSymbol;
    XkbTranslateKeyCode(layout_, code, key.state, &consumed, &now);
    looked.symbols.now = static_cast<std::uint32_t>(now);
    // Caps Lock capitalises what the key's type leaves it to, as Xlib's lookup does.
    const std::uint32_t cased = (key.state & LockMask) && !(consumed & LockMask)
                                    ? xkb_keysym_to_upper(looked.symbols.now)
                                    : looked.symbols.now;
    looked.character = xkb_keysym_to_utf32(cased);
    return looked;
}

} // namespace hostwin::x11
