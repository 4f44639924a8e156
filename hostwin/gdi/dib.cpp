#include "dib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace hostwin::gdi::dib {

namespace {

constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr int kMaxTable = 256;

std::uint32_t Read16(const std::byte *p) {
    return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8;
}

std::uint32_t Read32(const std::byte *p) {
    return Read16(p) | Read16(p + 2) << 16;
}

// The header forms the platform names: core, info, and the info header's longer successors
// (whose first 40 bytes are an info header).
bool KnownHeaderSize(std::uint32_t size) {
    return size == kCoreHeader || size == kInfoHeader || size == 52 || size == 56 || size == 108 ||
           size == 124;
}

std::optional<Format> Fail(DWORD error) {
    SetLastError(error);
    return std::nullopt;
}

// Size fields of a header known to be `size` bytes long.
std::optional<Format> Dimensions(const std::byte *p, std::uint32_t size) {
    Format f;
    f.header_size = size;
    std::int64_t height = 0;
    if (size == kCoreHeader) {
        f.width = static_cast<int>(Read16(p + 4));
        height = Read16(p + 6);
        f.bits = static_cast<int>(Read16(p + 10));
    } else {
        f.width = static_cast<std::int32_t>(Read32(p + 4));
        height = static_cast<std::int32_t>(Read32(p + 8));
        f.bits = static_cast<int>(Read16(p + 14));
        f.size_image = Read32(p + 20);
    }
    // The smallest height has no positive counterpart.
    if (f.width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return Fail(ERROR_INVALID_PARAMETER);
    f.top_down = height < 0;
    f.height = static_cast<int>(height < 0 ? -height : height);
    return f;
}

void Layout(Format &f) {
    f.stride =
        (static_cast<std::uint64_t>(f.bits) * static_cast<std::uint64_t>(f.width) + 31) / 32 * 4;
    const auto rows = static_cast<std::uint64_t>(f.height);
    f.image_bytes = f.stride > std::numeric_limits<std::uint64_t>::max() / rows
                        ? std::numeric_limits<std::uint64_t>::max()
                        : f.stride * rows;
}

// How many bytes of the stored row `stored` lie within the first `readable` bytes.
std::uint64_t RowBytesWithin(std::uint64_t stored, std::uint64_t stride, std::uint64_t readable) {
    if (stored > readable / stride)
        return 0;
    return std::min(stride, readable - stored * stride);
}

// The byte order of a pixel in memory is the byte order of the host's numbers only on a
// little-endian host; elsewhere the pixels are put together a byte at a time.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// 8 bits, eight pixels a round: the work of a pixel is two loads and a store, and the loop's
// own counting would otherwise cost as much again.
void Indexed8(const std::uint8_t *src, std::size_t count, const std::uint32_t *colors,
              std::uint32_t *out) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        out[i] = colors[src[i]];
        out[i + 1] = colors[src[i + 1]];
        out[i + 2] = colors[src[i + 2]];
        out[i + 3] = colors[src[i + 3]];
        out[i + 4] = colors[src[i + 4]];
        out[i + 5] = colors[src[i + 5]];
        out[i + 6] = colors[src[i + 6]];
        out[i + 7] = colors[src[i + 7]];
    }
    for (; i < count; ++i)
        out[i] = colors[src[i]];
}

// 24 bits: four pixels from three whole words. Blue, green, red in memory is 0x00RRGGBB read
// as a little-endian number.
void Rgb24(const std::uint8_t *src, std::size_t count, std::uint32_t *out) {
    std::size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 4 <= count; i += 4, src += 12) {
            std::uint32_t w[3];
            std::memcpy(w, src, sizeof w);
            out[i] = w[0] & 0xFFFFFF;
            out[i + 1] = (w[0] >> 24 | w[1] << 8) & 0xFFFFFF;
            out[i + 2] = (w[1] >> 16 | w[2] << 16) & 0xFFFFFF;
            out[i + 3] = w[2] >> 8;
        }
    }
    for (; i < count; ++i, src += 3)
        out[i] = static_cast<std::uint32_t>(src[2]) << 16 |
                 static_cast<std::uint32_t>(src[1]) << 8 | src[0];
}

void Rgb32(const std::uint8_t *src, std::size_t count, std::uint32_t *out) {
    for (std::size_t i = 0; i < count; ++i, src += 4) {
        if constexpr (kLittleEndian) {
            std::uint32_t v;
            std::memcpy(&v, src, sizeof v);
            out[i] = v & 0xFFFFFF;
        } else {
            out[i] = static_cast<std::uint32_t>(src[2]) << 16 |
                     static_cast<std::uint32_t>(src[1]) << 8 | src[0];
        }
    }
}

