// Runs of text on one line, shared by TextOutA and DrawTextA: measured with the context's
// font and drawn in its text colour over its background mode.
#pragma once

#include "gdi/dc.h"
#include "font.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace hostwin::gdi {

constexpr std::size_t kNoUnderline = static_cast<std::size_t>(-1);

// The pen's advance over the bytes, in pixels. With `tab` > 0 a tab advances to the next
// multiple of `tab` pixels from the run's start.
long long RunWidth(const RealizedFont &font, std::string_view text, int tab = 0);
// Where the pen ends after the bytes when it starts `from` pixels into the run.
long long AdvanceFrom(const RealizedFont &font, std::string_view text, int tab, long long from);

// Draws the bytes with the cell's top-left at (x, top) in the context's coordinates, within
// `clip` (the context's coordinates) when given; the byte at `underline` gets a line under it.
void DrawRun(DeviceContext &dc, const RealizedFont &font, long long x, long long top,
             std::string_view text, const std::optional<RECT> &clip,
             std::size_t underline = kNoUnderline, int tab = 0);

} // namespace hostwin::gdi
