// Device contexts. A context does not own pixels: it asks its resolver, at each drawing call,
// where its pixels are now, where its origin lies and what it may touch. The window manager
// gives window contexts a resolver over the window's framebuffer.
#pragma once

#include "gdi/object.h"
#include "gdi/region.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace hostwin::gdi {

struct DrawTarget {
    std::uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    POINT origin{}; // where the context's (0, 0) lies in the pixels
    RectList clip;  // in pixel coordinates, inside the pixels
};

using Resolver = std::function<bool(DrawTarget &)>;

struct DeviceContext : Object {
    DeviceContext() : Object(Kind::DeviceContext) {}
    Resolver resolve;
    HWND window = nullptr;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Font> font;
    std::shared_ptr<Palette> palette;
    std::shared_ptr<Object> bitmap;
};

HDC CreateDeviceContext(Resolver resolver, HWND window);
bool DeleteDeviceContext(HDC hdc);
std::shared_ptr<DeviceContext> GetDeviceContext(HDC hdc);

} // namespace hostwin::gdi
