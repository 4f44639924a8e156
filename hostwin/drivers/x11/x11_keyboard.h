// The server's keyboard layout as XKB has it, kept whole by the driver and read again when the
// layout changes (setxkbmap), so that each key is looked up in the layout in force at it.
#pragma once

#include "keysyms/keysyms.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace hostwin::x11 {

class Keyboard {
  public:
    explicit Keyboard(Display *display);
    ~Keyboard();
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    // An event that tells of a new layout (and reads it); false for any other.
    bool TakeLayoutChange(const XEvent &event);

    struct Key {
        keysyms::KeySymbols symbols;
        char32_t character = 0; // what the key types on its own in the event's state
    };
    Key Look(const XKeyEvent &key);

  private:
    void Read();
    KeySym LevelOf(KeyCode code, unsigned group, unsigned level) const;

    Display *display_;
    int event_base_ = -1; // XKB's events, -1 without the extension
    XkbDescPtr layout_ = nullptr;
};

} // namespace hostwin::x11