// The pixels [left, right) of one stored row.
void ConvertRow(const Format &f, const std::uint8_t *row, int left, int right, std::uint32_t *o) {
    const auto *colors = f.colors.data();
    const auto count = static_cast<std::size_t>(right - left);
    switch (f.bits) {
    case 1:
        for (int x = left; x < right; ++x)
            *o++ = colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (int x = left; x < right; ++x)
            *o++ = colors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        break;
    case 8:
        Indexed8(row + left, count, colors, o);
        break;
    case 16:
        // Five bits a channel, widened so that full intensity stays full.
        for (int x = left; x < right; ++x) {
            const std::uint32_t v = row[2 * x] | static_cast<std::uint32_t>(row[2 * x + 1]) << 8;
            const std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            *o++ = ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | (b << 3) | (b >> 2);
        }
        break;
    case 24:
        Rgb24(row + 3 * static_cast<std::size_t>(left), count, o);
        break;
    case 32:
        Rgb32(row + 4 * static_cast<std::size_t>(left), count, o);
        break;
    default:
        break;
    }
}

// Bytes that hold whole pixels at every depth (three and four bytes among them), and enough
// of them that comparing them costs far less than converting them.
constexpr std::uint64_t kPieceBytes = 192;

// The pixels [left, right) of one stored row, a piece at a time: a piece whose bits are those
// of the piece before (a flat colour, a block cleared past the end of a file) is a copy of its
// pixels. Every piece starts at the same bit within its first byte, so equal bytes give equal
// pixels; a piece that starts inside a byte ends inside one, which is compared too.
void ConvertPieces(const Format &f, const std::uint8_t *row, int left, int right,
                   std::uint32_t *o) {
    const auto bits = static_cast<std::uint64_t>(f.bits);
    if (bits == 0 || bits > 32) {
        ConvertRow(f, row, left, right, o);
        return;
    }
    const auto piece = static_cast<int>(kPieceBytes * 8 / bits);
    if (right - left < 2 * piece) {
        ConvertRow(f, row, left, right, o);
        return;
    }
    const bool mid_byte = static_cast<std::uint64_t>(left) * bits % 8 != 0;
    const std::size_t compared = kPieceBytes + (mid_byte ? 1 : 0);
    const std::size_t piece_bytes = static_cast<std::size_t>(piece) * sizeof *o;
    ConvertRow(f, row, left, left + piece, o);
    int x = left + piece;
    for (; right - x >= piece; x += piece) {
        const std::uint8_t *bytes = row + static_cast<std::uint64_t>(x) * bits / 8;
        std::uint32_t *out = o + (x - left);
        if (std::memcmp(bytes - kPieceBytes, bytes, compared) == 0)
            std::memcpy(out, out - piece, piece_bytes);
        else
            ConvertRow(f, row, x, x + piece, out);
    }
    ConvertRow(f, row, x, right, o + (x - left));
}

} // namespace

std::optional<Format> ReadDimensions(const void *header) {
    if (!header)
        return Fail(ERROR_INVALID_PARAMETER);
    const auto *p = static_cast<const std::byte *>(header);
    const std::uint32_t size = Read32(p);
    if (!KnownHeaderSize(size))
        return Fail(ERROR_INVALID_PARAMETER);
    return Dimensions(p, size);
}

std::optional<Format> ReadInfo(const void *info, std::size_t available, UINT usage,
                               const Palette &palette) {
    if (!info || available < 4)
        return Fail(ERROR_INVALID_PARAMETER);
    const auto *p = static_cast<const std::byte *>(info);
    const std::uint32_t size = Read32(p);
    if (!KnownHeaderSize(size) || size > available)
        return Fail(ERROR_INVALID_PARAMETER);
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return Fail(ERROR_INVALID_PARAMETER);
    auto f = Dimensions(p, size);
    if (!f)
        return f;
    const bool core = size == kCoreHeader;
    const std::uint32_t compression = core ? BI_RGB : Read32(p + 16);
    const std::uint32_t used = core ? 0 : Read32(p + 32);
    const bool known_depth = f->bits == 1 || f->bits == 4 || f->bits == 8 || f->bits == 24 ||
                             (!core && (f->bits == 16 || f->bits == 32));
    if (compression != BI_RGB || !known_depth)
        return Fail(ERROR_INVALID_PARAMETER);
    Layout(*f);

    const std::size_t entry = usage == DIB_PAL_COLORS ? 2 : core ? 3 : 4;
    if (f->bits > 8) {
        // An optional table for palette devices stands in front of the rows; nothing reads it.
        f->table_bytes = static_cast<std::uint64_t>(used) * entry;
        return f;
    }
    const int full = 1 << f->bits;
    const int count =
        used == 0 || used > static_cast<std::uint32_t>(full) ? full : static_cast<int>(used);
    static_assert(kMaxTable == 256);
    f->table_bytes = static_cast<std::uint64_t>(count) * entry;
    if (f->table_bytes > available - size)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::byte *table = p + size;
    const auto &entries = palette.entries;
    for (int i = 0; i < count; ++i) {
        const std::byte *e = table + static_cast<std::size_t>(i) * entry;
        if (usage == DIB_PAL_COLORS) {
            // Indices past the palette wrap around it; an empty palette gives black.
            if (entries.empty())
                continue;
            const PALETTEENTRY &pe = entries[Read16(e) % entries.size()];
            f->colors[i] = static_cast<std::uint32_t>(pe.peRed) << 16 |
                           static_cast<std::uint32_t>(pe.peGreen) << 8 | pe.peBlue;
        } else {
            f->colors[i] = std::to_integer<std::uint32_t>(e[2]) << 16 |
                           std::to_integer<std::uint32_t>(e[1]) << 8 |
                           std::to_integer<std::uint32_t>(e[0]);
        }
    }
    return f;
}

