// The slideshow's five areas as a user sees them on the screen: where each lies, which picture
// it shows, and whether the screen shows it, judged from the pictures' own pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace slideshow_test {

enum Area { kMain, kUpperLeft, kUpperRight, kLowerLeft, kLowerRight, kAreaCount };
constexpr int Bit(Area area) {
    return 1 << area;
}
constexpr int kAllAreas = (1 << kAreaCount) - 1;
constexpr int kUnclear = -1; // neither shown nor hidden: a wrong picture or a half-drawn one

// An uncompressed 8-bit .BMP, read from the program's art folder.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};
Picture ReadPicture(const std::string &file);

struct AreaPlace {
    const char *name;
    const char *file;
    int left, top, width, height;
    bool scaled;
};
const AreaPlace &PlaceOf(Area area);
const Picture &PictureOf(Area area);

// A screen of `width` pixels a row, 0x00RRGGBB.
struct Screen {
    const std::vector<std::uint32_t> &pixels;
    int width, height;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// Whether the screen shows the area's picture at screen point x, y: exactly at its own size,
// or within one source pixel where it is scaled (rounding is the platform's).
bool ShowsPictureAt(const Screen &screen, Area area, int x, int y);
// The set of areas whose pictures show, judged at points that only that area covers, or
// kUnclear.
int VisibleAreas(const Screen &screen);
std::string Describe(int visible);
// The pixels of the screen that differ from the visible areas' pictures drawn over black, the
// middle one on top where they overlap; the first such pixel, as "x,y", in `first` if given.
long long Mismatches(const Screen &screen, int visible, std::string *first = nullptr);

} // namespace slideshow_test
