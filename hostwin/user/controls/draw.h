// What the built-in controls share to draw themselves: the font a dialog gave them, their
// text through DrawTextA, and the 3-D edges, all in the system colours.
#pragma once

#include <windows.h>

#include <array>
#include <string_view>

namespace hostwin::user::controls {

constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGrayInk = RGB(128, 128, 128);

COLORREF Sys(int index);

void Fill(HDC dc, const RECT &rect, COLORREF color);
void Frame(HDC dc, const RECT &rect, COLORREF color, int thickness = 1);
// A raised edge (buttons) or a sunken one (edit boxes, check boxes), two pixels wide.
void RaisedEdge(HDC dc, const RECT &rect);
void SunkenEdge(HDC dc, const RECT &rect);
// The dotted rectangle of the focus.
void FocusRect(HDC dc, const RECT &rect);

// WM_SETFONT and WM_GETFONT of every control; the font is not owned, and is kept with the
// window (it goes with it).
bool FontMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result);
// The font the window draws with: the one it was given, else the system font.
HFONT FontOf(HWND window);

// DrawTextA in the window's font over whatever is beneath; disabled text is engraved (grey
// over a white shadow), as the platform draws it. Gives what DrawTextA gave.
int Text(HDC dc, HWND window, RECT rect, std::string_view text, UINT format, COLORREF color,
         bool disabled = false);
// The size the text takes in the window's font, as DT_CALCRECT measures it.
SIZE Measure(HWND window, std::string_view text, UINT format, int width = 0x7FFF);
int LineHeight(HWND window);
int AverageWidth(HWND window);
// The pen's advance of every byte in the window's font, to measure text one character at a
// time.
std::array<int, 256> AdvancesOf(HWND window);

} // namespace hostwin::user::controls
