// Device-independent bitmaps: the header forms, the colour table, the row layout, and the
// conversion of rows into the device's 0x00RRGGBB pixels. Every size is checked before a byte
// is read: a header is read only as far as it says it reaches (and never past `available`),
// the colour table never past 256 entries, and pixel rows only as far as the caller vouches
// or the memory holding them reaches.
#pragma once

#include "gdi/object.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace hostwin::gdi::dib {

struct Format {
    std::uint32_t header_size = 0; // 12 for a BITMAPCOREHEADER, 40 or more otherwise
    int width = 0;                 // pixels, above 0
    int height = 0;                // rows, above 0
    bool top_down = false;         // the first row in memory is the top one
    int bits = 0;                  // 1, 4, 8, 16, 24 or 32 per pixel
    std::uint64_t stride = 0;      // bytes per row, a multiple of 4
    std::uint64_t image_bytes = 0; // stride * height; UINT64_MAX when that does not fit
    std::uint32_t size_image = 0;  // biSizeImage as given; 0 for a core header
    std::uint64_t table_bytes = 0; // what the colour table takes before the rows of a packed DIB
    // For 1, 4 and 8 bits: the colour of each index; indices past the table give black.
    std::array<std::uint32_t, 256> colors{};
};

inline constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// Reads the header of a BITMAPINFO or BITMAPCOREINFO; with `usage` DIB_RGB_COLORS the table
// holds colours, with DIB_PAL_COLORS 16-bit indices into `palette`. `available` bounds what
// may be read (kUnbounded: as far as the header and a 256-entry table reach, which a
// BITMAPINFO can hold). Gives nothing, with the last error set, for anything it cannot draw.
std::optional<Format> ReadInfo(const void *info, std::size_t available, UINT usage,
                               const Palette &palette);

// Reads only the dimensions of a header (CreateDIBitmap's first header); nothing for a header
// that names no size.
std::optional<Format> ReadDimensions(const void *header);

// The pixel bytes the caller vouches for: biSizeImage when non-zero, else every row the header
// announces. False when the rows need more than that, or more than `available`.
bool BitsCover(const Format &format, std::uint64_t available = kUnbounded);

// Converts the image rows [top, bottom) (counted from the top) and columns [left, right) into
// pixels, `out` holding right - left pixels a row, `out_stride` pixels apart. Only the first
// `readable` bytes from `bits` are read; the rows' bytes past them count as zero. `out` may not
// overlap the rows.
void Convert(const Format &format, const void *bits, std::uint64_t readable, int left, int top,
             int right, int bottom, std::uint32_t *out, std::size_t out_stride);

} // namespace hostwin::gdi::dib
