#include "user/controls/draw.h"

namespace hostwin::user::controls {

namespace {

constexpr int kBlockWidth = 3;
constexpr int kBlockTop = 3;    // below the line's top: room for ascenders
constexpr int kBlockHeight = 7; // a lower-case height
constexpr int kUnderline = 11;

} // namespace

void Fill(HDC dc, const RECT &rect, COLORREF color) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT &r, COLORREF color, int thickness) {
    for (int i = 0; i < thickness; ++i) {
        const RECT f{r.left + i, r.top + i, r.right - i, r.bottom - i};
        if (f.right - f.left < 1 || f.bottom - f.top < 1)
            return;
        Fill(dc, {f.left, f.top, f.right, f.top + 1}, color);
        Fill(dc, {f.left, f.bottom - 1, f.right, f.bottom}, color);
        Fill(dc, {f.left, f.top, f.left + 1, f.bottom}, color);
        Fill(dc, {f.right - 1, f.top, f.right, f.bottom}, color);
    }
}

void TextBlocks(HDC dc, int x, int y, int right, std::string_view text, COLORREF color,
                bool prefix) {
    bool underline_next = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (prefix && c == '&' && !underline_next) {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                ++i; // "&&" is a literal '&'
            } else {
                underline_next = true;
                continue;
            }
        }
        if (x + kGlyphAdvance > right)
            return;
        if (c != ' ' && c != '\t')
            Fill(dc, {x + 1, y + kBlockTop, x + 1 + kBlockWidth, y + kBlockTop + kBlockHeight},
                 color);
        if (underline_next)
            Fill(dc, {x, y + kUnderline, x + kGlyphAdvance, y + kUnderline + 1}, color);
        underline_next = false;
        x += kGlyphAdvance;
    }
}

int TextWidth(std::string_view text, bool prefix) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (prefix && text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                ++i;
            else
                continue;
        }
        ++count;
    }
    return count * kGlyphAdvance;
}

} // namespace hostwin::user::controls
