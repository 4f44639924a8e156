// Every DIB form the platform draws, made into a device bitmap with CreateDIBitmap and drawn at
// its own size with StretchDIBits, read back pixel for pixel. Header and rows come in buffers
// that fault when read one byte past what the header says.
#include "gdi_support.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using gdi_test::ExpectScenario;
using gdi_test::Guarded;
using gdi_test::MakeDib;

constexpr int kWidth = 13; // odd, so that rows carry padding at every depth
constexpr int kHeight = 5;

// Green is 255 - i, so no two indices share a colour and a pixel looked up at the wrong index
// cannot pass by chance.
std::uint32_t TableColour(int i) {
    return static_cast<std::uint32_t>((i * 29) % 256) << 16 |
           static_cast<std::uint32_t>(255 - i) << 8 | static_cast<std::uint32_t>((i * 7) % 256);
}

PALETTEENTRY PaletteColour(int i) {
    return {static_cast<BYTE>(i * 3 % 256), static_cast<BYTE>(i * 5 % 256),
            static_cast<BYTE>(255 - i), 0};
}

// The modulo keeps the index within the depth. At 1 bit this is a checkerboard; at 4 bits the 13
// columns of a row all get different indices, since 5 and 16 have no common factor.
std::uint32_t Index(int x, int y, int bits) {
    return static_cast<std::uint32_t>((x * 5 + y * 3) % (1 << bits));
}

// Red depends on the column alone (at most 12 * 19 = 228) and green on the row alone (at most 4 *
// 47 = 188), so neither wraps and a misplaced pixel shows which way it moved. Blue mixes both and
// does wrap.
std::uint32_t TrueColour(int x, int y) {
    return static_cast<std::uint32_t>((x * 19) & 0xFF) << 16 |
           static_cast<std::uint32_t>((y * 47) & 0xFF) << 8 |
           static_cast<std::uint32_t>((x * y * 11) & 0xFF);
}

// Five bits a channel, read back with the top bits repeated below.
std::uint32_t Quantised(std::uint32_t c) {
    auto channel = [](std::uint32_t v) {
        // For example 188 becomes 23, then 184 | 5 = 189; 0 and 255 come back unchanged.
        const std::uint32_t five = v >> 3;
        return five << 3 | five >> 2;
    };
    return channel((c >> 16) & 0xFF) << 16 | channel((c >> 8) & 0xFF) << 8 | channel(c & 0xFF);
}

// Palette index held in the DIB_PAL_COLORS table at colour index i.
std::uint32_t PalIndex(int i) {
    // No i maps to itself, because 6 * i + 3 is odd and so never a multiple of 256. Code that
    // skipped the table and used the pixel's value as the palette index would get every colour
    // wrong.
    return static_cast<std::uint32_t>((i * 7 + 3) % 256);
}

struct Form {
    int bits;
    bool top_down;
    UINT usage;
};

void PrintTo(const Form &f, std::ostream *os) {
    *os << f.bits << " bits, " << (f.top_down ? "top-down" : "bottom-up") << ", "
        << (f.usage == DIB_PAL_COLORS ? "DIB_PAL_COLORS" : "DIB_RGB_COLORS");
}

std::string Name(const ::testing::TestParamInfo<Form> &info) {
    return std::to_string(info.param.bits) + "bit" +
           (info.param.top_down ? "TopDown" : "BottomUp") +
           (info.param.usage == DIB_PAL_COLORS ? "Pal" : "Rgb");
}

class DibForms : public ::testing::TestWithParam<Form> {};

// Pixel (3, 1) at 4 bits has index 18 % 16 = 2. With DIB_RGB_COLORS that is TableColour(2),
// 0x3AFD0E; with DIB_PAL_COLORS the table gives palette entry 17, which is 0x3355EE.
std::uint32_t Expected(const Form &f, int x, int y) {
    // Above 8 bits the pixels hold their own colour, so usage makes no difference here.
    if (f.bits > 8)
        return f.bits == 16 ? Quantised(TrueColour(x, y)) : TrueColour(x, y);
    const int i = static_cast<int>(Index(x, y, f.bits));
    if (f.usage == DIB_RGB_COLORS)
        return TableColour(i);
    const PALETTEENTRY pe = PaletteColour(static_cast<int>(PalIndex(i)));
    return static_cast<std::uint32_t>(pe.peRed) << 16 |
           static_cast<std::uint32_t>(pe.peGreen) << 8 | pe.peBlue;
}