bool BitsCover(const Format &format, std::uint64_t available) {
    const std::uint64_t vouched = format.size_image != 0 ? format.size_image : available;
    return format.image_bytes <= vouched && format.image_bytes <= available;
}

namespace {

std::uint64_t StoredRow(const Format &f, std::int64_t y) {
    return f.top_down ? static_cast<std::uint64_t>(y)
                      : static_cast<std::uint64_t>(f.height - 1 - y);
}

// How many of the rows after row y (up to row `last`) hold the very bytes of row y, counting
// whole rows that are all readable. Rows that repeat are one block of memory that equals
// itself a row further on, so a few compares of ever more rows at once find them.
std::int64_t RepeatsAfter(const Format &f, const std::uint8_t *base, std::uint64_t readable,
                          std::int64_t y, std::int64_t last) {
    std::int64_t known = 0;
    const std::int64_t remaining = last - y;
    while (known < remaining) {
        const std::int64_t want = std::min(remaining, known + std::max<std::int64_t>(known, 1));
        const std::uint64_t a = StoredRow(f, y + known), b = StoredRow(f, y + want);
        const std::uint64_t low = std::min(a, b), high = std::max(a, b);
        if (high >= readable / f.stride)
            break;
        if (std::memcmp(base + low * f.stride, base + (low + 1) * f.stride,
                        (high - low) * f.stride) != 0)
            break;
        known = want;
    }
    return known;
}

// Copies the pixels of the row at `from` into the `count` rows after it, rows `out_stride`
// pixels apart; rows that touch are filled by copies that double each time.
void RepeatRow(std::uint32_t *from, std::int64_t count, std::size_t width, std::size_t out_stride) {
    if (out_stride != width) {
        for (std::int64_t i = 1; i <= count; ++i)
            std::memcpy(from + static_cast<std::size_t>(i) * out_stride, from,
                        width * sizeof *from);
        return;
    }
    const auto total = static_cast<std::size_t>(count + 1);
    std::size_t done = 1;
    while (done < total) {
        const std::size_t n = std::min(done, total - done);
        std::memcpy(from + done * width, from, n * width * sizeof *from);
        done += n;
    }
}

} // namespace

void Convert(const Format &f, const void *bits, std::uint64_t readable, int left, int top,
             int right, int bottom, std::uint32_t *out, std::size_t out_stride) {
    if (right <= left)
        return;
    const auto *base = static_cast<const std::uint8_t *>(bits);
    // A row the readable bytes cut short is completed with zeros in a copy of the bytes the
    // columns need, starting at a whole byte for every depth.
    const int aligned_left = left & ~7;
    const auto bits_per_pixel = static_cast<std::uint64_t>(f.bits);
    const std::uint64_t first_byte = static_cast<std::uint64_t>(aligned_left) * bits_per_pixel / 8;
    const std::uint64_t end_byte = (static_cast<std::uint64_t>(right) * bits_per_pixel + 7) / 8;
    const std::uint64_t span = end_byte - first_byte;
    const auto width = static_cast<std::size_t>(right - left);
    // Pixels depend on nothing but the bytes [first_byte, end_byte) of their row: a row whose
    // bytes are those of the row before (a flat picture, a block cleared past the end of a
    // file) is a copy of that row's pixels, as is a second row of which nothing is readable.
    const std::uint8_t *previous_bytes = nullptr;
    const std::uint32_t *previous = nullptr;
    const std::uint32_t *unreadable = nullptr;
    std::vector<std::uint8_t> completed;
    for (int y = top; y < bottom; ++y, out += out_stride) {
        const std::uint64_t stored = StoredRow(f, y);
        const std::uint64_t within = RowBytesWithin(stored, f.stride, readable);
        if (within >= end_byte) {
            const std::uint8_t *row = base + stored * f.stride;
            if (previous && std::memcmp(previous_bytes, row + first_byte, span) == 0) {
                std::memcpy(out, previous, width * sizeof *out);
            } else {
                ConvertPieces(f, row, left, right, out);
                previous_bytes = row + first_byte;
                previous = out;
            }
            // Many rows alike (a tall picture of one colour) are copied together.
            if (const std::int64_t repeats = RepeatsAfter(f, base, readable, y, bottom - 1)) {
                RepeatRow(out, repeats, width, out_stride);
                y += static_cast<int>(repeats);
                out += static_cast<std::size_t>(repeats) * out_stride;
                previous = out;
            }
            continue;
        }
        if (within <= first_byte && unreadable) {
            std::memcpy(out, unreadable, width * sizeof *out);
            continue;
        }
        completed.assign(span, 0);
        if (within > first_byte)
            std::memcpy(completed.data(), base + stored * f.stride + first_byte,
                        within - first_byte);
        ConvertPieces(f, completed.data(), left - aligned_left, right - aligned_left, out);
        if (within <= first_byte)
            unreadable = out;
    }
}

} // namespace hostwin::gdi::dib
