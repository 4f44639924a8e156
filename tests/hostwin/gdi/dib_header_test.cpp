// What a DIB header may announce, and what CreateDIBitmap and StretchDIBits make of it: sizes
// that fail the call, tables read only as far as they reach, rows bounded by biSizeImage or,
// in a global block, by the block's end.
// Header and rows sit in buffers that fault one byte past their end.
#include "gdi_support.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace {

using gdi_test::Dib;
using gdi_test::ExpectScenario;
using gdi_test::Guarded;
using gdi_test::MakeDib;

std::vector<std::uint32_t> Greys(int count) {
    std::vector<std::uint32_t> table;
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint32_t>(i * 255 / (count > 1 ? count - 1 : 1));
        table.push_back(v << 16 | v << 8 | v);
    }
    return table;
}

struct HeaderCase {
    std::string name;
    std::function<Dib()> make;
    bool succeeds;
    // For a call that succeeds: the pixel expected at (x, y) of the result.
    std::function<std::uint32_t(int, int)> pixel;
};

void PrintTo(const HeaderCase &c, std::ostream *os) {
    *os << c.name;
}

Dib Plain8(int width, int height) {
    return MakeDib(width, height, 8, Greys(256), [](int x, int y) { return (x + 4 * y) % 256; });
}

std::uint32_t Grey(int i) {
    const auto v = static_cast<std::uint32_t>(i);
    return v << 16 | v << 8 | v;
}

