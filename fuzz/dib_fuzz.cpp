// Any BITMAPINFO and any pixel bytes, handed to CreateDIBitmap and StretchDIBits the way a
// program hands them over, never crash and never read outside the caller's buffers: the
// header buffer is as long as a header of its kind with a full 256-entry table, the pixel
// buffer exactly as long as the input's rest (and biSizeImage says no more than that), so
// AddressSanitizer catches a read one byte too far. Or the pixels lie in a global block just as
// long, and biSizeImage says what it likes: the block's end is then the bound. Every object
// made is released again.
//
// Input: 1 control byte (bit 0 DIB_PAL_COLORS, bits 1-2 stretch mode, bits 3-6 the raster
// operation, bit 7 the pixels in a global block), 8 little-endian 32-bit numbers (destination x, y,
// w, h; source x, y, w, h), the header and its table, then the pixel bytes.
#include <windows.h>

#include <hostwin/testing.h>

#include "fuzz_home.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kRops[16] = {SRCCOPY,     SRCPAINT,  SRCAND,     SRCINVERT, SRCERASE, NOTSRCCOPY,
                             NOTSRCERASE, MERGECOPY, MERGEPAINT, PATCOPY,   PATPAINT, PATINVERT,
                             DSTINVERT,   BLACKNESS, WHITENESS,  0x00A000C9};

// The most pixels a picture read from a global block may claim: what a 1-bit picture of the
// longest input (fuzz/options.sh) fills, 2 KiB of rows; the rows past the block read as zero,
// so more only costs more conversion for each input without reaching other code. A picture
// elsewhere is bounded by its bytes (a call refuses rows its biSizeImage does not cover).
// Each input shrinks its whole picture to the window at least once, a cost that follows the
// picture's pixels.
constexpr std::uint64_t kMaxBlockPixels = std::uint64_t{1} << 14;

struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return v;
    }
    std::uint8_t Byte() {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    int I32() {
        return static_cast<int>(U32());
    }
};

// How far a header of this size may be read with its table, as a BITMAPINFO holds it.
std::size_t InfoLength(std::uint32_t header_size, bool pal) {
    switch (header_size) {
    case 12:
        return 12 + 256 * (pal ? 2 : 3);
    case 40:
    case 52:
    case 56:
    case 108:
    case 124:
        return header_size + 256 * (pal ? 2 : 4);
    default:
        return 4; // only the size field is looked at
    }
}

HWND Window() {
    static HWND window = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "DibFuzz";
        RegisterClassA(&wc);
        HWND parent = CreateWindowExA(0, "DibFuzz", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                      0, 48, 32, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExA(0, "DibFuzz", "", WS_CHILD | WS_VISIBLE, 10, 8, 12, 9, parent, nullptr,
                        nullptr, nullptr);
        return parent;
    }();
    return window;
}

