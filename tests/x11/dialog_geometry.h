// Where the controls of a dialog template land on the screen: the dialog base units worked out
// from the template's font itself (fontconfig's sans face, as "Helv" is taken, and FreeType's
// figures at the screen's 96 dots an inch), and the screen pixels read around them.
#pragma once

#include "x11_fixture.h"

#include <X11/keysym.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <string>

namespace x11_test {

// The classic button face.
inline constexpr std::uint32_t kFace = 0xC0C0C0;

struct BaseUnits {
    int x = 0, y = 0;
};

// The base units of an 8-point sans face: the height of its cell (the Windows ascent plus
// descent of its OS/2 table at an 11-pixel em) and half the rounded average advance of the 52
// letters, as the platform takes them.
inline BaseUnits SansBaseUnits() {
    BaseUnits u;
    FcInit();
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("sans-serif"));
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(400));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return u;
    FcChar8 *file = nullptr;
    int index = 0;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (file && FT_Init_FreeType(&library) == 0 &&
        FT_New_Face(library, reinterpret_cast<const char *>(file), index, &face) == 0) {
        const int em = 11; // 8 points at 96 dots an inch
        FT_Set_Char_Size(face, em * 64, em * 64, 72, 72);
        const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const double scale = static_cast<double>(em) / face->units_per_EM;
        const double ascent = os2 ? os2->usWinAscent : face->ascender;
        const double descent = os2 ? os2->usWinDescent : -face->descender;
        u.y = static_cast<int>(std::lround(ascent * scale) + std::lround(descent * scale));
        long width = 0;
        for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(c)),
                              FT_LOAD_TARGET_LIGHT) == 0)
                width += (face->glyph->advance.x + 32) >> 6;
        u.x = static_cast<int>((width / 26 + 1) / 2);
        FT_Done_Face(face);
    }
    if (library)
        FT_Done_FreeType(library);
    FcPatternDestroy(match);
    return u;
}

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
