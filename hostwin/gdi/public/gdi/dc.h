// Device contexts. A window context does not own pixels: it asks its resolver, at each drawing
// call, where its pixels are now, where its origin lies and what it may touch (the window
// manager gives window contexts a resolver over the window's framebuffer). A memory context
// draws into the bitmap selected into it.
#pragma once

#include "drivers/framebuffer.h"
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
    POINT origin{};          // where the context's (0, 0) lies in the pixels
    RectList clip;           // in pixel coordinates, inside the pixels
    bool monochrome = false; // every pixel written is black or white
    // A window's pixels are sent to the screen where drawing marks them changed.
    driver::Framebuffer *framebuffer = nullptr;
};

// Drawing wrote inside `pixels` (pixel coordinates, already clipped).
inline void MarkWritten(const DrawTarget &target, const RECT &pixels) {
    if (target.framebuffer)
        target.framebuffer->MarkChanged(pixels);
}

using Resolver = std::function<bool(DrawTarget &)>;

struct DeviceContext : Object {
    DeviceContext() : Object(Kind::DeviceContext) {}
    Resolver resolve;
    HWND window = nullptr;
    bool memory = false;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Font> font;
    std::shared_ptr<Palette> palette;
    std::shared_ptr<Bitmap> bitmap; // memory contexts only
    int stretch_mode = BLACKONWHITE;
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
};

HDC CreateDeviceContext(Resolver resolver, HWND window);
HDC CreateMemoryContext();
bool DeleteDeviceContext(HDC hdc);
std::shared_ptr<DeviceContext> GetDeviceContext(HDC hdc);

// Where the context's pixels are and what it may touch; false when it has none now.
bool Resolve(DeviceContext &dc, DrawTarget &target);

// Replaces the object in one of a context's slots, keeping the selection counts; gives the
// handle of the object that was there (taken before a deleted one goes).
template <class T> HGDIOBJ Reselect(std::shared_ptr<T> &slot, std::shared_ptr<T> next) {
    const HGDIOBJ previous_handle = HandleOf(slot.get());
    Selected(next);
    std::shared_ptr<T> previous = std::move(slot);
    slot = std::move(next);
    Deselected(previous);
    return previous_handle;
}

// A rectangle moved by an offset, kept within the range of a RECT.
RECT Offset(const RECT &r, POINT by);

} // namespace hostwin::gdi
