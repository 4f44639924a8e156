/*
 * Resolves fontconfig's and FreeType's entry points at run time into one table of typed function
 * pointers. Fonts() is the way in: its first call runs Load(), which opens both libraries, looks
 * up each function by name and checks the whole set. Later calls return the same cached pointer,
 * so callers share one read-only table and need to test only that pointer, not the single
 * functions.
 */
#include "font_libraries.h"

#include "core/shared_library.h"

namespace hostwin::gdi {

namespace {

const FontLibraries *Load() {
    // Static, so that the library objects outlive this call: the pointers in the table lead into
    // their code.
    static const core::SharedLibrary fontconfig("libfontconfig.so.1");
    static const core::SharedLibrary freetype("libfreetype.so.6");
    // The initializers are matched to the struct's members by position, so both lists must keep
    // the same order. The compiler catches only some slips: FcBool is an int, so
    // FcPatternAddInteger and FcPatternAddBool have the same type and would swap silently.
    static const FontLibraries fonts{
        fontconfig.Find<decltype(FontLibraries::FcInit)>("FcInit"),
        fontconfig.Find<decltype(FontLibraries::FcPatternCreate)>("FcPatternCreate"),
        fontconfig.Find<decltype(FontLibraries::FcPatternDestroy)>("FcPatternDestroy"),
        fontconfig.Find<decltype(FontLibraries::FcPatternAddString)>("FcPatternAddString"),
        fontconfig.Find<decltype(FontLibraries::FcPatternAddDouble)>("FcPatternAddDouble"),
        fontconfig.Find<decltype(FontLibraries::FcPatternAddInteger)>("FcPatternAddInteger"),
        fontconfig.Find<decltype(FontLibraries::FcPatternAddBool)>("FcPatternAddBool"),
        fontconfig.Find<decltype(FontLibraries::FcPatternGetString)>("FcPatternGetString"),
        fontconfig.Find<decltype(FontLibraries::FcPatternGetInteger)>("FcPatternGetInteger"),
        fontconfig.Find<decltype(FontLibraries::FcPatternGetBool)>("FcPatternGetBool"),
        fontconfig.Find<decltype(FontLibraries::FcWeightFromOpenTypeDouble)>(
            "FcWeightFromOpenTypeDouble"),
        fontconfig.Find<decltype(FontLibraries::FcConfigSubstitute)>("FcConfigSubstitute"),
        fontconfig.Find<decltype(FontLibraries::FcDefaultSubstitute)>("FcDefaultSubstitute"),
        fontconfig.Find<decltype(FontLibraries::FcFontMatch)>("FcFontMatch"),
        freetype.Find<decltype(FontLibraries::FT_Init_FreeType)>("FT_Init_FreeType"),
        freetype.Find<decltype(FontLibraries::FT_New_Face)>("FT_New_Face"),
        freetype.Find<decltype(FontLibraries::FT_Done_Face)>("FT_Done_Face"),
        freetype.Find<decltype(FontLibraries::FT_Get_Sfnt_Table)>("FT_Get_Sfnt_Table"),
        freetype.Find<decltype(FontLibraries::FT_Select_Charmap)>("FT_Select_Charmap"),
        freetype.Find<decltype(FontLibraries::FT_Select_Size)>("FT_Select_Size"),
        freetype.Find<decltype(FontLibraries::FT_Set_Char_Size)>("FT_Set_Char_Size"),
        freetype.Find<decltype(FontLibraries::FT_Get_Char_Index)>("FT_Get_Char_Index"),
        freetype.Find<decltype(FontLibraries::FT_Load_Char)>("FT_Load_Char"),
        freetype.Find<decltype(FontLibraries::FT_Load_Glyph)>("FT_Load_Glyph"),
        freetype.Find<decltype(FontLibraries::FT_Render_Glyph)>("FT_Render_Glyph"),
        freetype.Find<decltype(FontLibraries::FT_GlyphSlot_Embolden)>("FT_GlyphSlot_Embolden"),
    };
    // A function added to the table must be added here too, or its absence would go unnoticed
    // until a call through a null pointer.
    const bool whole = core::AllFound(
        fonts.FcInit, fonts.FcPatternCreate, fonts.FcPatternDestroy, fonts.FcPatternAddString,
        fonts.FcPatternAddDouble, fonts.FcPatternAddInteger, fonts.FcPatternAddBool,
        fonts.FcPatternGetString, fonts.FcPatternGetInteger, fonts.FcPatternGetBool,
        fonts.FcWeightFromOpenTypeDouble, fonts.FcConfigSubstitute, fonts.FcDefaultSubstitute,
        fonts.FcFontMatch, fonts.FT_Init_FreeType, fonts.FT_New_Face, fonts.FT_Done_Face,
        fonts.FT_Get_Sfnt_Table, fonts.FT_Select_Charmap, fonts.FT_Select_Size,
        fonts.FT_Set_Char_Size, fonts.FT_Get_Char_Index, fonts.FT_Load_Char, fonts.FT_Load_Glyph,
        fonts.FT_Render_Glyph, fonts.FT_GlyphSlot_Embolden);
    // All or nothing: one missing function gives up the whole table, even if the other 25 were
    // found.
    return whole ? &fonts : nullptr;
}

} // namespace

const FontLibraries *Fonts() {
    // A null result is kept as well, so a failed load is not tried again while the process runs.
    static const FontLibraries *const fonts = Load();
    return fonts;
}

} // namespace hostwin::gdi
