// Solid fills and single pixels, clipped to what the context may touch.
#include "core/runtime.h"
#include "gdi/dc.h"

#include <algorithm>

namespace hostwin::gdi {

namespace {

void Fill(const DrawTarget &target, const RECT &logical, std::uint32_t pixel) {
    const RECT device{logical.left + target.origin.x, logical.top + target.origin.y,
                      logical.right + target.origin.x, logical.bottom + target.origin.y};
    for (const RECT &c : Intersect(target.clip, device)) {
        for (LONG y = c.top; y < c.bottom; ++y) {
            std::uint32_t *row = target.pixels + static_cast<std::size_t>(y) * target.width;
            std::fill(row + c.left, row + c.right, pixel);
        }
    }
}

bool Inside(const DrawTarget &target, int x, int y) {
    return std::any_of(target.clip.begin(), target.clip.end(), [&](const RECT &c) {
        return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
    });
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
    if (b->hollow)
        return TRUE;
    gdi::DrawTarget target;
    if (dc->resolve && dc->resolve(target) && target.pixels)
        gdi::Fill(target, *rect, gdi::ToPixel(b->color));
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    gdi::DrawTarget target;
    if (!dc || !dc->resolve || !dc->resolve(target) || !target.pixels)
        return CLR_INVALID;
    const int px = x + target.origin.x, py = y + target.origin.y;
    if (!gdi::Inside(target, px, py))
        return CLR_INVALID;
    return gdi::FromPixel(target.pixels[static_cast<std::size_t>(py) * target.width + px]);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    gdi::DrawTarget target;
    if (!dc || !dc->resolve || !dc->resolve(target) || !target.pixels)
        return CLR_INVALID;
    const int px = x + target.origin.x, py = y + target.origin.y;
    if (!gdi::Inside(target, px, py))
        return CLR_INVALID;
    target.pixels[static_cast<std::size_t>(py) * target.width + px] = gdi::ToPixel(color);
    return color & 0x00FFFFFF;
}
