// Where the controls of a dialog template land on the screen: the platform's dialog base units
// for the templates' font, and the screen pixels read around them.
#pragma once

#include "x11_fixture.h"

#include <X11/keysym.h>

#include <string>

namespace x11_test {

// The classic button face.
inline constexpr std::uint32_t kFace = 0xC0C0C0;

struct BaseUnits {
    int x = 0, y = 0;
};

// The platform's base units for the templates' 8-point dialog faces, which the templates are
// laid out for and the dialog face installed with the runtime gives.
inline constexpr BaseUnits kTemplateUnits{6, 13};

// Windows' MulDiv for the small positive figures of a template.
inline int MulDiv(int value, int numerator, int denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

// A rectangle of the template in pixels from the window's origin (width and height kept).
inline Area ToPixels(const BaseUnits &u, int x, int y, int cx, int cy) {
    return {MulDiv(x, u.x, 4), MulDiv(y, u.y, 8), MulDiv(cx, u.x, 4), MulDiv(cy, u.y, 8)};
}

// Where the window's origin lies on the screen.
inline Point Origin(Display *d, ::Window window) {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y};
}

// Pixels of `capture` in `area` (screen coordinates) that are not the face colour.
inline int Ink(const Capture &capture, const Area &area) {
    int ink = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            ink += capture.At(x, y) != kFace;
    return ink;
}

// Presses and lets go of the left button at a point of the screen, twice for a double click.
inline void ClickAt(Display *d, int x, int y, int times = 1) {
    MovePointer(d, x, y);
    for (int i = 0; i < times; ++i)
        Click(d, Button1);
}

// Types text a keyboard can make, Shift held where the keyboard needs it.
inline void TypeAny(Display *d, const std::string &text) {
    for (char c : text) {
        KeySym keysym = static_cast<KeySym>(static_cast<unsigned char>(c));
        if (c == '\\')
            keysym = XK_backslash;
        const KeyCode code = XKeysymToKeycode(d, keysym);
        int per = 0;
        KeySym *map = XGetKeyboardMapping(d, code, 1, &per);
        const bool shift = per > 1 && map[0] != keysym && map[1] == keysym;
        XFree(map);
        if (shift)
            KeyDown(d, XK_Shift_L);
        PressKey(d, keysym);
        if (shift)
            KeyUp(d, XK_Shift_L);
    }
}

} // namespace x11_test
