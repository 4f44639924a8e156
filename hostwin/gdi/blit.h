// Bit-block transfers: a destination rectangle filled from a source rectangle (at the same size
// or stretched), a pattern and the destination itself through a ternary raster operation.
//
// Rectangles are an origin and a signed extent per axis; a negative extent covers the pixels
// from origin + extent + 1 up to the origin and mirrors the picture on that axis. Stretching
// follows the stretch mode: an axis that grows (or keeps its size) takes for each destination
// pixel the source pixel under its centre; an axis that shrinks combines the source pixels
// that fall together: AND for BLACKONWHITE, OR for WHITEONBLACK, their average for HALFTONE,
// while COLORONCOLOR keeps only the pixel under the centre.
//
// Only destination pixels inside the target's clip are written, and only source pixels inside
// the source's readable area are read: a destination pixel whose source lies outside it is
// left as it was.
#pragma once

#include "gdi/dc.h"

#include <windows.h>

#include <cstdint>

namespace hostwin::gdi {

// One axis of a rectangle: the first pixel, the number of pixels, and whether it is mirrored.
struct Span {
    long long start = 0;
    long long length = 0;
    bool flip = false;
};
Span SpanOf(long long origin, long long extent);

struct SourceImage {
    const std::uint32_t *pixels = nullptr; // rows of `width` pixels from the top
    int width = 0;
    int height = 0;
    POINT origin{};    // where the source's (0, 0) lies in the pixels
    RectList readable; // in pixel coordinates, inside the pixels
};

// The source pixels a context may give: what it may touch.
bool SourceOf(DeviceContext &dc, SourceImage &source);

struct BlitOp {
    Span dx, dy;               // in the destination's coordinates
    Span sx, sy;               // in the source's coordinates
    std::uint8_t rop = 0xCC;   // the raster operation's truth table (bits 16 to 23 of its code)
    int mode = BLACKONWHITE;   // the destination's stretch mode
    std::uint32_t pattern = 0; // the destination's brush, 0x00RRGGBB
};

inline std::uint8_t RopIndex(DWORD rop) {
    return static_cast<std::uint8_t>((rop >> 16) & 0xFF);
}
// Whether the raster operation's result depends on the source, or on the pattern.
inline bool UsesSource(std::uint8_t rop) {
    return ((rop >> 2) ^ rop) & 0x33;
}
inline bool UsesPattern(std::uint8_t rop) {
    return ((rop >> 4) ^ rop) & 0x0F;
}

// The brush a context fills patterns with.
std::uint32_t PatternOf(const DeviceContext &dc);

// The part of the source, in the source's coordinates (before its origin), that the blit reads
// for the destination pixels it may write; false when it reads none.
struct SourceArea {
    long long left = 0, top = 0, right = 0, bottom = 0;
};
bool SourceNeeded(const DrawTarget &dest, const BlitOp &op, SourceArea &area);

// `source` may be null when the operation does not use one.
void Blit(const DrawTarget &dest, const SourceImage *source, const BlitOp &op);

} // namespace hostwin::gdi