std::vector<HeaderCase> Cases() {
    std::vector<HeaderCase> cases;
    auto fails = [&](std::string name, std::function<void(Dib &)> change) {
        cases.push_back({std::move(name),
                         [change] {
                             Dib d = Plain8(4, 3);
                             change(d);
                             return d;
                         },
                         false,
                         {}});
    };
    fails("ZeroWidth", [](Dib &d) { d.Header().biWidth = 0; });
    fails("NegativeWidth", [](Dib &d) { d.Header().biWidth = -4; });
    fails("ZeroHeight", [](Dib &d) { d.Header().biHeight = 0; });
    fails("SmallestHeight", [](Dib &d) { d.Header().biHeight = INT_MIN; });
    fails("UnknownHeaderSize", [](Dib &d) { d.Header().biSize = 44; });
    fails("ZeroHeaderSize", [](Dib &d) { d.Header().biSize = 0; });
    fails("RunLengthCompressed", [](Dib &d) { d.Header().biCompression = BI_RLE8; });
    fails("BitFields", [](Dib &d) { d.Header().biCompression = BI_BITFIELDS; });
    fails("TwoBitsPerPixel", [](Dib &d) { d.Header().biBitCount = 2; });
    fails("ZeroBitsPerPixel", [](Dib &d) { d.Header().biBitCount = 0; });
    // Three rows of four bytes: one byte short of the rows the header announces.
    fails("ImageSizeOneByteShort", [](Dib &d) {
        d.Header().biSizeImage = 11;
        d.bits.resize(11);
    });
    // Rows far beyond the 16 bytes vouched for: refused before any row is read.
    fails("WideRowsBeyondImageSize", [](Dib &d) {
        d.Header().biWidth = 1 << 30;
        d.Header().biSizeImage = 12;
    });
    fails("RowsBeyondSixtyFourBits", [](Dib &d) {
        d.Header().biBitCount = 24;
        d.Header().biWidth = INT_MAX;
        d.Header().biHeight = INT_MAX;
        d.Header().biSizeImage = 12;
    });

    const auto plain = [](int x, int y) { return Grey((x + 4 * y) % 256); };
    cases.push_back({"ImageSizeExact", [] { return Plain8(4, 3); }, true, plain});
    cases.push_back({"ImageSizeZeroReadsEveryRow",
                     [] {
                         Dib d = Plain8(4, 3);
                         d.Header().biSizeImage = 0;
                         return d;
                     },
                     true, plain});
    // A table of three colours: only those three are read; other indices are black.
    cases.push_back({"ShortTableIsReadOnlyAsFarAsItGoes",
                     [] {
                         return MakeDib(4, 2, 8, {0x00FF0000, 0x0000FF00, 0x000000FF},
                                        [](int x, int y) { return x + 4 * y; });
                     },
                     true,
                     [](int x, int y) {
                         const std::uint32_t colours[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
                         const int i = x + 4 * y;
                         return i < 3 ? colours[i] : 0u;
                     }});
    // More colours announced than the depth can index: the table holds 16, no more is read.
    cases.push_back({"TableLongerThanTheDepthIsCapped",
                     [] {
                         Dib d =
                             MakeDib(4, 2, 4, Greys(16), [](int x, int y) { return x + 4 * y; });
                         d.Header().biClrUsed = 1000;
                         return d;
                     },
                     true, [](int x, int y) { return Grey((x + 4 * y) * 17); }});
    cases.push_back({"TableOfTheFullDepthWhenNoneIsAnnounced",
                     [] {
                         Dib d =
                             MakeDib(4, 2, 4, Greys(16), [](int x, int y) { return x + 4 * y; });
                         d.Header().biClrUsed = 0;
                         return d;
                     },
                     true, [](int x, int y) { return Grey((x + 4 * y) * 17); }});
    cases.push_back({"EightBitTableBeyondTwoHundredFiftySixIsCapped",
                     [] {
                         Dib d = Plain8(4, 3);
                         d.Header().biClrUsed = 100000;
                         return d;
                     },
                     true, plain});
    // The planes field is passed on by loaders without a look; it changes nothing.
    cases.push_back({"PlanesAreNotLookedAt",
                     [] {
                         Dib d = Plain8(4, 3);
                         d.Header().biPlanes = 7;
                         return d;
                     },
                     true, plain});
    cases.push_back({"CoreHeaderWithTripleTable",
                     [] {
                         return gdi_test::MakeCoreDib(3, 2, 4, {0x00102030, 0x00405060, 0x00708090},
                                                      [](int x, int y) { return (x + y) % 3; });
                     },
                     true,
                     [](int x, int y) {
                         const std::uint32_t colours[3] = {0x00102030, 0x00405060, 0x00708090};
                         // The core table always has 2^bits entries; the rest read as given.
                         return colours[(x + y) % 3];
                     }});
    return cases;
}

// The width and height a DIB's header gives, within what the window shows.
std::pair<int, int> Size(Dib &dib) {
    if (dib.Header().biSize == 12) {
        const auto *core = reinterpret_cast<const BITMAPCOREHEADER *>(dib.info.data());
        return {core->bcWidth, core->bcHeight};
    }
    const auto &h = dib.Header();
    const auto clamp = [](long long v) {
        return static_cast<int>(std::min(8LL, std::max(0LL, v)));
    };
    return {clamp(h.biWidth),
            clamp(h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight)};
}

class DibHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DibHeaders, CreateDIBitmapAndStretchDIBitsAgree) {
    const HeaderCase c = GetParam();
    ExpectScenario([c] {
        Dib dib = c.make();
        // The core header's table must hold its full 16 entries.
        if (dib.info.size() >= 4 && dib.Header().biSize == 12)
            dib.info.resize(12 + 16 * 3);
        const Guarded info(dib.info), bits(dib.bits);
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateDIBitmap(screen, info.as<BITMAPINFOHEADER>(), CBM_INIT, bits.data(),
                                        info.as<BITMAPINFO>(), DIB_RGB_COLORS);
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 8, 8);
        gdi_test::Paint(window, RGB(9, 9, 9));
        HDC dc = GetDC(window);
        const auto [w, h] = Size(dib);
        const int lines = StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits.data(),
                                        info.as<BITMAPINFO>(), DIB_RGB_COLORS, SRCCOPY);
        ReleaseDC(window, dc);
        ReleaseDC(nullptr, screen);
        if (!c.succeeds) {
            EXPECT_EQ(bitmap, nullptr);
            EXPECT_EQ(lines, 0);
            EXPECT_EQ(hostwin::testing::PixelAt(window, 0, 0), 0x090909u) << "nothing is drawn";
            EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Bitmap), 0);
            return;
        }
        ASSERT_NE(bitmap, nullptr);
        EXPECT_GT(lines, 0);
        const auto image = hostwin::testing::ReadBitmap(bitmap);
        ASSERT_TRUE(image.has_value());
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                ASSERT_EQ(image->pixels[y * image->width + x], c.pixel(x, y)) << x << "," << y;
                ASSERT_EQ(hostwin::testing::PixelAt(window, x, y), c.pixel(x, y)) << x << "," << y;
            }
    });
}