HPALETTE MakePalette() {
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        lp->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                              static_cast<BYTE>(i * 3), 0};
    return CreatePalette(lp);
}

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The windows it makes are listed in the home's window table: a home of its own.
    fuzz_home::Make("dib");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Reader in{data, size};
    const std::uint8_t control = in.Byte();
    const UINT usage = (control & 1) ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    const int mode = ((control >> 1) & 3) + 1;
    const DWORD rop = kRops[(control >> 3) & 15];
    const bool in_block = (control & 0x80) != 0;
    int rect[8];
    for (int &v : rect)
        v = in.I32();

    // The header buffer: exactly as long as its kind may be read, filled from the input.
    // The size field as the buffer will hold it: what the input has, then zeros.
    std::uint32_t header_size = 0;
    std::memcpy(&header_size, in.data, std::min<std::size_t>(in.size, 4));
    const std::size_t info_length = InfoLength(header_size, usage == DIB_PAL_COLORS);
    auto info = std::make_unique<std::uint8_t[]>(info_length);
    const std::size_t taken = std::min(info_length, in.size);
    std::memcpy(info.get(), in.data, taken);
    in.data += taken;
    in.size -= taken;

    // The pixel buffer: exactly the rest of the input, and the header vouches for no more.
    const std::size_t bits_length = std::max<std::size_t>(in.size, 1);
    auto bits = std::make_unique<std::uint8_t[]>(bits_length);
    std::memcpy(bits.get(), in.data, in.size);
    HGLOBAL block = nullptr;
    const std::uint8_t *pixels = bits.get();
    if (in_block) {
        // Rows past the block read as zero bytes, so nothing bounds the picture but the
        // header: keep it small enough to run many inputs a second.
        std::uint64_t width = 0, height = 0;
        if (header_size == 12 && info_length >= 12) {
            const auto *c = reinterpret_cast<const BITMAPCOREHEADER *>(info.get());
            width = c->bcWidth, height = c->bcHeight;
        } else if (header_size >= 40 && info_length >= 40) {
            const auto *h = reinterpret_cast<const BITMAPINFOHEADER *>(info.get());
            width = static_cast<std::uint64_t>(std::abs(static_cast<long long>(h->biWidth)));
            height = static_cast<std::uint64_t>(std::abs(static_cast<long long>(h->biHeight)));
        }
        if (width * height > kMaxBlockPixels)
            return 0;
        block = GlobalAlloc(GMEM_FIXED, bits_length);
        if (!block)
            return 0;
        pixels = static_cast<const std::uint8_t *>(
            std::memcpy(GlobalLock(block), bits.get(), bits_length));
    } else if (header_size >= 40 && info_length >= 40) {
        auto *h = reinterpret_cast<BITMAPINFOHEADER *>(info.get());
        if (h->biSizeImage == 0 || h->biSizeImage > bits_length)
            h->biSizeImage = static_cast<DWORD>(bits_length);
    } else if (header_size == 12) {
        // A core header cannot bound the rows: only hand over what covers them.
        const auto *c = reinterpret_cast<const BITMAPCOREHEADER *>(info.get());
        const std::uint64_t stride =
            (static_cast<std::uint64_t>(c->bcBitCount) * c->bcWidth + 31) / 32 * 4;
        if (stride * c->bcHeight > bits_length)
            return 0;
    }
    const auto *header = reinterpret_cast<const BITMAPINFOHEADER *>(info.get());
    const auto *bitmap_info = reinterpret_cast<const BITMAPINFO *>(info.get());

    HWND window = Window();
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HPALETTE palette = MakePalette();
    HGDIOBJ old_palette = SelectPalette(memory, palette, FALSE);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    SetStretchBltMode(dc, mode);

    HBITMAP bitmap = CreateDIBitmap(memory, header, CBM_INIT, pixels, bitmap_info, usage);
    if (bitmap) {
        BITMAP bm{};
        Check(GetObjectA(bitmap, sizeof bm, &bm) == static_cast<int>(sizeof bm));
        HGDIOBJ old = SelectObject(memory, bitmap);
        Check(old != nullptr);
        BitBlt(dc, rect[0], rect[1], bm.bmWidth, bm.bmHeight, memory, 0, 0, rop);
        StretchBlt(dc, rect[0], rect[1], rect[2], rect[3], memory, rect[4], rect[5], rect[6],
                   rect[7], rop);
        SelectObject(memory, old);
        Check(DeleteObject(bitmap));
    }
    StretchDIBits(dc, rect[0], rect[1], rect[2], rect[3], rect[4], rect[5], rect[6], rect[7],
                  pixels, bitmap_info, usage, rop);
    // The whole picture, scaled to the window.
    const bool info_header = header_size >= 40 && info_length >= 40;
    const int width = info_header ? header->biWidth : 8;
    const int height = info_header ? header->biHeight : 8;
    StretchDIBits(dc, 0, 0, 48, 32, 0, 0, width, height, pixels, bitmap_info, usage, SRCCOPY);
    if (block)
        GlobalFree(block);

    SelectPalette(memory, static_cast<HPALETTE>(old_palette), FALSE);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    Check(DeleteObject(palette));
    using hostwin::testing::GdiKind;
    for (GdiKind kind :
         {GdiKind::Bitmap, GdiKind::Palette, GdiKind::MemoryContext, GdiKind::WindowContext})
        Check(hostwin::testing::LiveGdiObjects(kind) == 0);
    hostwin::testing::ClearCalls();
    return 0;
}
