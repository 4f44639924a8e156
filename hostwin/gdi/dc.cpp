/*
 * Creates, finds and destroys device contexts behind handles, and swaps the drawing objects they
 * hold. Both kinds of context start with the same stock objects and differ in where their pixels
 * come from: a stored resolver or a selected bitmap. Slots change through Reselect, which keeps
 * the selection counts that SelectObject consults before it accepts a bitmap. Resolve turns a
 * context into a DrawTarget, and the exported functions add handle checks and last-error
 * reporting.
 */
#include "gdi/dc.h"

#include "core/runtime.h"

#include <algorithm>
#include <limits>

namespace hostwin::gdi {

namespace {

// The bitmap slot stays empty and no handle exists yet; the caller finishes the context before
// inserting it.
std::shared_ptr<DeviceContext> MakeContext() {
    auto dc = std::make_shared<DeviceContext>();
    Reselect(dc->brush, GetAs<Brush>(GetStockObject(WHITE_BRUSH), Kind::Brush));
    Reselect(dc->pen, GetAs<Pen>(GetStockObject(BLACK_PEN), Kind::Pen));
    Reselect(dc->font, GetAs<Font>(GetStockObject(SYSTEM_FONT), Kind::Font));
    Reselect(dc->palette, DefaultPalette());
    return dc;
}

LONG Clamp(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, std::numeric_limits<LONG>::min(),
                                                   std::numeric_limits<LONG>::max()));
}

} // namespace

HDC CreateDeviceContext(Resolver resolver, HWND window) {
    auto dc = MakeContext();
    dc->resolve = std::move(resolver);
    dc->window = window;
    return static_cast<HDC>(Insert(std::move(dc)));
}

HDC CreateMemoryContext() {
    auto dc = MakeContext();
    dc->memory = true;
    // Filling the slot here gives the first bitmap selection a previous object whose handle can be
    // returned and later selected back.
    Reselect(dc->bitmap, DefaultBitmap());
    return static_cast<HDC>(Insert(std::move(dc)));
}

bool DeleteDeviceContext(HDC hdc) {
    auto dc = GetDeviceContext(hdc);
    if (!dc)
        return false;
    // What the context held is let go first: a deleted brush waiting for it goes now.
    Reselect(dc->brush, std::shared_ptr<Brush>());
    Reselect(dc->pen, std::shared_ptr<Pen>());
    Reselect(dc->font, std::shared_ptr<Font>());
    Reselect(dc->palette, std::shared_ptr<Palette>());
    Reselect(dc->bitmap, std::shared_ptr<Bitmap>());
    // The handle goes last; the local pointer keeps the context alive while its slots are emptied.
    return Remove(hdc);
}

std::shared_ptr<DeviceContext> GetDeviceContext(HDC hdc) {
    return GetAs<DeviceContext>(hdc, Kind::DeviceContext);
}

bool Resolve(DeviceContext &dc, DrawTarget &target) {
    // Clears anything left from an earlier call, so origin and framebuffer keep their defaults for
    // a memory context and MarkWritten does nothing there.
    target = DrawTarget{};
    if (dc.memory) {
        if (!dc.bitmap || !dc.bitmap->pixels)
            return false;
        // A borrowed pointer: the target does not keep the bitmap alive.
        target.pixels = dc.bitmap->pixels.get();
        target.width = dc.bitmap->width;
        target.height = dc.bitmap->height;
        target.clip = {RECT{0, 0, target.width, target.height}};
        target.monochrome = dc.bitmap->bits_per_pixel == 1;
        return true;
    }
    // An empty resolver is tested first because calling one would throw; a resolver that succeeds
    // without giving pixels still counts as failure.
    return dc.resolve && dc.resolve(target) && target.pixels;
}

// Sums are made in 64 bits and each edge is clamped alone: left 2147483600 moved by 100 becomes
// 2147483647 instead of wrapping negative. A rectangle pushed past the range therefore shrinks or
// becomes empty.
RECT Offset(const RECT &r, POINT by) {
    return {Clamp(static_cast<long long>(r.left) + by.x),
            Clamp(static_cast<long long>(r.top) + by.y),
            Clamp(static_cast<long long>(r.right) + by.x),
            Clamp(static_cast<long long>(r.bottom) + by.y)};
}

} // namespace hostwin::gdi

using namespace hostwin;

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ handle) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    auto object = gdi::Get(handle);
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The kind tag is what makes the unchecked pointer casts below valid.
    switch (object->kind) {
    case gdi::Kind::Brush:
        return gdi::Reselect(dc->brush, std::static_pointer_cast<gdi::Brush>(object));
    case gdi::Kind::Pen:
        return gdi::Reselect(dc->pen, std::static_pointer_cast<gdi::Pen>(object));
    case gdi::Kind::Font:
        return gdi::Reselect(dc->font, std::static_pointer_cast<gdi::Font>(object));
    case gdi::Kind::Bitmap: {
        auto bitmap = std::static_pointer_cast<gdi::Bitmap>(object);
        if (!dc->memory) {
            // Only a memory context draws into a bitmap of its own.
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // This must come before the selection count check: a bitmap already in this context counts
        // as selected and would otherwise be refused.
        if (bitmap == dc->bitmap)
            return handle;
        if (!bitmap->stock && bitmap->selections > 0) {
            // A bitmap is drawn into by one memory context at a time.
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return gdi::Reselect(dc->bitmap, std::move(bitmap));
    }
    default:
        // Palettes are selected with SelectPalette; contexts and regions are not selected.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    core::Init();
    // A null handle is accepted; a given one is only validated, and none of its state is copied.
    if (hdc && !gdi::GetDeviceContext(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return gdi::CreateMemoryContext();
}

BOOL WINAPI DeleteDC(HDC hdc) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    if (!dc || !dc->memory) {
        // Window contexts go back with ReleaseDC or EndPaint.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return gdi::DeleteDeviceContext(hdc) ? TRUE : FALSE;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (type) {
    case OBJ_BRUSH:
        return gdi::HandleOf(dc->brush.get());
    case OBJ_PEN:
        return gdi::HandleOf(dc->pen.get());
    case OBJ_FONT:
        return gdi::HandleOf(dc->font.get());
    case OBJ_PAL:
        return gdi::HandleOf(dc->palette.get());
    // SelectObject refuses bitmaps for window contexts, so their slot is still empty here.
    case OBJ_BITMAP:
        return gdi::HandleOf(dc->bitmap.get());
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}
