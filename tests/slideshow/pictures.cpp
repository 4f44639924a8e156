/*
 * Judges from raw screen pixels which of the five areas show their bitmaps. ReadPicture decodes a
 * file into a top-down buffer, PictureOf keeps the decoded set for the rest of the process, and
 * ShowsPictureAt compares one screen point with it. VisibleAreas samples a coarse grid into a bit
 * mask of areas; Describe puts such a mask into words and Mismatches checks the whole screen
 * against one. All of them look areas up in kPlaces by their Area value, so its rows must stay in
 * the enum's order.
 */
#include "pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace slideshow_test {

namespace {

// Little-endian: the highest byte is taken first, so the bytes 36 04 give 0x0436. A file cut short
// makes at() throw instead of reading past the end.
std::uint32_t Le(const std::vector<unsigned char> &b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// The places the window gives its areas, in pixels.
constexpr std::array<AreaPlace, kAreaCount> kPlaces = {{
    {"imgMain", "horizon.bmp", 208, 152, 409, 297, true},
    {"Image3", "tide.bmp", 64, 32, 300, 210, false},
    {"Image5", "peaks.bmp", 424, 32, 300, 210, false},
    {"Image2", "aurora.bmp", 64, 296, 300, 212, false},
    {"Image4", "dunes.bmp", 424, 296, 300, 212, false},
}};

// The right and bottom edges are outside: left 208 and width 409 cover x from 208 to 616.
bool Inside(const AreaPlace &p, int x, int y) {
    return x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height;
}

} // namespace

Picture ReadPicture(const std::string &file) {
    std::ifstream in(std::string(QUORVEX_ART_DIR) + "/" + file, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    Picture p;
    // The size test comes first, so a file that could not be opened, and so has no bytes, is never
    // indexed. The 54 bytes are the file header (14) and the basic info header (40), which hold
    // every field read below.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le(b, 28, 2) != 8 || Le(b, 30, 4) != 0) {
        ADD_FAILURE() << file << " is no uncompressed 8-bit bitmap";
        return p;
    }
    const std::uint32_t header = Le(b, 14, 4), offset = Le(b, 10, 4);
    p.width = static_cast<int>(Le(b, 18, 4));
    p.height = static_cast<int>(Le(b, 22, 4));
    // A colour count of 0 in the header means the full palette, 256 at 8 bits.
    const std::uint32_t colours = Le(b, 46, 4) ? Le(b, 46, 4) : 256;
    // Each stored row is padded to a multiple of four bytes: a width of 409 takes 412.
    const std::size_t stride = (static_cast<std::size_t>(p.width) + 3) & ~std::size_t{3};
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Rows run bottom to top.
            const std::uint32_t index =
                b.at(offset + static_cast<std::size_t>(p.height - 1 - y) * stride + x);
            EXPECT_LT(index, colours);
            // The palette follows both headers with four bytes an entry, in the order blue, green,
            // red. With a 40-byte info header, index 2 starts at byte 62.
            const std::size_t entry = 14 + header + 4 * static_cast<std::size_t>(index);
            p.pixels[static_cast<std::size_t>(y) * p.width + x] =
                (Le(b, entry + 2, 1) << 16) | (Le(b, entry + 1, 1) << 8) | Le(b, entry, 1);
        }
    return p;
}

const AreaPlace &PlaceOf(Area area) {
    return kPlaces[area];
}

const Picture &PictureOf(Area area) {
    // Decoded on the first call and never freed, so the references handed out stay good until the
    // process ends.
    static const auto *pictures = [] {
        auto *all = new std::array<Picture, kAreaCount>();
        for (int a = 0; a < kAreaCount; ++a)
            (*all)[a] = ReadPicture(kPlaces[a].file);
        return all;
    }();
    return (*pictures)[area];
}

// The point must lie inside the area: an unscaled picture is checked only against its right and
// bottom edges.
bool ShowsPictureAt(const Screen &screen, Area area, int x, int y) {
    const AreaPlace &place = PlaceOf(area);
    const Picture &picture = PictureOf(area);
    const std::uint32_t seen = screen.At(x, y);
    const int ax = x - place.left, ay = y - place.top;
    if (!place.scaled)
        return ax < picture.width && ay < picture.height && seen == picture.At(ax, ay);
    // Maps the point back to the source by integer division: in a picture 818 wide, ax 100 of 409
    // gives sx 200. The loop then accepts columns 199 to 201, and likewise for rows.
    const int sx = ax * picture.width / place.width, sy = ay * picture.height / place.height;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = sx + dx, py = sy + dy;
            if (px >= 0 && py >= 0 && px < picture.width && py < picture.height &&
                seen == picture.At(px, py))
                return true;
        }
    return false;
}

int VisibleAreas(const Screen &screen) {
    int visible = 0;
    for (int a = 0; a < kAreaCount; ++a) {
        const AreaPlace &place = PlaceOf(static_cast<Area>(a));
        int shown = 0, black = 0, points = 0;
        for (int y = place.top; y < place.top + place.height && y < screen.height; y += 13)
            for (int x = place.left; x < place.left + place.width && x < screen.width; x += 13) {
                bool covered_by_another = false;
                // The main area overlaps the other four. Points in two areas are left out, since a
                // picture hidden beneath another would look wrong there.
                for (int b = 0; b < kAreaCount; ++b)
                    covered_by_another |= b != a && Inside(PlaceOf(static_cast<Area>(b)), x, y);
                if (covered_by_another)
                    continue;
                ++points;
                shown += ShowsPictureAt(screen, static_cast<Area>(a), x, y);
                black += screen.At(x, y) == 0;
            }
        // One area that is partly shown, or has no sample point on a small screen, makes the whole
        // answer unclear. A picture that is black at every sampled point counts as shown.
        if (points == 0 || (shown != points && black != points))
            return kUnclear;
        if (shown == points)
            visible |= 1 << a;
    }
    return visible;
}

std::string Describe(int visible) {
    // This must come before the bit tests, because -1 has every bit set and would list all the
    // names. A mask of 5 gives "imgMain+Image5".
    if (visible == kUnclear)
        return "(unclear)";
    std::string out;
    for (int a = 0; a < kAreaCount; ++a)
        if (visible & (1 << a))
            out += (out.empty() ? "" : "+") + std::string(PlaceOf(static_cast<Area>(a)).name);
    return out.empty() ? "(none)" : out;
}

long long Mismatches(const Screen &screen, int visible, std::string *first) {
    long long wrong = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            bool ok = screen.At(x, y) == 0;
            // The main area has index 0, so it is tried first and decides the pixels it shares
            // with others. Do not pass kUnclear, which would read as all areas visible.
            for (int a = 0; a < kAreaCount; ++a) {
                if ((visible & (1 << a)) && Inside(PlaceOf(static_cast<Area>(a)), x, y)) {
                    ok = ShowsPictureAt(screen, static_cast<Area>(a), x, y);
                    break;
                }
            }
            // The count rises on each wrong pixel, but only the first in row order is written to
            // `first`, which is left alone when nothing differs.
            if (!ok && wrong++ == 0 && first)
                *first = std::to_string(x) + "," + std::to_string(y);
        }
    return wrong;
}

} // namespace slideshow_test
