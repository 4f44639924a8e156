// Fonts as this machine has them: a LOGFONTA becomes a face file found by fontconfig at a
// pixel size, its metrics as Windows reports them and its glyphs rendered by FreeType. The
// libraries stay inside font.cpp; the rest of the runtime sees bytes, advances and coverage.
#pragma once

#include "gdi/dc.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace hostwin::gdi {

// Finds (or reuses) the face and size for the description; null when no face can be loaded.
std::shared_ptr<const RealizedFont> Realize(const LOGFONTA &logfont);
// The context's font, realized on first use; null when no face can be loaded.
std::shared_ptr<const RealizedFont> FontOf(DeviceContext &dc);

const TEXTMETRICA &MetricsOf(const RealizedFont &font);
// The face's family name as fontconfig found it.
const std::string &FaceNameOf(const RealizedFont &font);
// The pen's advance for one Windows-1252 byte, in pixels.
int AdvanceOf(const RealizedFont &font, unsigned char byte);

// Where the font's own underline and strike-out lie, below (underline) or above (strike-out)
// the baseline, and how thick they are.
struct LineMetrics {
    int underline_offset = 1;
    int underline_thickness = 1;
    int strikeout_offset = 3;
    int strikeout_thickness = 1;
};
const LineMetrics &LinesOf(const RealizedFont &font);

// Blends the glyph of a byte into the target in `pixel`'s colour (0x00RRGGBB), its origin at
// (x, baseline) in the target's pixel coordinates, within the target's clip.
void DrawGlyph(const RealizedFont &font, unsigned char byte, long long x, long long baseline,
               const DrawTarget &target, std::uint32_t pixel);

// The Unicode character a Windows-1252 byte stands for (the five unassigned bytes map to
// themselves, as Windows maps them).
char32_t FromWindows1252(unsigned char byte);

} // namespace hostwin::gdi
