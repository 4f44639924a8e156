// GDI objects and their handles. Stock objects have fixed handles and are never deleted;
// an object deleted while selected into a device context lives on until it is deselected.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

namespace hostwin::gdi {

enum class Kind { Brush, Pen, Font, Palette, Bitmap, Region, DeviceContext };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
    bool stock = false;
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

struct Font : Object {
    Font() : Object(Kind::Font) {}
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
};

HGDIOBJ Insert(std::shared_ptr<Object> object);
std::shared_ptr<Object> Get(HGDIOBJ handle);
bool Remove(HGDIOBJ handle);
HGDIOBJ HandleOf(const Object *object);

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

} // namespace hostwin::gdi
