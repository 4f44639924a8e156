// Bitmaps from the program's resources: an RT_BITMAP resource is a packed DIB (header, colour
// table, rows) without the file header. Every size in it is checked against the resource's
// length before a byte is read.
#include <hostwin/resources.h>

#include "core/journal.h"
#include "core/runtime.h"
#include "blit.h"
#include "dib_api.h"

#include <span>

namespace hostwin::gdi {

namespace {

constexpr std::uint16_t kTypeBitmap = 2; // RT_BITMAP

std::shared_ptr<Bitmap> FromPackedDib(std::span<const std::byte> data) {
    const auto format = dib::ReadInfo(data.data(), data.size(), DIB_RGB_COLORS, *DefaultPalette());
    if (!format)
        return nullptr;
    const std::uint64_t offset = format->header_size + format->table_bytes;
    if (offset > data.size() || !dib::BitsCover(*format, data.size() - offset))
        return nullptr;
    return BitmapFromDib(*format, *format, data.data() + offset, data.size() - offset);
}

std::shared_ptr<Bitmap> FromResource(HINSTANCE instance, LPCSTR name) {
    // The system's own bitmaps (a null instance) are not provided; the program is the one
    // module with resources.
    if (!instance || !name) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto data = resources::Find(kTypeBitmap, resources::FromPointer(name));
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto bitmap = FromPackedDib(*data);
    if (!bitmap)
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return bitmap;
}

std::shared_ptr<Bitmap> Resized(const std::shared_ptr<Bitmap> &bitmap, int width, int height) {
    auto out = MakeBitmap(width, height, 32, true);
    if (!out)
        return nullptr;
    DrawTarget target;
    target.pixels = out->pixels.get();
    target.width = width;
    target.height = height;
    target.clip = {RECT{0, 0, width, height}};
    SourceImage source;
    source.pixels = bitmap->pixels.get();
    source.width = bitmap->width;
    source.height = bitmap->height;
    source.readable = {RECT{0, 0, bitmap->width, bitmap->height}};
    BlitOp op;
    op.dx = SpanOf(0, width);
    op.dy = SpanOf(0, height);
    op.sx = SpanOf(0, bitmap->width);
    op.sy = SpanOf(0, bitmap->height);
    op.mode = HALFTONE;
    Blit(target, &source, op);
    return out;
}

// Black and white by brightness, as a monochrome load asks for.
void MakeMonochrome(Bitmap &bitmap) {
    for (std::size_t i = 0; i < bitmap.Count(); ++i) {
        const std::uint32_t p = bitmap.pixels[i];
        const std::uint32_t luma =
            (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000;
        bitmap.pixels[i] = luma >= 128 ? 0x00FFFFFF : 0;
    }
    bitmap.bits_per_pixel = 1;
}

} // namespace

} // namespace hostwin::gdi

using namespace hostwin;

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    core::Init();
    auto bitmap = gdi::FromResource(instance, name);
    const HBITMAP result = bitmap ? static_cast<HBITMAP>(gdi::Insert(std::move(bitmap))) : nullptr;
    core::Journal("LoadBitmapA", {core::Arg(instance), core::Arg(name)}, core::Arg(result));
    return result;
}

// Bitmaps only, from resources only; LR_CREATEDIBSECTION gives a device bitmap all the same,
// and LR_SHARED a new one each time.
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    core::Init();
    if (type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = gdi::FromResource(instance, name);
    if (!bitmap)
        return nullptr;
    const int width = cx ? cx : bitmap->width, height = cy ? cy : bitmap->height;
    if (width != bitmap->width || height != bitmap->height) {
        bitmap = gdi::Resized(bitmap, width, height);
        if (!bitmap)
            return nullptr;
    }
    if (flags & LR_MONOCHROME)
        gdi::MakeMonochrome(*bitmap);
    return gdi::Insert(std::move(bitmap));
}
