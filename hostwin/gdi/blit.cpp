/*
 * Combines a pattern, a source image and the destination's own pixels under a ternary raster
 * operation, with scaling and mirroring. Blit is the entry: it cuts the destination span by the
 * clip rectangles and hands each piece to PatternOnly, Copy or Stretch, which all reach the pixels
 * through Apply or a shortcut for it. A source on the destination's own surface is first copied by
 * TakeSnapshot. SourceNeeded works out which part of a source a blit will read, using the same Map
 * as Stretch, so the two must change together. Destination pixels whose source is not readable
 * keep their value.
 */
#include "blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace hostwin::gdi {

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// Works on all 24 colour bits at once, so p, s and d are whole pixels and not single channels. The
// cases listed first are shortcuts that give the truth table's result without the loop.
std::uint32_t Apply(std::uint8_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (rop) {
    case 0xCC:
        return s;
    case 0xEE:
        return s | d;
    case 0x88:
        return s & d;
    case 0x66:
        return s ^ d;
    case 0xF0:
        return p;
    case 0x00:
        return 0;
    case 0xFF:
        return kWhite;
    default:
        break;
    }
    // Any other of the 256 operations, from its truth table: bit (P << 2 | S << 1 | D).
    std::uint32_t r = 0;
    // Each set bit of rop adds the pixel bits where P, S and D have that combination. For 0x5A
    // bits 1, 3, 4 and 6 are set: P=0 with D=1, or P=1 with D=0, whatever S is, which is P ^ D.
    for (int i = 0; i < 8; ++i)
        if ((rop >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    // The complements above set the top byte too; the mask clears it.
    return r & kWhite;
}

// Half-open, in surface pixels. The 64-bit edges let an origin, a start and a length be added
// without overflowing 32 bits.
struct PixelRect {
    long long left, top, right, bottom;
    bool Empty() const {
        return right <= left || bottom <= top;
    }
};

// Rectangles that do not touch give an inverted result, as [0, 10) and [20, 30) give left 20 and
// right 10, so callers test Empty() before using it.
PixelRect Meet(const PixelRect &a, const RECT &b) {
    return {std::max<long long>(a.left, b.left), std::max<long long>(a.top, b.top),
            std::min<long long>(a.right, b.right), std::min<long long>(a.bottom, b.bottom)};
}

bool Readable(const SourceImage &s, long long x, long long y) {
    for (const RECT &r : s.readable)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// A copy of the part of a source that a blit reads, for a blit within one surface: every
// pixel is read before any is written, as if the source had been copied first.
struct Snapshot {
    // image.pixels points into this vector, so it must not be resized once filled and must outlive
    // the use of image.
    std::vector<std::uint32_t> pixels;
    SourceImage image;
};

void TakeSnapshot(const SourceImage &s, const PixelRect &area, Snapshot &out) {
    // Cut to the surface first: the span asked for may run past its edges, and the row copies
    // below must not.
    const PixelRect a = Meet(area, RECT{0, 0, s.width, s.height});
    // An empty area leaves image without pixels, which Blit takes as nothing to draw.
    out.image = SourceImage{};
    if (a.Empty())
        return;
    const int w = static_cast<int>(a.right - a.left), h = static_cast<int>(a.bottom - a.top);
    out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * w,
                    s.pixels + static_cast<std::size_t>(a.top + y) * s.width + a.left,
                    static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    out.image.pixels = out.pixels.data();
    out.image.width = w;
    out.image.height = h;
    // Moving the origin lets the caller keep its source coordinates. With origin 0 and a copy
    // starting at column 40, the new origin is -40, so source x 45 is found at column 5 of the
    // copy.
    out.image.origin = {static_cast<LONG>(s.origin.x - a.left),
                        static_cast<LONG>(s.origin.y - a.top)};
    for (const RECT &r : s.readable) {
        const PixelRect m = Meet(a, r);
        if (!m.Empty())
            out.image.readable.push_back(
                {static_cast<LONG>(m.left - a.left), static_cast<LONG>(m.top - a.top),
                 static_cast<LONG>(m.right - a.left), static_cast<LONG>(m.bottom - a.top)});
    }
}

// For operations whose result does not depend on the source, which is why Apply can be given 0 for
// it.
void PatternOnly(const DrawTarget &d, const PixelRect &piece, std::uint8_t rop,
                 std::uint32_t pattern) {
    for (long long y = piece.top; y < piece.bottom; ++y) {
        std::uint32_t *row = d.pixels + static_cast<std::size_t>(y) * d.width;
        std::uint32_t *first = row + piece.left, *last = row + piece.right;
        switch (rop) {
        case 0xF0:
            std::fill(first, last, pattern);
            break;
        case 0x00:
            std::fill(first, last, 0u);
            break;
        case 0xFF:
            std::fill(first, last, kWhite);
            break;
        default:
            for (std::uint32_t *p = first; p != last; ++p)
                *p = Apply(rop, pattern, 0, *p);
            break;
        }
    }
}

// Same size, no mirroring: source pixel = destination pixel + shift.
void Copy(const DrawTarget &d, const SourceImage &s, const PixelRect &piece, long long shift_x,
          long long shift_y, std::uint8_t rop, std::uint32_t pattern) {
    // The readable rectangles are expected not to overlap: under an operation such as XOR, a pixel
    // lying in two of them would be combined twice.
    for (const RECT &r : s.readable) {
        // Each readable rectangle is moved into destination coordinates before the cut: with a
        // shift of 10, a source edge at 15 becomes 5.
        const PixelRect area{
            std::max(piece.left, r.left - shift_x), std::max(piece.top, r.top - shift_y),
            std::min(piece.right, r.right - shift_x), std::min(piece.bottom, r.bottom - shift_y)};
        if (area.Empty())
            continue;
        const auto width = static_cast<std::size_t>(area.right - area.left);
        for (long long y = area.top; y < area.bottom; ++y) {
            std::uint32_t *out = d.pixels + static_cast<std::size_t>(y) * d.width + area.left;
            const std::uint32_t *in =
                s.pixels + static_cast<std::size_t>(y + shift_y) * s.width + (area.left + shift_x);
            // memcpy needs separate memory, which Blit's snapshot provides for a blit within one
            // surface. A monochrome target needs each pixel converted, so it takes the loop below.
            if (rop == 0xCC && !d.monochrome) {
                std::memcpy(out, in, width * sizeof(std::uint32_t));
                continue;
            }
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t src = d.monochrome ? ToMonochrome(in[x]) : in[x];
                out[x] = Apply(rop, pattern, src, out[x]);
            }
        }
    }
}

// The source pixels [first, last) that one destination pixel of an axis takes.
struct Taps {
    long long first, last;
};

// Expects j within [0, dest_length) and positive lengths, since the arithmetic is unsigned and
// divides by dest_length. Enlarging 2 pixels to 4 takes source pixels 0, 0, 1, 1.
Taps Map(long long j, long long dest_length, long long source_length, bool single) {
    const auto dl = static_cast<unsigned long long>(dest_length);
    const auto sl = static_cast<unsigned long long>(source_length);
    const auto uj = static_cast<unsigned long long>(j);
    if (single || sl <= dl) {
        // The pixel under the centre of the destination pixel. Within 64 bits: j and both
        // lengths are below 2^32.
        const auto centre = static_cast<long long>((2 * uj + 1) * sl / (2 * dl));
        return {centre, centre + 1};
    }
    // Shrinking: each span ends where the next begins, so no source pixel is skipped or taken
    // twice. 10 pixels to 4 gives [0, 2), [2, 5), [5, 7), [7, 10).
    return {static_cast<long long>(uj * sl / dl), static_cast<long long>((uj + 1) * sl / dl)};
}

// dest_x0 and dest_y0 are the start of the whole destination span, not of the piece, so that
// pieces cut by different clip rectangles sample the source on the same grid and join without a
// seam.
void Stretch(const DrawTarget &d, const SourceImage &s, const PixelRect &piece, const BlitOp &op,
             long long dest_x0, long long dest_y0) {
    const bool single = op.mode == COLORONCOLOR;
    // Mirroring both spans of an axis cancels out.
    const bool flip_x = op.dx.flip != op.sx.flip, flip_y = op.dy.flip != op.sy.flip;
    const long long src_x0 = op.sx.start + s.origin.x, src_y0 = op.sy.start + s.origin.y;
    // No tap reaches outside the readable area's bounds, however long the spans.
    if (s.readable.empty())
        return;
    long long bound_left = s.readable[0].left, bound_top = s.readable[0].top;
    long long bound_right = s.readable[0].right, bound_bottom = s.readable[0].bottom;
    for (const RECT &r : s.readable) {
        bound_left = std::min<long long>(bound_left, r.left);
        bound_top = std::min<long long>(bound_top, r.top);
        bound_right = std::max<long long>(bound_right, r.right);
        bound_bottom = std::max<long long>(bound_bottom, r.bottom);
    }
    const bool one_rect = s.readable.size() == 1;

    // A column's taps do not depend on the row, so they are worked out once for the piece and
    // indexed from its left edge.
    std::vector<Taps> columns(static_cast<std::size_t>(piece.right - piece.left));
    for (long long x = piece.left; x < piece.right; ++x) {
        long long j = x - dest_x0;
        if (flip_x)
            j = op.dx.length - 1 - j;
        Taps t = Map(j, op.dx.length, op.sx.length, single);
        // The cut can leave first at or beyond last; such a column has nothing to read and is
        // skipped in the row loop.
        t.first = std::max(t.first + src_x0, bound_left);
        t.last = std::min(t.last + src_x0, bound_right);
        columns[static_cast<std::size_t>(x - piece.left)] = t;
    }
    for (long long y = piece.top; y < piece.bottom; ++y) {
        long long j = y - dest_y0;
        if (flip_y)
            j = op.dy.length - 1 - j;
        Taps rows = Map(j, op.dy.length, op.sy.length, single);
        rows.first = std::max(rows.first + src_y0, bound_top);
        rows.last = std::min(rows.last + src_y0, bound_bottom);
        if (rows.first >= rows.last)
            continue;
        std::uint32_t *out = d.pixels + static_cast<std::size_t>(y) * d.width;
        for (long long x = piece.left; x < piece.right; ++x) {
            const Taps &cols = columns[static_cast<std::size_t>(x - piece.left)];
            if (cols.first >= cols.last)
                continue;
            std::uint32_t value = 0;
            bool any = false;
            // The bounds are exact for a single readable rectangle. With several they also cover
            // the gaps between them, so each sample has to be tested.
            if (cols.last - cols.first == 1 && rows.last - rows.first == 1) {
                if (!one_rect && !Readable(s, cols.first, rows.first))
                    continue;
                value = s.pixels[static_cast<std::size_t>(rows.first) * s.width + cols.first];
                any = true;
            } else {
                // Starting values that leave the first sample unchanged: all ones for the AND,
                // zero for the OR.
                std::uint32_t all = kWhite, either = 0;
                std::uint64_t red = 0, green = 0, blue = 0, count = 0;
                for (long long sy = rows.first; sy < rows.last; ++sy) {
                    const std::uint32_t *in = s.pixels + static_cast<std::size_t>(sy) * s.width;
                    for (long long sx = cols.first; sx < cols.last; ++sx) {
                        if (!one_rect && !Readable(s, sx, sy))
                            continue;
                        const std::uint32_t v = in[sx];
                        all &= v;
                        either |= v;
                        red += (v >> 16) & 0xFF;
                        green += (v >> 8) & 0xFF;
                        blue += v & 0xFF;
                        ++count;
                    }
                }
                if (count == 0)
                    continue;
                any = true;
                // COLORONCOLOR does not get here, as it takes a single tap. The default ANDs the
                // samples, so dark pixels survive shrinking, while WHITEONBLACK keeps the light
                // ones.
                switch (op.mode) {
                case WHITEONBLACK:
                    value = either;
                    break;
                case HALFTONE:
                    // Adding half the count rounds to nearest: samples 10 and 11 give (21 + 1) / 2
                    // = 11.
                    value = static_cast<std::uint32_t>((red + count / 2) / count) << 16 |
                            static_cast<std::uint32_t>((green + count / 2) / count) << 8 |
                            static_cast<std::uint32_t>((blue + count / 2) / count);
                    break;
                default:
                    value = all;
                    break;
                }
            }
            if (!any)
                continue;
            // Converted after the samples are combined, so a monochrome target gets the threshold
            // of the merged colour.
            const std::uint32_t src = d.monochrome ? ToMonochrome(value) : value;
            out[x] = Apply(op.rop, op.pattern, src, out[x]);
        }
    }
}

} // namespace

// A negative extent runs backwards from the origin and includes it: origin 10 with extent -4
// covers pixels 7 to 10, so start 7, length 4, flipped.
Span SpanOf(long long origin, long long extent) {
    if (extent >= 0)
        return {origin, extent, false};
    return {origin + extent + 1, -extent, true};
}

// The area is in the coordinates of op.sx and op.sy, before the source's origin is added, and is
// not cut to the source's size. When the result is false for lack of visible pixels, area is left
// untouched.
bool SourceNeeded(const DrawTarget &d, const BlitOp &op, SourceArea &area) {
    if (d.clip.empty() || op.dx.length <= 0 || op.dy.length <= 0 || op.sx.length <= 0 ||
        op.sy.length <= 0)
        return false;
    const long long x0 = op.dx.start + d.origin.x, y0 = op.dy.start + d.origin.y;
    PixelRect visible{0, 0, 0, 0};
    bool any = false;
    for (const RECT &c : d.clip) {
        const PixelRect piece = Meet({x0, y0, x0 + op.dx.length, y0 + op.dy.length}, c);
        if (piece.Empty())
            continue;
        // The bounding box of the visible pieces: with separate clip rectangles it can ask for
        // more of the source than the blit reads.
        visible =
            any ? PixelRect{std::min(visible.left, piece.left), std::min(visible.top, piece.top),
                            std::max(visible.right, piece.right),
                            std::max(visible.bottom, piece.bottom)}
                : piece;
        any = true;
    }
    if (!any)
        return false;
    const bool single = op.mode == COLORONCOLOR;
    // The taps grow with the offset along the span, so its two ends bound them.
    auto range = [single](long long first, long long last, long long origin, const Span &dest,
                          const Span &src, bool flip, long long &lo, long long &hi) {
        // The last visible pixel is last - 1, the end being exclusive. Mirroring reverses the
        // order: offsets 0 and 1 of a length of 4 become 3 and 2, and the swap makes them 2 and 3
        // again.
        long long j0 = first - origin, j1 = last - 1 - origin;
        if (flip) {
            j0 = dest.length - 1 - j0;
            j1 = dest.length - 1 - j1;
            std::swap(j0, j1);
        }
        lo = src.start + Map(j0, dest.length, src.length, single).first;
        hi = src.start + Map(j1, dest.length, src.length, single).last;
    };
    range(visible.left, visible.right, x0, op.dx, op.sx, op.dx.flip != op.sx.flip, area.left,
          area.right);
    range(visible.top, visible.bottom, y0, op.dy, op.sy, op.dy.flip != op.sy.flip, area.top,
          area.bottom);
    return area.right > area.left && area.bottom > area.top;
}

// The context's clip becomes the readable area, so pixels outside it are not read as a source
// either. On failure source is left as it was.
bool SourceOf(DeviceContext &dc, SourceImage &source) {
    DrawTarget t;
    if (!Resolve(dc, t))
        return false;
    source.pixels = t.pixels;
    source.width = t.width;
    source.height = t.height;
    source.origin = t.origin;
    source.readable = std::move(t.clip);
    return true;
}

// No brush, or a hollow one, counts as a pattern of 0.
std::uint32_t PatternOf(const DeviceContext &dc) {
    return dc.brush && !dc.brush->hollow ? ToPixel(dc.brush->color) : 0;
}

void Blit(const DrawTarget &d, const SourceImage *source, const BlitOp &op) {
    if (!d.pixels || op.dx.length <= 0 || op.dy.length <= 0)
        return;
    const bool uses_source = UsesSource(op.rop);
    // A null source is accepted as long as the operation does not use one.
    if (uses_source && (!source || !source->pixels || op.sx.length <= 0 || op.sy.length <= 0))
        return;
    const long long x0 = op.dx.start + d.origin.x, y0 = op.dy.start + d.origin.y;
    const PixelRect dest{x0, y0, x0 + op.dx.length, y0 + op.dy.length};
    const std::uint32_t pattern = d.monochrome ? ToMonochrome(op.pattern) : op.pattern;
    // Stretch takes its pattern from the operation, so it gets a copy holding the converted one.
    BlitOp run = op;
    run.pattern = pattern;

    Snapshot snapshot;
    const SourceImage *s = uses_source ? source : nullptr;
    // The same base pointer means the same surface, where writing could change source pixels still
    // to be read.
    if (s && s->pixels == d.pixels) {
        const long long sx = op.sx.start + s->origin.x, sy = op.sy.start + s->origin.y;
        TakeSnapshot(*s, {sx, sy, sx + op.sx.length, sy + op.sy.length}, snapshot);
        if (!snapshot.image.pixels)
            return;
        s = &snapshot.image;
    }
    // Equal flips cancel, so two spans mirrored alike still count as a plain copy.
    const bool same_size = s && op.dx.length == op.sx.length && op.dy.length == op.sy.length &&
                           op.dx.flip == op.sx.flip && op.dy.flip == op.sy.flip;
    for (const RECT &c : d.clip) {
        const PixelRect piece = Meet(dest, c);
        if (piece.Empty())
            continue;
        if (!s)
            PatternOnly(d, piece, op.rop, pattern);
        else if (same_size)
            Copy(d, *s, piece, op.sx.start + s->origin.x - x0, op.sy.start + s->origin.y - y0,
                 op.rop, pattern);
        else
            Stretch(d, *s, piece, run, x0, y0);
        // Marks the whole piece, including pixels left alone because their source was not
        // readable.
        MarkWritten(d, RECT{static_cast<LONG>(piece.left), static_cast<LONG>(piece.top),
                            static_cast<LONG>(piece.right), static_cast<LONG>(piece.bottom)});
    }
}

} // namespace hostwin::gdi
