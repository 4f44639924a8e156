// Faces from fontconfig, sizes and glyphs from FreeType. The metrics follow how Windows derives
// a TrueType font's: the cell is the OS/2 table's Windows ascent plus descent at the size, a
// negative height asks for the em (character) height and a positive one for the cell height.
// A face of bitmaps only (the dialog face) is taken at one of its sizes, as Windows takes a
// raster font.
#include "font.h"

#include "core/text.h"

#include "font_libraries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace hostwin::gdi {

namespace {

// A font asked for with no height gets a cell as high as the system font's.
constexpr int kDefaultCellHeight = 16;
// Caps the requested height and width, and with them the size of the glyph bitmaps FreeType has to
// render.
constexpr long long kLargestPixels = 2048;
// Realized fonts kept for reuse when no font object holds them any more.
constexpr std::size_t kCacheSize = 32;

// The platform's dialog face as Debian's fonts-wine carries it: bitmaps drawn to the metrics
// templates are laid out for (6 x 13 base units at 8 points). Taken by its file, since
// fontconfig's default rules refuse faces without outlines and do not look in that folder.
// HOSTWIN_DIALOG_FACE names the file where Wine's fonts lie elsewhere (a Wine of its own under
// /usr/local or /opt).
constexpr const char *kDialogFaceFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

const char *DialogFaceFile() {
    const char *named = std::getenv("HOSTWIN_DIALOG_FACE");
    return named && *named ? named : kDialogFaceFile;
}

struct Alias {
    const char *name;
    const char *family; // what fontconfig is asked for instead
    const char *file;   // the face to take first, when present
};

// The faces Windows programs and dialog templates name that no Linux machine has. Without the
// dialog face, its names go to the sans face.
constexpr Alias kAliases[] = {
    {"Helv", "sans-serif", kDialogFaceFile},
    {"MS Sans Serif", "sans-serif", kDialogFaceFile},
    {"MS Shell Dlg", "sans-serif", kDialogFaceFile},
    {"MS Shell Dlg 2", "sans-serif", kDialogFaceFile},
    {"System", "sans-serif", nullptr},
    {"Courier", "monospace", nullptr},
    {"Fixedsys", "monospace", nullptr},
    {"Terminal", "monospace", nullptr},
};

// Bytes 0x80 to 0x9F of Windows-1252; the rest of the page is Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One rendered character. The coverage holds width times rows bytes, row after row without
// padding, 0 for untouched and 255 for full ink. It stays empty for blanks and for glyphs that
// could not be rendered, which may still have an advance.
struct Glyph {
    int advance = 0;
    int left = 0; // from the pen to the first column
    int top = 0;  // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (!Fonts() || Fonts()->FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return library;
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

} // namespace

struct RealizedFont {
    ~RealizedFont() {
        if (face)
            Fonts()->FT_Done_Face(face);
    }
    FT_Face face = nullptr;
    bool embolden = false;
    TEXTMETRICA metrics{};
    LineMetrics lines;
    std::string family;
    mutable std::array<std::optional<Glyph>, 256> glyphs;
};

namespace {

struct Query {
    std::string family;
    const char *file = nullptr; // a face to take before asking fontconfig
    int weight;
    bool italic;
    bool monospace;
};

Query QueryFor(const LOGFONTA &lf) {
    Query q;
    q.family.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    q.weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    q.italic = lf.lfItalic != 0;
    q.monospace =
        (lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    for (const auto &alias : kAliases)
        if (core::EqualsNoCase(q.family, alias.name)) {
            q.family = alias.family;
            q.file = alias.file == kDialogFaceFile ? DialogFaceFile() : alias.file;
            break;
        }
    if (q.family.empty())
        q.family = q.monospace ? "monospace" : "sans-serif";
    return q;
}

struct Found {
    std::string file;
    int index = 0;
    std::string family;
    bool embolden = false;
};

std::optional<Found> Match(const Query &q) {
    static const bool initialised = Fonts() && Fonts()->FcInit() == FcTrue;
    if (!initialised)
        return std::nullopt;
    FcPattern *pattern = Fonts()->FcPatternCreate();
    if (!pattern)
        return std::nullopt;
    Fonts()->FcPatternAddString(pattern, FC_FAMILY,
                                reinterpret_cast<const FcChar8 *>(q.family.c_str()));
    Fonts()->FcPatternAddDouble(pattern, FC_WEIGHT, Fonts()->FcWeightFromOpenTypeDouble(q.weight));
    Fonts()->FcPatternAddInteger(pattern, FC_SLANT, q.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Fonts()->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Fonts()->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    Fonts()->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = Fonts()->FcFontMatch(nullptr, pattern, &result);
    Fonts()->FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    Found found;
    FcChar8 *file = nullptr;
    FcChar8 *family = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    if (Fonts()->FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        found.file = reinterpret_cast<const char *>(file);
    if (Fonts()->FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        found.index = index;
    if (Fonts()->FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
        found.family = reinterpret_cast<const char *>(family);
    if (Fonts()->FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
        found.embolden = embolden == FcTrue;
    Fonts()->FcPatternDestroy(match);
    if (found.file.empty())
        return std::nullopt;
    return found;
}

// Face-unit figures Windows builds its metrics from.
struct FaceFigures {
    double ascent;  // usWinAscent
    double descent; // usWinDescent
    double average; // xAvgCharWidth
    double line_gap;
    double strike_position;
    double strike_size;
};

FaceFigures FiguresOf(FT_Face face) {
    FaceFigures f{};
    const auto *os2 = static_cast<const TT_OS2 *>(Fonts()->FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto *hhea =
        static_cast<const TT_HoriHeader *>(Fonts()->FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        f.ascent = os2->usWinAscent;
        f.descent = os2->usWinDescent;
        f.average = os2->xAvgCharWidth;
        f.strike_position = os2->yStrikeoutPosition;
        f.strike_size = os2->yStrikeoutSize;
    } else {
        f.ascent = face->ascender;
        f.descent = -face->descender;
        f.strike_position = f.ascent / 3;
    }
    if (f.ascent + f.descent <= 0) {
        f.ascent = face->units_per_EM;
        f.descent = 0;
    }
    if (f.average <= 0)
        f.average = face->max_advance_width / 2.0;
    if (hhea) {
        const double hhea_height = hhea->Ascender - hhea->Descender;
        f.line_gap = std::max(0.0, hhea->Line_Gap - ((f.ascent + f.descent) - hhea_height));
    }
    return f;
}

// Opens the face of `found` into the font; false (and no face) when it cannot serve.
bool Open(RealizedFont &font, const Found &found) {
    if (!Library() ||
        Fonts()->FT_New_Face(Library(), found.file.c_str(), found.index, &font.face) != 0) {
        font.face = nullptr;
        return false;
    }
    const FT_Face face = font.face;
    const bool outlines = FT_IS_SCALABLE(face) && face->units_per_EM != 0;
    if (!outlines && !FT_HAS_FIXED_SIZES(face)) {
        Fonts()->FT_Done_Face(face);
        font.face = nullptr;
        return false;
    }
    Fonts()->FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    font.family = !found.family.empty() ? found.family
                  : face->family_name   ? face->family_name
                                        : std::string();
    font.embolden = found.embolden;
    return true;
}

// The flags every face shares; the low pitch bit set means a variable pitch, as Windows names
// it backwards.
void FillCommon(TEXTMETRICA &tm, const LOGFONTA &lf, const Query &q, FT_Face face) {
    tm.tmWeight = q.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 255 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    const BYTE kind = FT_IS_SCALABLE(face) ? TMPF_VECTOR | TMPF_TRUETYPE : 0;
    tm.tmPitchAndFamily =
        static_cast<BYTE>(kind | (fixed ? 0 : TMPF_FIXED_PITCH) | (fixed ? FF_MODERN : FF_SWISS));
    tm.tmCharSet = lf.lfCharSet == SYMBOL_CHARSET ? SYMBOL_CHARSET : ANSI_CHARSET;
}

int Pixels(FT_Pos pos26_6) {
    return static_cast<int>((pos26_6 + 32) >> 6);
}

// A face of bitmaps: the size whose em (its ascent, as the platform's raster faces measure it)
// or, for a positive height, whose cell is the largest not above what was asked; the smallest
// when all are above it.
bool SizeStrike(RealizedFont &font, const LOGFONTA &lf, const Query &q) {
    const FT_Face face = font.face;
    const long long asked = lf.lfHeight == 0 ? kDefaultCellHeight : lf.lfHeight;
    const long long wanted = asked < 0 ? -asked : asked;
    int best = -1, smallest = -1;
    long long best_measure = 0, smallest_measure = 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        if (Fonts()->FT_Select_Size(face, i) != 0)
            continue;
        const long long ascent = Pixels(face->size->metrics.ascender);
        const long long measure =
            asked < 0 ? ascent : ascent - Pixels(face->size->metrics.descender);
        if (measure <= wanted && (best < 0 || measure > best_measure))
            best = i, best_measure = measure;
        if (smallest < 0 || measure < smallest_measure)
            smallest = i, smallest_measure = measure;
    }
    const int chosen = best >= 0 ? best : smallest;
    if (chosen < 0 || Fonts()->FT_Select_Size(face, chosen) != 0)
        return false;
    TEXTMETRICA &tm = font.metrics;
    tm.tmAscent = std::max(1, Pixels(face->size->metrics.ascender));
    tm.tmDescent = std::max(0, -Pixels(face->size->metrics.descender));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmDescent; // the em is the ascent
    tm.tmExternalLeading = 0;
    // A raster face's average width is that of its "x".
    int widest = 1;
    for (unsigned c = 0x20; c <= 0xFF; ++c)
        if (Fonts()->FT_Load_Char(face, FromWindows1252(static_cast<unsigned char>(c)),
                                  FT_LOAD_DEFAULT) == 0) {
            const int advance = Pixels(face->glyph->advance.x);
            widest = std::max(widest, advance);
            if (c == 'x')
                tm.tmAveCharWidth = advance;
        }
    tm.tmAveCharWidth = std::max<LONG>(1, tm.tmAveCharWidth);
    tm.tmMaxCharWidth = widest;
    FillCommon(tm, lf, q, face);
    // The underline within the cell, as the platform's raster faces keep it.
    const double scale = face->units_per_EM ? tm.tmAscent / double(face->units_per_EM) : 0;
    font.lines.underline_thickness = std::max(1, Round(face->underline_thickness * scale));
    font.lines.underline_offset =
        std::clamp(Round(-face->underline_position * scale), 1,
                   std::max<int>(1, tm.tmDescent - font.lines.underline_thickness));
    font.lines.strikeout_offset = std::max(1, tm.tmAscent / 3);
    font.lines.strikeout_thickness = 1;
    font.embolden =
        font.embolden || (q.weight >= FW_SEMIBOLD && !(face->style_flags & FT_STYLE_FLAG_BOLD));
    return true;
}

bool SizeOutlines(RealizedFont &font, const LOGFONTA &lf, const Query &q) {
    const FT_Face face = font.face;
    const FaceFigures f = FiguresOf(face);
    const double units = face->units_per_EM;
    const double cell_units = f.ascent + f.descent;

    // The em in pixels; a cell height fixes ascent + descent exactly.
    long long asked = lf.lfHeight;
    std::optional<int> cell;
    double em = 0;
    if (asked == 0)
        asked = kDefaultCellHeight;
    if (asked < 0) {
        em = static_cast<double>(std::min(-asked, kLargestPixels));
    } else {
        cell = static_cast<int>(std::min(asked, kLargestPixels));
        em = std::round(*cell * units / cell_units);
    }
    em = std::max(1.0, em);
    const double scale = em / units;
    double x_em = em;
    if (lf.lfWidth > 0 && f.average > 0)
        x_em = std::clamp(static_cast<double>(lf.lfWidth) * units / f.average, 1.0,
                          static_cast<double>(kLargestPixels));
    if (Fonts()->FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(x_em * 64)),
                                  static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
        return false;

    TEXTMETRICA &tm = font.metrics;
    if (cell) {
        tm.tmAscent = Round(*cell * f.ascent / cell_units);
        tm.tmDescent = *cell - tm.tmAscent;
    } else {
        tm.tmAscent = Round(f.ascent * scale);
        tm.tmDescent = Round(f.descent * scale);
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - Round(em));
    tm.tmExternalLeading = Round(f.line_gap * scale);
    const double x_scale = x_em / units;
    tm.tmAveCharWidth = std::max(1, Round(f.average * x_scale));
    tm.tmMaxCharWidth = std::max(1, Round((face->bbox.xMax - face->bbox.xMin) * x_scale));
    FillCommon(tm, lf, q, face);

    font.lines.underline_offset = std::max(1, Round(-face->underline_position * scale));
    font.lines.underline_thickness = std::max(1, Round(face->underline_thickness * scale));
    font.lines.strikeout_offset = std::max(1, Round(f.strike_position * scale));
    font.lines.strikeout_thickness = std::max(1, Round(f.strike_size * scale));
    font.embolden =
        font.embolden || (q.weight >= FW_SEMIBOLD && !(face->style_flags & FT_STYLE_FLAG_BOLD));
    return true;
}

std::shared_ptr<RealizedFont> Load(const LOGFONTA &lf) {
    if (!Library())
        return nullptr;
    const Query q = QueryFor(lf);
    auto font = std::make_shared<RealizedFont>();
    bool opened = q.file && Open(*font, Found{q.file, 0, {}, false});
    if (!opened) {
        const auto found = Match(q);
        opened = found && Open(*font, *found);
    }
    if (!opened)
        return nullptr;
    const bool sized = FT_IS_SCALABLE(font->face) && font->face->units_per_EM != 0
                           ? SizeOutlines(*font, lf, q)
                           : SizeStrike(*font, lf, q);
    return sized ? font : nullptr;
}

using Key = std::tuple<std::string, LONG, LONG, LONG, bool, bool, bool, BYTE>;

// The name is lowered so that "Arial" and "ARIAL" share an entry, and read with a bound because it
// may fill its array without a terminator. The style bytes count only as zero or not zero.
Key KeyOf(const LOGFONTA &lf) {
    return {core::LowerCopy(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE))),
            lf.lfHeight,
            lf.lfWidth,
            lf.lfWeight,
            lf.lfItalic != 0,
            lf.lfUnderline != 0,
            lf.lfStrikeOut != 0,
            lf.lfPitchAndFamily};
}

const Glyph &GlyphOf(const RealizedFont &font, unsigned char byte) {
    auto &slot = font.glyphs[byte];
    if (slot)
        return *slot;
    slot.emplace();
    Glyph &g = *slot;
    FT_Face face = font.face;
    const FT_UInt index = Fonts()->FT_Get_Char_Index(face, FromWindows1252(byte));
    if (Fonts()->FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0)
        return g;
    if (font.embolden)
        Fonts()->FT_GlyphSlot_Embolden(face->glyph);
    g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    if (Fonts()->FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return g;
    // Outlines come as 256 greys; a face's own bitmaps as one bit a pixel (or, emboldened, as
    // a few greys).
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono &&
        (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays < 2 || bitmap.num_grays > 256))
        return g;
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
    const unsigned top_grey = mono ? 1 : bitmap.num_grays - 1;
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char *row =
            bitmap.pitch >= 0
                ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch
                : bitmap.buffer + static_cast<std::ptrdiff_t>(g.rows - 1 - y) * -bitmap.pitch;
        std::uint8_t *out = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
        for (int x = 0; x < g.width; ++x) {
            const unsigned grey = mono ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
            out[x] = static_cast<std::uint8_t>(std::min(grey, top_grey) * 255 / top_grey);
        }
    }
    return g;
}

// Mixes red, green and blue separately, and the top byte comes out zero. Adding 127 rounds to the
// nearest: 100 under ink 200 at coverage 64 gives (19100 + 12800 + 127) / 255 = 125.
std::uint32_t Blend(std::uint32_t under, std::uint32_t ink, unsigned coverage) {
    const unsigned keep = 255 - coverage;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF;
        const unsigned b = (ink >> shift) & 0xFF;
        out |= ((a * keep + b * coverage + 127) / 255) << shift;
    }
    return out;
}

} // namespace

char32_t FromWindows1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

// A hit does not renew an entry, so the font loaded earliest goes first when the cache is full.
// Its holders keep it alive after that. A failure is not cached here; FontOf remembers it for its
// own font object.
std::shared_ptr<const RealizedFont> Realize(const LOGFONTA &logfont) {
    static auto *cache = new std::map<Key, std::shared_ptr<RealizedFont>>();
    static auto *order = new std::deque<Key>();
    const Key key = KeyOf(logfont);
    if (auto it = cache->find(key); it != cache->end())
        return it->second;
    auto font = Load(logfont);
    if (!font)
        return nullptr;
    // Each key enters the map and the queue together and leaves both together, so a full cache
    // always has a front key to drop.
    if (cache->size() >= kCacheSize) {
        cache->erase(order->front());
        order->pop_front();
    }
    cache->emplace(key, font);
    order->push_back(key);
    return font;
}

std::shared_ptr<const RealizedFont> FontOf(DeviceContext &dc) {
    if (!dc.font)
        return nullptr;
    // The flag is set even if realizing fails, so a font object without a usable face is searched
    // for only once and gives null from then on.
    if (!dc.font->realize_tried) {
        dc.font->realize_tried = true;
        dc.font->realized = Realize(dc.font->logfont);
    }
    return dc.font->realized;
}

const TEXTMETRICA &MetricsOf(const RealizedFont &font) {
    return font.metrics;
}

const std::string &FaceNameOf(const RealizedFont &font) {
    return font.family;
}

int AdvanceOf(const RealizedFont &font, unsigned char byte) {
    return GlyphOf(font, byte).advance;
}

const LineMetrics &LinesOf(const RealizedFont &font) {
    return font.lines;
}

// The clip's rectangles must not overlap, since a partly covered pixel lying in two of them would
// be blended twice.
void DrawGlyph(const RealizedFont &font, unsigned char byte, long long x, long long baseline,
               const DrawTarget &target, std::uint32_t pixel) {
    const Glyph &g = GlyphOf(font, byte);
    if (g.coverage.empty())
        return;
    const long long left = x + g.left;
    const long long top = baseline - g.top;
    for (const RECT &c : target.clip) {
        const long long x0 = std::max<long long>(left, c.left);
        const long long x1 = std::min<long long>(left + g.width, c.right);
        const long long y0 = std::max<long long>(top, c.top);
        const long long y1 = std::min<long long>(top + g.rows, c.bottom);
        for (long long y = y0; y < y1; ++y) {
            std::uint32_t *row = target.pixels + static_cast<std::size_t>(y) * target.width;
            // Coverage is indexed from the glyph's own corner, not the clip's: a glyph starting at
            // column 5 and clipped at column 8 is read from its column 3.
            const std::uint8_t *cov =
                g.coverage.data() + static_cast<std::size_t>(y - top) * g.width;
            for (long long px = x0; px < x1; ++px) {
                const unsigned a = cov[px - left];
                if (a == 0)
                    continue;
                std::uint32_t &dst = row[px];
                // Two colours allow no blending, so a pixel covered by half or more (128 upwards)
                // takes the ink and the others keep what they had.
                if (target.monochrome)
                    dst = a >= 128 ? ToMonochrome(pixel) : dst;
                else
                    dst = a == 255 ? pixel : Blend(dst, pixel, a);
            }
        }
        if (x1 > x0 && y1 > y0)
            MarkWritten(target, RECT{static_cast<LONG>(x0), static_cast<LONG>(y0),
                                     static_cast<LONG>(x1), static_cast<LONG>(y1)});
    }
}

} // namespace hostwin::gdi
