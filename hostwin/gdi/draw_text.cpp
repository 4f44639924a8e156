// DrawTextA: lines broken at line ends and, with DT_WORDBREAK, between words; aligned in the
// rectangle, '&' marks turned into underlines, tabs expanded with DT_EXPANDTABS, and the
// rectangle measured with DT_CALCRECT.
#include "text.h"

#include "core/runtime.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace hostwin::gdi {

namespace {

constexpr std::size_t kMaxText = 1 << 20;

struct Line {
    std::string text;
    std::size_t underline = kNoUnderline;
};

// Drops the '&' marks: "&&" stands for one '&', any other '&' underlines the character after
// it (the first such in the line), unless the marks are only to be hidden.
Line Unprefixed(std::string_view text, UINT format) {
    Line line;
    if (format & DT_NOPREFIX) {
        line.text = text;
        return line;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                line.text += '&';
                ++i;
                continue;
            }
            if (i + 1 < text.size() && line.underline == kNoUnderline && !(format & DT_HIDEPREFIX))
                line.underline = line.text.size();
            continue;
        }
        line.text += text[i];
    }
    return line;
}

std::vector<std::string_view> Paragraphs(std::string_view text, bool single) {
    std::vector<std::string_view> out;
    if (single) {
        out.push_back(text);
        return out;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    out.push_back(text.substr(start));
    return out;
}

// Greedy breaking between words: a line ends before the word that would cross `width`; the
// blanks at a break go; a word wider than the whole width stands alone on its line.
void Wrap(const RealizedFont &font, Line paragraph, long long width, int tab,
          std::vector<Line> &out) {
    const std::string &t = paragraph.text;
    std::size_t start = 0;
    while (true) {
        std::size_t end = start; // the end of what fits so far
        std::size_t scan = start;
        long long fits = 0; // the width up to `end`, measured once, word by word
        while (scan < t.size()) {
            std::size_t word_end = scan;
            while (word_end < t.size() && t[word_end] == ' ')
                ++word_end;
            while (word_end < t.size() && t[word_end] != ' ')
                ++word_end;
            const long long w =
                AdvanceFrom(font, std::string_view(t).substr(scan, word_end - scan), tab, fits);
            if (w > width && end > start)
                break;
            end = scan = word_end;
            fits = w;
        }
        Line line;
        line.text = t.substr(start, end - start);
        while (!line.text.empty() && line.text.back() == ' ')
            line.text.pop_back();
        if (paragraph.underline >= start && paragraph.underline < start + line.text.size())
            line.underline = paragraph.underline - start;
        out.push_back(std::move(line));
        start = end;
        while (start < t.size() && t[start] == ' ')
            ++start;
        if (start >= t.size())
            return;
    }
}

} // namespace

} // namespace hostwin::gdi

using namespace hostwin;

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    if (!dc || !lprc || (cchText != 0 && !lpchText)) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    auto font = gdi::FontOf(*dc);
    if (!font)
        return 0;
    const std::size_t length = cchText < 0 ? strnlen(lpchText, gdi::kMaxText)
                                           : std::min<std::size_t>(cchText, gdi::kMaxText);
    const std::string_view text(lpchText ? lpchText : "", length);
    const TEXTMETRICA &tm = gdi::MetricsOf(*font);
    const int line_height =
        tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    RECT &r = *lprc;
    const bool single = (format & DT_SINGLELINE) != 0;
    if (text.empty()) {
        if (format & DT_CALCRECT) {
            r.right = r.left;
            r.bottom = r.top + (single ? line_height : 0);
        }
        return line_height;
    }

    // Tab stops every eight average characters, as the platform sets them.
    const int tab = (format & DT_EXPANDTABS) ? 8 * std::max<int>(1, tm.tmAveCharWidth) : 0;
    std::vector<gdi::Line> lines;
    const long long width = static_cast<long long>(r.right) - r.left;
    for (std::string_view paragraph : gdi::Paragraphs(text, single)) {
        gdi::Line line = gdi::Unprefixed(paragraph, format);
        if ((format & DT_WORDBREAK) && !single)
            gdi::Wrap(*font, std::move(line), width, tab, lines);
        else
            lines.push_back(std::move(line));
    }

    long long top = r.top;
    if (single && (format & DT_VCENTER))
        top = r.top + (static_cast<long long>(r.bottom) - r.top - line_height) / 2;
    else if (single && (format & DT_BOTTOM))
        top = static_cast<long long>(r.bottom) - line_height;

    long long widest = 0;
    long long y = top;
    const std::optional<RECT> clip = (format & DT_NOCLIP) ? std::nullopt : std::optional<RECT>(r);
    for (const auto &line : lines) {
        const long long w = gdi::RunWidth(*font, line.text, tab);
        widest = std::max(widest, w);
        if (!(format & DT_CALCRECT)) {
            long long x = r.left;
            if (format & DT_CENTER)
                x = r.left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = r.right - w;
            gdi::DrawRun(*dc, *font, x, y, line.text, clip, line.underline, tab);
        }
        y += line_height;
    }
    if (format & DT_CALCRECT) {
        r.right = static_cast<LONG>(std::clamp<long long>(r.left + widest, r.left, 0x7FFFFFFF));
        r.bottom = static_cast<LONG>(std::clamp<long long>(y, r.top, 0x7FFFFFFF));
    }
    const long long height = (single && (format & (DT_VCENTER | DT_BOTTOM))) ? y - r.top : y - top;
    return static_cast<int>(std::clamp<long long>(height, 0, 0x7FFFFFFF));
}
