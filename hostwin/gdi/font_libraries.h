// fontconfig's and FreeType's functions, from the libraries loaded when the first font is
// realized: a job that draws no text (a full-screen saver) never maps them, nor the libraries
// they bring (expat, brotli).
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace hostwin::gdi {

struct FontLibraries {
    decltype(&::FcInit) FcInit;
    decltype(&::FcPatternCreate) FcPatternCreate;
    decltype(&::FcPatternDestroy) FcPatternDestroy;
    decltype(&::FcPatternAddString) FcPatternAddString;
    decltype(&::FcPatternAddDouble) FcPatternAddDouble;
    decltype(&::FcPatternAddInteger) FcPatternAddInteger;
    decltype(&::FcPatternAddBool) FcPatternAddBool;
    decltype(&::FcPatternGetString) FcPatternGetString;
    decltype(&::FcPatternGetInteger) FcPatternGetInteger;
    decltype(&::FcPatternGetBool) FcPatternGetBool;
    decltype(&::FcWeightFromOpenTypeDouble) FcWeightFromOpenTypeDouble;
    decltype(&::FcConfigSubstitute) FcConfigSubstitute;
    decltype(&::FcDefaultSubstitute) FcDefaultSubstitute;
    decltype(&::FcFontMatch) FcFontMatch;
    decltype(&::FT_Init_FreeType) FT_Init_FreeType;
    decltype(&::FT_New_Face) FT_New_Face;
    decltype(&::FT_Done_Face) FT_Done_Face;
    decltype(&::FT_Get_Sfnt_Table) FT_Get_Sfnt_Table;
    decltype(&::FT_Select_Charmap) FT_Select_Charmap;
    decltype(&::FT_Select_Size) FT_Select_Size;
    decltype(&::FT_Set_Char_Size) FT_Set_Char_Size;
    decltype(&::FT_Get_Char_Index) FT_Get_Char_Index;
    decltype(&::FT_Load_Char) FT_Load_Char;
    decltype(&::FT_Load_Glyph) FT_Load_Glyph;
    decltype(&::FT_Render_Glyph) FT_Render_Glyph;
    decltype(&::FT_GlyphSlot_Embolden) FT_GlyphSlot_Embolden;
};

// Loaded on the first call; null when a library or one of its functions is missing (fonts are
// then never realized, and text draws nothing).
const FontLibraries *Fonts();

} // namespace hostwin::gdi
