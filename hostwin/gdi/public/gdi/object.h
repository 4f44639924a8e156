// GDI objects and their handles. Stock objects have fixed handles and are never deleted.
// Device contexts count the objects selected into them: a brush, pen, font or palette
// deleted while selected loses its handle at once and lives on until its last context lets it
// go; a bitmap that is selected cannot be deleted at all.
#pragma once

#include "core/large_memory.h"
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace hostwin::gdi {

enum class Kind { Brush, Pen, Font, Palette, Bitmap, Region, DeviceContext };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
    bool stock = false;
    int selections = 0;   // device contexts that have it selected
    bool deleted = false; // DeleteObject ran; the handle is gone once `selections` is 0
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    bool hollow = false;
    COLORREF color = 0;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    bool null = false;
    COLORREF color = 0;
};

// What a font became on this machine: a face file at a pixel size (gdi/font.cpp).
struct RealizedFont;

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA logfont{};
    // Found the first time the font measures or draws; null until then or when no face fits.
    std::shared_ptr<const RealizedFont> realized;
    bool realize_tried = false;
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// A device bitmap. Pixels are 0x00RRGGBB whatever the depth; a monochrome bitmap holds only
// black and white.
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    int bits_per_pixel = 32; // 1 or 32
    core::LargeArray<std::uint32_t> pixels;
    std::size_t Count() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
};

// The largest device bitmap, in pixels (1 GiB of pixel memory).
constexpr std::uint64_t kMaxBitmapPixels = std::uint64_t{1} << 28;

// A bitmap of that size, its pixels black when `clear`, uninitialised otherwise; null (with
// the last error set) when the size is refused or the memory cannot be had.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bits_per_pixel, bool clear);

HGDIOBJ Insert(std::shared_ptr<Object> object);
// The live object of a handle; null for unknown handles and for deleted objects.
std::shared_ptr<Object> Get(HGDIOBJ handle);
bool Remove(HGDIOBJ handle);
HGDIOBJ HandleOf(const Object *object);
// The 1 x 1 monochrome bitmap every memory context starts with.
std::shared_ptr<Bitmap> DefaultBitmap();
// The stock DEFAULT_PALETTE.
std::shared_ptr<Palette> DefaultPalette();

// Selection bookkeeping for a context's slot: counts the new object in and the old one out,
// freeing the old one when it was deleted and this was its last context.
void Selected(const std::shared_ptr<Object> &object);
void Deselected(const std::shared_ptr<Object> &object);

// Live objects that are not stock, by kind; contexts are told apart by `memory`.
int CountObjects(Kind kind, int memory_contexts /* -1 any, 0 window, 1 memory */ = -1);

template <class T> std::shared_ptr<T> GetAs(HGDIOBJ handle, Kind kind) {
    auto object = Get(handle);
    if (!object || object->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(object);
}

// A brush from FillRect's argument: a brush handle or a system colour index plus one.
std::shared_ptr<Brush> BrushFor(HBRUSH handle);

// 0x00BBGGRR (COLORREF) to and from the framebuffer's 0x00RRGGBB.
inline std::uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF FromPixel(std::uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// What a monochrome surface keeps of a colour: white stays white (the background colour of a
// context), everything else becomes black.
inline std::uint32_t ToMonochrome(std::uint32_t pixel) {
    return (pixel & 0x00FFFFFF) == 0x00FFFFFF ? 0x00FFFFFF : 0;
}

} // namespace hostwin::gdi
