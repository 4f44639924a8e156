// Fonts, text colours and one-line text: CreateFontIndirectA, CreateFontA, TextOutA,
// GetTextExtentPoint32A, GetTextMetricsA, GetTextFaceA and the colour and background calls.
#include "text.h"

#include "core/runtime.h"
#include "core/text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace hostwin::gdi {

namespace {

// Fills a half-open rectangle, cut to each clip rectangle in turn. Only the clip bounds the
// writes, so its rectangles must lie within the target's surface. Coordinates stay 64-bit until
// they are cut, which is what lets them be narrowed to LONG afterwards.
void FillCell(const DrawTarget &target, long long left, long long top, long long right,
              long long bottom, std::uint32_t pixel) {
    for (const RECT &c : target.clip) {
        const long long x0 = std::max<long long>(left, c.left);
        const long long x1 = std::min<long long>(right, c.right);
        const long long y0 = std::max<long long>(top, c.top);
        const long long y1 = std::min<long long>(bottom, c.bottom);
        for (long long y = y0; y < y1; ++y) {
            std::uint32_t *row = target.pixels + static_cast<std::size_t>(y) * target.width;
            // When the cell misses this clip rectangle sideways, x1 falls below x0; the max turns
            // that into an empty span instead of a reversed one.
            std::fill(row + x0, row + std::max(x0, x1), pixel);
        }
        if (x1 > x0 && y1 > y0)
            MarkWritten(target, RECT{static_cast<LONG>(x0), static_cast<LONG>(y0),
                                     static_cast<LONG>(x1), static_cast<LONG>(y1)});
    }
}

} // namespace

// Tab stops are multiples of `tab` from position zero, so the result depends on where the text
// starts. With stops every 40, a pen at 50 moves to 80, and one already at 80 moves on to 120.
// When `tab` is not positive, a tab character advances like any other.
long long AdvanceFrom(const RealizedFont &font, std::string_view text, int tab, long long from) {
    long long pen = from;
    for (unsigned char c : text)
        pen = c == '\t' && tab > 0 ? (pen / tab + 1) * tab : pen + AdvanceOf(font, c);
    return pen;
}

long long RunWidth(const RealizedFont &font, std::string_view text, int tab) {
    return AdvanceFrom(font, text, tab, 0);
}

// Paints in layers: background, then glyphs with the line under the character at index
// `underline`, then the font's own underline and strikeout. An `underline` index at or past the
// end of the text marks nothing.
void DrawRun(DeviceContext &dc, const RealizedFont &font, long long x, long long top,
             std::string_view text, const std::optional<RECT> &clip, std::size_t underline,
             int tab) {
    DrawTarget target;
    if (!Resolve(dc, target))
        return;
    // The caller's clip is in the same coordinates as `x` and `top`, so it is shifted by the
    // origin before it meets the target's own clip.
    if (clip)
        target.clip = Intersect(target.clip, Offset(*clip, target.origin));
    if (target.clip.empty())
        return;
    const TEXTMETRICA &tm = MetricsOf(font);
    const LineMetrics &lines = LinesOf(font);
    const long long left = x + target.origin.x;
    const long long cell_top = top + target.origin.y;
    const long long baseline = cell_top + tm.tmAscent;
    const long long width = RunWidth(font, text, tab);
    std::uint32_t ink = ToPixel(dc.text_color);
    std::uint32_t paper = ToPixel(dc.bk_color);
    // Anything but pure white turns black here, so light grey text on a white background still
    // shows, while two different non-white colours become the same.
    if (target.monochrome) {
        ink = ToMonochrome(ink);
        paper = ToMonochrome(paper);
    }
    // The background must go down before the glyphs or it would cover them. It spans the full run,
    // tab gaps included.
    if (dc.bk_mode == OPAQUE)
        FillCell(target, left, cell_top, left + width, cell_top + tm.tmHeight, paper);
    long long pen = left;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t' && tab > 0) {
            // Stops are counted from the start of the run, not the surface, to agree with
            // RunWidth. With left 10, stops every 40 and the pen at 60, the next stop is 10 + (50
            // / 40 + 1) * 40 = 90.
            pen = left + ((pen - left) / tab + 1) * tab;
            continue;
        }
        DrawGlyph(font, c, pen, baseline, target, ink);
        const int advance = AdvanceOf(font, c);
        if (i == underline)
            FillCell(target, pen, baseline + 1, pen + advance, baseline + 2, ink);
        pen += advance;
    }
    if (tm.tmUnderlined) {
        // The underline offset counts down from the baseline, the strikeout offset below counts up
        // from it.
        const long long y = baseline + lines.underline_offset;
        FillCell(target, left, y, left + width, y + lines.underline_thickness, ink);
    }
    if (tm.tmStruckOut) {
        const long long y = baseline - lines.strikeout_offset;
        FillCell(target, left, y, left + width, y + lines.strikeout_thickness, ink);
    }
}

} // namespace hostwin::gdi

