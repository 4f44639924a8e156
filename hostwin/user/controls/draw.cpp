/*
 * Paints the shapes and text that controls are made of, and measures text in a control's font.
 * FontMessage stores the handle a program gives in the window's record; FontOf reads it back, and
 * Text and the measuring functions select what it returns. The measuring functions share one
 * memory context, so each selects the old font again before it returns. Shapes are built on Fill,
 * apart from the focus dots, which are set pixel by pixel.
 */
#include "controls/draw.h"

#include "user/window.h"

namespace hostwin::user::controls {

namespace {

// The font the program gave the control, or none when it gave none or the window is gone.
HFONT GivenFont(HWND window) {
    const auto w = Lookup(window);
    return w ? w->control_font : nullptr;
}

// A context that only measures: its bitmap is never drawn into.
HDC MeasuringContext() {
    // Created on the first call and kept from then on, so measuring needs no paint context and
    // costs no new context each time.
    static HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    Fill(dc, {x0, y0, x1, y1}, color);
}

} // namespace

COLORREF Sys(int index) {
    return GetSysColor(index);
}

void Fill(HDC dc, const RECT &rect, COLORREF color) {
    // Empty or inverted rectangles draw nothing, so callers can pass computed sides without
    // checking them first.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Each pass draws a one-pixel ring one step further in, until the rectangle is used up: a 3 by 3
// box with thickness 5 gets rings 3 and 1 pixels wide, then stops at width -1.
void Frame(HDC dc, const RECT &r, COLORREF color, int thickness) {
    for (int i = 0; i < thickness; ++i) {
        const RECT f{r.left + i, r.top + i, r.right - i, r.bottom - i};
        if (f.right - f.left < 1 || f.bottom - f.top < 1)
            return;
        Line(dc, f.left, f.top, f.right, f.top + 1, color);
        Line(dc, f.left, f.bottom - 1, f.right, f.bottom, color);
        Line(dc, f.left, f.top, f.left + 1, f.bottom, color);
        Line(dc, f.right - 1, f.top, f.right, f.bottom, color);
    }
}

namespace {

// One ring of an edge: the top and left sides in one colour, bottom and right in another.
void Ring(HDC dc, const RECT &r, COLORREF top_left, COLORREF bottom_right) {
    // The top and left sides stop one pixel short, so the top-right and bottom-left corners belong
    // to the second colour. Below two pixels the sides would overlap, and nothing is drawn.
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return;
    Line(dc, r.left, r.top, r.right - 1, r.top + 1, top_left);
    Line(dc, r.left, r.top, r.left + 1, r.bottom - 1, top_left);
    Line(dc, r.left, r.bottom - 1, r.right, r.bottom, bottom_right);
    Line(dc, r.right - 1, r.top, r.right, r.bottom, bottom_right);
}

} // namespace

void RaisedEdge(HDC dc, const RECT &r) {
    Ring(dc, r, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
    Ring(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, Sys(COLOR_BTNHIGHLIGHT),
         Sys(COLOR_BTNSHADOW));
}

void SunkenEdge(HDC dc, const RECT &r) {
    Ring(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    Ring(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, Sys(COLOR_3DDKSHADOW),
         Sys(COLOR_3DLIGHT));
}

void FocusRect(HDC dc, const RECT &r) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    // Every other pixel along the border, counted around from the top-left corner.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, kInk);
        if ((x - r.left + r.bottom - 1 - r.top) % 2 == 0)
            SetPixel(dc, x, r.bottom - 1, kInk);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, kInk);
        if ((y - r.top + r.right - 1 - r.left) % 2 == 0)
            SetPixel(dc, r.right - 1, y, kInk);
    }
}

bool FontMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
    if (message == WM_SETFONT) {
        // Only the handle is stored, with no copy of the font made; a null handle puts the control
        // back on the system font through FontOf.
        if (const auto w = Lookup(window))
            w->control_font = reinterpret_cast<HFONT>(wparam);
        if (LOWORD(lparam))
            InvalidateRect(window, nullptr, TRUE);
        result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        // Reports the handle as it was given, null included, rather than the fallback that FontOf
        // would choose.
        result = reinterpret_cast<LRESULT>(GivenFont(window));
        return true;
    }
    return false;
}

HFONT FontOf(HWND window) {
    const HFONT font = GivenFont(window);
    // The program owns the font and may have deleted it since; a handle that is no longer a font
    // falls back to the system font.
    if (font && GetObjectType(font) == OBJ_FONT)
        return font;
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int Text(HDC dc, HWND window, RECT rect, std::string_view text, UINT format, COLORREF color,
         bool disabled) {
    HGDIOBJ old_font = SelectObject(dc, FontOf(window));
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old_color = GetTextColor(dc);
    int result = 0;
    if (disabled) {
        // The highlight copy goes first, one pixel right and down, so that the grey text drawn
        // next lies on top of it. The caller's colour is replaced here and has no effect on
        // disabled text.
        RECT shadow{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
        SetTextColor(dc, Sys(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text.data(), static_cast<int>(text.size()), &shadow, format);
        color = Sys(COLOR_BTNSHADOW);
    }
    SetTextColor(dc, color);
    result = DrawTextA(dc, text.data(), static_cast<int>(text.size()), &rect, format);
    // The context belongs to the caller, so its text colour, background mode and font are put back
    // as they were.
    SetTextColor(dc, old_color);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
    return result;
}

SIZE Measure(HWND window, std::string_view text, UINT format, int width) {
    HDC dc = MeasuringContext();
    HGDIOBJ old = SelectObject(dc, FontOf(window));
    // DT_CALCRECT draws nothing and rewrites this rectangle; the width passed in matters as the
    // limit when the format breaks lines.
    RECT r{0, 0, width, 0};
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    SelectObject(dc, old);
    return {r.right - r.left, r.bottom - r.top};
}

std::array<int, 256> AdvancesOf(HWND window) {
    HDC dc = MeasuringContext();
    HGDIOBJ old = SelectObject(dc, FontOf(window));
    std::array<int, 256> advances{};
    // Index b holds the width of byte b, so callers must convert a char to unsigned char before
    // indexing; a negative char would fall outside the array.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        SIZE size{};
        GetTextExtentPoint32A(dc, &c, 1, &size);
        advances[static_cast<std::size_t>(b)] = size.cx;
    }
    SelectObject(dc, old);
    return advances;
}

int AverageWidth(HWND window) {
    HDC dc = MeasuringContext();
    HGDIOBJ old = SelectObject(dc, FontOf(window));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    return tm.tmAveCharWidth;
}

int LineHeight(HWND window) {
    HDC dc = MeasuringContext();
    HGDIOBJ old = SelectObject(dc, FontOf(window));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    return tm.tmHeight;
}

} // namespace hostwin::user::controls