gdi_test::Dib DibFor(const Form &f) {
    std::vector<std::uint32_t> table;
    if (f.bits <= 8)
        for (int i = 0; i < (1 << f.bits); ++i)
            table.push_back(f.usage == DIB_PAL_COLORS ? PalIndex(i) : TableColour(i));
    // A negative height marks the DIB as top-down. The pixel function is the same for both row
    // orders, and so is the picture expected.
    return MakeDib(
        kWidth, f.top_down ? -kHeight : kHeight, f.bits, table,
        [&](int x, int y) { return f.bits <= 8 ? Index(x, y, f.bits) : TrueColour(x, y); },
        f.usage == DIB_PAL_COLORS);
}

HPALETTE MakeTestPalette() {
    // LOGPALETTE already contains one entry, so 255 more make room for 256.
    std::vector<std::byte> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        lp->palPalEntry[i] = PaletteColour(i);
    return CreatePalette(lp);
}

TEST_P(DibForms, CreateDIBitmapKeepsEveryPixel) {
    const Form f = GetParam();
    ExpectScenario([f] {
        const auto dib = DibFor(f);
        const Guarded info(dib.info), bits(dib.bits);
        HDC dc = CreateCompatibleDC(nullptr);
        HPALETTE palette = MakeTestPalette();
        // DIB_PAL_COLORS entries are looked up in the palette selected in this context, so it has
        // to be selected before the bitmap is made.
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        HBITMAP bitmap = CreateDIBitmap(dc, info.as<BITMAPINFOHEADER>(), CBM_INIT, bits.data(),
                                        info.as<BITMAPINFO>(), f.usage);
        ASSERT_NE(bitmap, nullptr);
        const auto image = hostwin::testing::ReadBitmap(bitmap);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, kWidth);
        ASSERT_EQ(image->height, kHeight);
        // The bitmap has 32 bits per pixel whatever the depth of the DIB.
        EXPECT_EQ(image->bits_per_pixel, 32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(image->pixels[y * kWidth + x], Expected(f, x, y)) << x << "," << y;
        DeleteObject(bitmap);
        // The stock palette takes the test palette's place first, so that the latter is no longer
        // selected anywhere when it is deleted.
        SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        DeleteObject(palette);
        DeleteDC(dc);
    });
}

TEST_P(DibForms, StretchDIBitsAtItsOwnSizeDrawsEveryPixel) {
    const Form f = GetParam();
    ExpectScenario([f] {
        const auto dib = DibFor(f);
        const Guarded info(dib.info), bits(dib.bits);
        // Four pixels larger each way: drawing at (2, 1) leaves a border on all four sides, where
        // a stray write would show.
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 4, kHeight + 4);
        gdi_test::Paint(window, RGB(1, 2, 3));
        HDC dc = GetDC(window);
        HPALETTE palette = MakeTestPalette();
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        EXPECT_EQ(StretchDIBits(dc, 2, 1, kWidth, kHeight, 0, 0, kWidth, kHeight, bits.data(),
                                info.as<BITMAPINFO>(), f.usage, SRCCOPY),
                  kHeight);
        for (int y = 0; y < kHeight + 4; ++y)
            for (int x = 0; x < kWidth + 4; ++x) {
                const bool inside = x >= 2 && x < 2 + kWidth && y >= 1 && y < 1 + kHeight;
                // Border pixels must keep the painted RGB(1, 2, 3), whose three different values
                // would also reveal swapped channels.
                ASSERT_EQ(hostwin::testing::PixelAt(window, x, y),
                          inside ? Expected(f, x - 2, y - 1) : 0x010203u)
                    << x << "," << y;
            }
        ReleaseDC(window, dc);
        // The palette was not swapped out by hand; once the window's context is released, deleting
        // it must succeed.
        EXPECT_TRUE(DeleteObject(palette));
    });
}

std::vector<Form> AllForms() {
    std::vector<Form> forms;
    for (int bits : {1, 4, 8, 16, 24, 32})
        for (bool top_down : {false, true})
            for (UINT usage : {DIB_RGB_COLORS, DIB_PAL_COLORS})
                forms.push_back({bits, top_down, usage});
    return forms;
}

INSTANTIATE_TEST_SUITE_P(Gdi, DibForms, ::testing::ValuesIn(AllForms()), Name);

} // namespace
