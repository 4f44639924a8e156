// What the built-in controls draw headlessly: filled rectangles, frames and text as blocks of
// ink, one block per character, so that frames written as PNG show where text and controls are.
#pragma once

#include <windows.h>

#include <string_view>

namespace hostwin::user::controls {

// Fixed metrics of the dialog font (an 8-point sans face): each glyph advances 5 pixels and a
// line is 13 pixels high. Dialog units use the font's average width, 6, and that height.
constexpr int kGlyphAdvance = 5;
constexpr int kLineHeight = 13;

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGrayInk = RGB(128, 128, 128);

void Fill(HDC dc, const RECT &rect, COLORREF color);
void Frame(HDC dc, const RECT &rect, COLORREF color, int thickness = 1);
// Draws `text` from (x, y) as blocks; with `prefix`, '&' marks the next character, which is
// underlined, and "&&" stands for one '&'. Stops at `right`.
void TextBlocks(HDC dc, int x, int y, int right, std::string_view text, COLORREF color,
                bool prefix);
// The width the text takes, in pixels (prefix marks take none).
int TextWidth(std::string_view text, bool prefix);

} // namespace hostwin::user::controls