using namespace hostwin;

namespace {

// Text given with an explicit count is read no further than this.
constexpr int kMaxRun = 1 << 20;

// Sets the error for a bad handle itself. Callers that also check other arguments set
// ERROR_INVALID_PARAMETER only when a context was found, so that this error is not overwritten.
std::shared_ptr<gdi::DeviceContext> ContextOf(HDC hdc) {
    auto dc = gdi::GetDeviceContext(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// The bytes of a counted string, or none for a negative count or a missing string.
std::optional<std::string_view> Bytes(LPCSTR text, int count) {
    // A null string with a zero count is valid and gives empty text.
    if (count < 0 || (count > 0 && !text))
        return std::nullopt;
    // A larger count is cut to kMaxRun, not refused, so measuring and drawing both stop at the
    // same byte.
    return std::string_view(text ? text : "", static_cast<std::size_t>(std::min(count, kMaxRun)));
}

} // namespace

// Only stores a copy of the description; no face is looked for yet, so a font that no face fits
// still gets a handle.
HFONT WINAPI CreateFontIndirectA(const LOGFONTA *lplf) {
    core::Init();
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_shared<gdi::Font>();
    font->logfont = *lplf;
    return static_cast<HFONT>(gdi::Insert(std::move(font)));
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic);
    lf.lfUnderline = static_cast<BYTE>(bUnderline);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    // Small integers passed as a pointer are skipped, as copying from them would read an invalid
    // address. The structure starts zeroed and the copy stops one short of LF_FACESIZE, so the
    // name stays terminated.
    if (pszFaceName && !IS_INTRESOURCE(pszFaceName))
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    core::Init();
    auto dc = ContextOf(hdc);
    const auto text = Bytes(lpString, c);
    if (!dc || !text) {
        if (dc)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a usable font nothing is drawn, yet the call still succeeds.
    if (auto font = gdi::FontOf(*dc))
        gdi::DrawRun(*dc, *font, x, y, *text, std::nullopt);
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    core::Init();
    auto dc = ContextOf(hdc);
    const auto text = Bytes(lpString, c);
    if (!dc || !text || !psizl) {
        if (dc)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = gdi::FontOf(*dc);
    // Unlike TextOutA, measuring fails without a font, but the size is zeroed first so the caller
    // does not read stale values.
    if (!font) {
        psizl->cx = psizl->cy = 0;
        return FALSE;
    }
    // The width is summed in 64 bits and capped at the largest LONG, so a very long run cannot
    // wrap to a negative extent.
    psizl->cx = static_cast<LONG>(
        std::min<long long>(gdi::RunWidth(*font, *text), std::numeric_limits<LONG>::max()));
    psizl->cy = gdi::MetricsOf(*font).tmHeight;
    return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
    core::Init();
    auto dc = ContextOf(hdc);
    if (!dc || !lptm) {
        if (dc)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = gdi::FontOf(*dc);
    if (!font)
        return FALSE;
    *lptm = gdi::MetricsOf(*font);
    return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    core::Init();
    auto dc = ContextOf(hdc);
    if (!dc)
        return 0;
    auto font = gdi::FontOf(*dc);
    const std::string name = font ? gdi::FaceNameOf(*font) : std::string();
    // A null buffer asks for the size needed, terminator included: a five-letter name gives 6, and
    // no font gives 1. It is tested before `c`, which therefore does not matter in such a query.
    if (!lpName)
        return static_cast<int>(name.size()) + 1;
    if (c <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return core::CopyOut(name, lpName, c) + 1;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    core::Init();
    auto dc = ContextOf(hdc);
    if (!dc)
        return CLR_INVALID;
    // The top byte is dropped, so 0x02FF8000 is kept as 0x00FF8000. A colour stored here can thus
    // never equal CLR_INVALID when a later call returns it.
    return std::exchange(dc->text_color, color & 0x00FFFFFF);
}

COLORREF WINAPI GetTextColor(HDC hdc) {
    core::Init();
    auto dc = ContextOf(hdc);
    return dc ? dc->text_color : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    core::Init();
    auto dc = ContextOf(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->bk_color, color & 0x00FFFFFF);
}

COLORREF WINAPI GetBkColor(HDC hdc) {
    core::Init();
    auto dc = ContextOf(hdc);
    return dc ? dc->bk_color : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
    core::Init();
    auto dc = ContextOf(hdc);
    if (!dc)
        return 0;
    // Other modes are refused before anything is stored, so the old mode survives a bad call.
    // Neither valid mode is 0, which leaves 0 free to mean failure.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return std::exchange(dc->bk_mode, mode);
}

int WINAPI GetBkMode(HDC hdc) {
    core::Init();
    auto dc = ContextOf(hdc);
    return dc ? dc->bk_mode : 0;
}