INSTANTIATE_TEST_SUITE_P(Gdi, DibHeaders, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HeaderCase> &i) {
                             return i.param.name;
                         });

TEST(CreateDIBitmap, WithoutInitGivesABlackBitmapOfTheHeadersSize) {
    ExpectScenario([] {
        Dib dib = Plain8(6, -2);
        HBITMAP bitmap =
            CreateDIBitmap(nullptr, &dib.Header(), 0, nullptr, nullptr, DIB_RGB_COLORS);
        const auto image = hostwin::testing::ReadBitmap(bitmap);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 6);
        EXPECT_EQ(image->height, 2);
        for (auto p : image->pixels)
            EXPECT_EQ(p, 0u);
    });
}

TEST(CreateDIBitmap, RefusesWhatItCannotReadOrDrawInto) {
    ExpectScenario([] {
        Dib dib = Plain8(4, 3);
        EXPECT_EQ(
            CreateDIBitmap(nullptr, &dib.Header(), CBM_INIT, nullptr, dib.Info(), DIB_RGB_COLORS),
            nullptr);
        EXPECT_EQ(CreateDIBitmap(nullptr, &dib.Header(), CBM_INIT, dib.bits.data(), nullptr,
                                 DIB_RGB_COLORS),
                  nullptr);
        EXPECT_EQ(CreateDIBitmap(nullptr, nullptr, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
        EXPECT_EQ(CreateDIBitmap(nullptr, &dib.Header(), CBM_INIT, dib.bits.data(), dib.Info(), 2),
                  nullptr);
        EXPECT_EQ(CreateDIBitmap(reinterpret_cast<HDC>(0x1234), &dib.Header(), CBM_INIT,
                                 dib.bits.data(), dib.Info(), DIB_RGB_COLORS),
                  nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Bitmap), 0);
    });
}

// A header for the bitmap's size and another for the rows: the rows land as SetDIBits puts
// them, from the bottom for a bottom-up DIB, and the rest stays black.
TEST(CreateDIBitmap, RowsOfASmallerDibLandAtTheBitmapsBottom) {
    ExpectScenario([] {
        Dib size = Plain8(4, 4);
        Dib rows =
            MakeDib(2, 2, 24, {}, [](int x, int y) { return 0x00100000u * (1 + x + 2 * y); });
        HBITMAP bitmap = CreateDIBitmap(nullptr, &size.Header(), CBM_INIT, rows.bits.data(),
                                        rows.Info(), DIB_RGB_COLORS);
        const auto image = hostwin::testing::ReadBitmap(bitmap);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, 4);
        ASSERT_EQ(image->height, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool covered = x < 2 && y >= 2;
                EXPECT_EQ(image->pixels[y * 4 + x],
                          covered ? 0x00100000u * (1 + x + 2 * (y - 2)) : 0u)
                    << x << "," << y;
            }
    });
}

