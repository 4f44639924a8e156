// The testing API's view of the GDI objects.
#include <hostwin/testing.h>

#include "core/runtime.h"
#include "gdi/dc.h"

namespace hostwin::testing {

// Takes a snapshot: the pixels are copied out, so later drawing or deletion does not change the
// image. A deleted handle or one of another kind gives nullopt.
std::optional<BitmapImage> ReadBitmap(HBITMAP handle) {
    core::Init();
    auto bitmap = gdi::GetAs<gdi::Bitmap>(handle, gdi::Kind::Bitmap);
    if (!bitmap)
        return std::nullopt;
    BitmapImage image;
    image.width = bitmap->width;
    image.height = bitmap->height;
    image.bits_per_pixel = bitmap->bits_per_pixel;
    // Monochrome bitmaps also keep one 32-bit value per pixel, so width times height is the length
    // at either depth.
    image.pixels.assign(bitmap->pixels.get(), bitmap->pixels.get() + bitmap->Count());
    return image;
}

// Both sorts of context share one Kind, and the second argument tells them apart. Stock objects
// are not counted.
int LiveGdiObjects(GdiKind kind) {
    core::Init();
    switch (kind) {
    case GdiKind::Bitmap:
        return gdi::CountObjects(gdi::Kind::Bitmap);
    case GdiKind::Palette:
        return gdi::CountObjects(gdi::Kind::Palette);
    case GdiKind::Brush:
        return gdi::CountObjects(gdi::Kind::Brush);
    case GdiKind::Pen:
        return gdi::CountObjects(gdi::Kind::Pen);
    case GdiKind::Font:
        return gdi::CountObjects(gdi::Kind::Font);
    case GdiKind::MemoryContext:
        return gdi::CountObjects(gdi::Kind::DeviceContext, 1);
    case GdiKind::WindowContext:
        return gdi::CountObjects(gdi::Kind::DeviceContext, 0);
    }
    return 0;
}

// Looks without selecting, so selection counts stay as they are; an unknown context gives null.
HPALETTE SelectedPalette(HDC hdc) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    return dc ? static_cast<HPALETTE>(gdi::HandleOf(dc->palette.get())) : nullptr;
}

} // namespace hostwin::testing
