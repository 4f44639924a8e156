// Solid fills and single pixels, clipped to what the context may touch.
#include "core/runtime.h"
#include "gdi/dc.h"

#include <algorithm>

namespace hostwin::gdi {

namespace {

// Fills the part of a logical rectangle that the clip leaves visible, one clipped piece at a time;
// an empty intersection writes nothing.
void Fill(const DrawTarget &target, const RECT &logical, std::uint32_t pixel) {
    // This comes before the zero test below, which has to see the value that would really be
    // stored.
    if (target.monochrome)
        pixel = ToMonochrome(pixel);
    // A window's black fill leaves the framebuffer's untouched pages alone.
    driver::Framebuffer *clears = target.framebuffer && pixel == 0 &&
                                          target.pixels == target.framebuffer->Pixels() &&
                                          target.width == target.framebuffer->Width()
                                      ? target.framebuffer
                                      : nullptr;
    // The origin shifts the rectangle into the target's own coordinates, where the clip lies. The
    // row arithmetic below has no bounds check and relies on the clip staying within the pixels.
    for (const RECT &c : Intersect(target.clip, Offset(logical, target.origin))) {
        if (clears) {
            clears->Clear(c);
            continue;
        }
        for (LONG y = c.top; y < c.bottom; ++y) {
            std::uint32_t *row = target.pixels + static_cast<std::size_t>(y) * target.width;
            std::fill(row + c.left, row + c.right, pixel);
        }
        MarkWritten(target, c);
    }
}

// Right and bottom edges are exclusive: a clip of {5, 5, 6, 6} holds only the point (5, 5).
bool Inside(const DrawTarget &target, long long x, long long y) {
    return std::any_of(target.clip.begin(), target.clip.end(), [&](const RECT &c) {
        return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
    });
}

// The pixel a context's point lies on, or null outside what it may touch.
std::uint32_t *PixelOf(HDC hdc, int x, int y, DrawTarget &target) {
    auto dc = GetDeviceContext(hdc);
    if (!dc || !Resolve(*dc, target))
        return nullptr;
    // Widened before adding, so a coordinate near the int limit cannot overflow and wrap back into
    // the clip.
    const long long px = static_cast<long long>(x) + target.origin.x;
    const long long py = static_cast<long long>(y) + target.origin.y;
    if (!Inside(target, px, py))
        return nullptr;
    return target.pixels + static_cast<std::size_t>(py) * target.width +
           static_cast<std::size_t>(px);
}

} // namespace

} // namespace hostwin::gdi

using namespace hostwin;

int WINAPI FillRect(HDC hdc, const RECT *rect, HBRUSH brush) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    auto b = gdi::BrushFor(brush);
    if (!dc || !rect || !b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A hollow brush paints nothing, yet the call succeeds.
    if (b->hollow)
        return TRUE;
    gdi::DrawTarget target;
    if (gdi::Resolve(*dc, target))
        gdi::Fill(target, *rect, gdi::ToPixel(b->color));
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    core::Init();
    gdi::DrawTarget target;
    const std::uint32_t *pixel = gdi::PixelOf(hdc, x, y, target);
    return pixel ? gdi::FromPixel(*pixel) : CLR_INVALID;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    core::Init();
    gdi::DrawTarget target;
    std::uint32_t *pixel = gdi::PixelOf(hdc, x, y, target);
    if (!pixel)
        return CLR_INVALID;
    const std::uint32_t value = gdi::ToPixel(color);
    *pixel = target.monochrome ? gdi::ToMonochrome(value) : value;
    // Undoes PixelOf's arithmetic to get target coordinates with the origin already added: at
    // width 640, offset 1283 gives column 3, row 2.
    const auto offset = pixel - target.pixels;
    const LONG px = static_cast<LONG>(offset % target.width),
               py = static_cast<LONG>(offset / target.width);
    gdi::MarkWritten(target, RECT{px, py, px + 1, py + 1});
    // The colour actually set.
    return gdi::FromPixel(*pixel);
}
