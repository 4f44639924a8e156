// Device bitmaps: made blank or from device-dependent bits, and described by GetObjectA.
#include "core/runtime.h"
#include "gdi/dc.h"

#include <algorithm>
#include <cstring>

namespace hostwin::gdi {

namespace {

// Device-dependent rows are padded to 16 bits.
std::size_t DeviceStride(int width, int bits_per_pixel) {
    // Rounds a row's bits up to whole 16-bit words and returns bytes: 17 monochrome pixels make
    // (17 + 15) / 16 = 2 words, so 4 bytes.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits_per_pixel) + 15) / 16 *
           2;
}

// Expands the caller's rows, top row first, into the bitmap's store of one 32-bit pixel each,
// whatever its depth. No buffer size is passed, so `bits` must hold height * stride bytes. A depth
// other than 1 is read as four bytes per pixel, which is why CreateBitmap lets through 1 and 32
// alone.
void LoadDeviceBits(Bitmap &bitmap, const void *bits) {
    const auto *base = static_cast<const std::uint8_t *>(bits);
    const std::size_t stride = DeviceStride(bitmap.width, bitmap.bits_per_pixel);
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t *row = base + static_cast<std::size_t>(y) * stride;
        std::uint32_t *out = bitmap.pixels.get() + static_cast<std::size_t>(y) * bitmap.width;
        for (int x = 0; x < bitmap.width; ++x) {
            // The leftmost pixel sits in the highest bit of its byte: x = 10 reads row[1] shifted
            // right by 7 - 2 = 5.
            if (bitmap.bits_per_pixel == 1) {
                // A set bit is the background colour, white.
                out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0x00FFFFFFu : 0u;
            } else {
                // The bytes come as blue, green, red and a fourth that is dropped, so 10 20 30 FF
                // (hex) becomes 0x00302010.
                const std::uint8_t *p = row + 4 * static_cast<std::size_t>(x);
                out[x] = static_cast<std::uint32_t>(p[2]) << 16 |
                         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
            }
        }
    }
}

HBITMAP Blank(int width, int height, int bits_per_pixel) {
    // Tested before the zero case, so -1 x 0 is an error and does not yield the default bitmap.
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size gives the 1 x 1 monochrome bitmap, as the platform does.
    if (width == 0 || height == 0)
        return static_cast<HBITMAP>(HandleOf(DefaultBitmap().get()));
    // A null result is passed on as a null handle; otherwise the object is moved into Insert, and
    // `bitmap` must not be used afterwards.
    auto bitmap = MakeBitmap(width, height, bits_per_pixel, true);
    return bitmap ? static_cast<HBITMAP>(Insert(std::move(bitmap))) : nullptr;
}

} // namespace

} // namespace hostwin::gdi

using namespace hostwin;

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel,
                            const VOID *bits) {
    core::Init();
    if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HBITMAP handle = gdi::Blank(width, height, static_cast<int>(bits_per_pixel));
    auto bitmap = gdi::GetAs<gdi::Bitmap>(handle, gdi::Kind::Bitmap);
    // A zero size makes Blank return the shared default bitmap, so stock objects are skipped here
    // to keep one caller's bits out of what others see. With null `bits` the pixels stay as
    // MakeBitmap left them.
    if (bitmap && !bitmap->stock && bits)
        gdi::LoadDeviceBits(*bitmap, bits);
    return handle;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A memory context makes bitmaps like the one it holds: monochrome while it has its first.
    const int bits = dc->memory && dc->bitmap && dc->bitmap->bits_per_pixel == 1 ? 1 : 32;
    // Blank also applies the size rules here: a 0 x 10 request on a 32-bit context still returns
    // the monochrome default.
    return gdi::Blank(width, height, bits);
}

// A null buffer asks how many bytes the description takes; otherwise the description is copied and
// the number of bytes written is returned. Zero means failure, with the last error set.
int WINAPI GetObjectA(HANDLE handle, int size, LPVOID buffer) {
    core::Init();
    auto object = gdi::Get(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (object->kind) {
    case gdi::Kind::Bitmap: {
        if (!buffer)
            return sizeof(BITMAP);
        // Unlike a font, a bitmap is not described in part: a shorter buffer fails, and a longer
        // one gets just sizeof(BITMAP) bytes.
        if (size < static_cast<int>(sizeof(BITMAP))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const auto &b = static_cast<const gdi::Bitmap &>(*object);
        // Zeroed first, so the fields not set below, bmBits among them, reach the caller as zero.
        BITMAP bm{};
        bm.bmWidth = b.width;
        bm.bmHeight = b.height;
        // This is the stride of the device-dependent layout, not of the 32-bit store behind it: a
        // monochrome bitmap 17 pixels wide reports 4.
        bm.bmWidthBytes = static_cast<LONG>(gdi::DeviceStride(b.width, b.bits_per_pixel));
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b.bits_per_pixel);
        std::memcpy(buffer, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    case gdi::Kind::Palette: {
        if (!buffer)
            return sizeof(WORD);
        if (size < static_cast<int>(sizeof(WORD))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // A palette is described by its number of entries alone, not by the entries themselves.
        const auto count =
            static_cast<WORD>(static_cast<const gdi::Palette &>(*object).entries.size());
        std::memcpy(buffer, &count, sizeof count);
        return sizeof(WORD);
    }
    case gdi::Kind::Font: {
        // A font gives as much of its description as the buffer holds.
        if (!buffer)
            return sizeof(LOGFONTA);
        if (size <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The copy stops at the smaller of the two sizes: a size of 10 copies and returns 10
        // bytes.
        const int n = std::min<int>(size, sizeof(LOGFONTA));
        std::memcpy(buffer, &static_cast<const gdi::Font &>(*object).logfont,
                    static_cast<std::size_t>(n));
        return n;
    }
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
}

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
    core::Init();
    auto object = gdi::Get(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (object->kind) {
    case gdi::Kind::Brush:
        return OBJ_BRUSH;
    case gdi::Kind::Pen:
        return OBJ_PEN;
    case gdi::Kind::Font:
        return OBJ_FONT;
    case gdi::Kind::Palette:
        return OBJ_PAL;
    case gdi::Kind::Bitmap:
        return OBJ_BITMAP;
    case gdi::Kind::Region:
        return OBJ_REGION;
    case gdi::Kind::DeviceContext:
        return static_cast<const gdi::DeviceContext &>(*object).memory ? OBJ_MEMDC : OBJ_DC;
    }
    // Reached for a kind without a case above; the last error is left alone, unlike for a handle
    // that finds no object.
    return 0;
}