// Rows that lie in one of the runtime's own global blocks are read as far as the header
// describes them, whatever biSizeImage says, as the platform reads them; the block's end
// bounds the read, and the rows' bytes past it count as zero. (Rows anywhere else stay bound
// by biSizeImage: ImageSizeOneByteShort above.)
TEST(DibRowsInAGlobalBlock, AreReadAsFarAsTheHeaderDescribesThemUpToTheBlocksEnd) {
    struct Case {
        const char *name;
        DWORD size_image;
        SIZE_T block;       // bytes
        SIZE_T at;          // where in the block the rows start
        std::size_t stored; // bytes of the rows' 12 that the block holds
    };
    const Case cases[] = {
        {"biSizeImage below the rows", 5, 12, 0, 12},
        {"biSizeImage above the rows", 1000, 12, 0, 12},
        {"the block ends inside the second stored row", 5, 6, 0, 6},
        {"the rows start inside the block", 0, 10, 4, 6},
    };
    // Index 0 has a colour of its own, so that zero bytes show.
    std::vector<std::uint32_t> table = Greys(256);
    table[0] = 0x00336699;
    const auto index = [](int x, int y) { return static_cast<std::uint32_t>(1 + x + 4 * y); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectScenario([&] {
            Dib dib = MakeDib(4, 3, 8, table, index);
            dib.Header().biSizeImage = c.size_image;
            const Guarded info(dib.info);
            HGLOBAL block = GlobalAlloc(GMEM_FIXED, c.block);
            auto *bytes = static_cast<std::byte *>(GlobalLock(block));
            std::memcpy(bytes + c.at, dib.bits.data(), c.block - c.at);
            const void *rows = bytes + c.at;

            HBITMAP bitmap = CreateDIBitmap(nullptr, info.as<BITMAPINFOHEADER>(), CBM_INIT, rows,
                                            info.as<BITMAPINFO>(), DIB_RGB_COLORS);
            HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 8, 8);
            HDC dc = GetDC(window);
            EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 3, 0, 0, 4, 3, rows, info.as<BITMAPINFO>(),
                                    DIB_RGB_COLORS, SRCCOPY),
                      3);
            ReleaseDC(window, dc);
            const auto image = hostwin::testing::ReadBitmap(bitmap);
            ASSERT_TRUE(image.has_value());
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x) {
                    const std::size_t offset = static_cast<std::size_t>(2 - y) * 4 + x;
                    const std::uint32_t want = table[offset < c.stored ? index(x, y) : 0];
                    EXPECT_EQ(image->pixels[y * 4 + x], want) << x << "," << y;
                    EXPECT_EQ(hostwin::testing::PixelAt(window, x, y), want) << x << "," << y;
                }
            GlobalFree(block);
        });
    }
}

// DIB_PAL_COLORS indices past the palette selected in the context wrap around it.
TEST(CreateDIBitmap, PaletteIndicesBeyondThePaletteWrap) {
    ExpectScenario([] {
        std::vector<std::byte> block(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
        auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 3;
        lp->palPalEntry[0] = {10, 0, 0, 0};
        lp->palPalEntry[1] = {0, 20, 0, 0};
        lp->palPalEntry[2] = {0, 0, 30, 0};
        HPALETTE palette = CreatePalette(lp);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectPalette(dc, palette, FALSE);
        Dib dib = MakeDib(
            4, 1, 8, {0, 1, 5, 300}, [](int x, int) { return x; }, true);
        const Guarded info(dib.info);
        HBITMAP bitmap = CreateDIBitmap(dc, &dib.Header(), CBM_INIT, dib.bits.data(),
                                        info.as<BITMAPINFO>(), DIB_PAL_COLORS);
        const auto image = hostwin::testing::ReadBitmap(bitmap);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->pixels[0], 0x0A0000u);
        EXPECT_EQ(image->pixels[1], 0x001400u);
        EXPECT_EQ(image->pixels[2], 0x00001Eu); // 5 is 2 past the end
        EXPECT_EQ(image->pixels[3], 0x0A0000u); // 300 is 0 modulo 3
    });
}

} // namespace
