// DIBs whose rows, and long stretches within a row, repeat the bytes before them (a flat
// colour, a block cleared past the end of a file), with single pixels that differ at the
// edges of such stretches: CreateDIBitmap and StretchDIBits keep every pixel, also from a
// column that starts inside a byte and from a global block that ends before the rows do.
#include "gdi_support.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using gdi_test::ExpectScenario;
using gdi_test::MakeDib;

constexpr int kHeight = 7;
// The stretch the conversion compares at a time: 192 bytes, whole pixels at every depth.
constexpr int kStretchBytes = 192;

std::uint32_t TableColour(int i) {
    return static_cast<std::uint32_t>((i * 29) % 256) << 16 |
           static_cast<std::uint32_t>(255 - i) << 8 | static_cast<std::uint32_t>((i * 7) % 256);
}

std::uint32_t Quantised(std::uint32_t c) {
    auto channel = [](std::uint32_t v) {
        const std::uint32_t five = v >> 3;
        return five << 3 | five >> 2;
    };
    return channel((c >> 16) & 0xFF) << 16 | channel((c >> 8) & 0xFF) << 8 | channel(c & 0xFF);
}

struct Picture {
    int bits;
    int width;
    std::set<int> marks; // columns of rows 0 to 4 that differ from the flat colour

    int Stretch() const {
        return kStretchBytes * 8 / bits;
    }
    // 0: the flat colour; 1: the other one. Rows 0 to 2 are alike, row 3 differs from them
    // in its last pixel only, row 4 is row 3 again, rows 5 and 6 are flat.
    int Kind(int x, int y) const {
        if (y >= 5)
            return 0;
        if (y >= 3 && x == width - 1)
            return 1;
        return marks.count(x) ? 1 : 0;
    }
    std::uint32_t Stored(int x, int y) const {
        const int kind = Kind(x, y);
        if (bits <= 8)
            return kind ? (bits == 1 ? 0u : (1u << bits) - 1) : 1u;
        return kind ? 0x00F0E0D0u : 0x00406080u;
    }
    // What the pixel shows; `readable` false for a pixel whose bytes lie past a block's end.
    std::uint32_t Shown(int x, int y, bool readable) const {
        if (bits <= 8)
            return TableColour(readable ? static_cast<int>(Stored(x, y)) : 0);
        if (!readable)
            return 0;
        return bits == 16 ? Quantised(Stored(x, y)) : Stored(x, y);
    }
};

Picture PictureOf(int bits) {
    Picture p{bits, 0, {}};
    const int s = p.Stretch();
    p.width = 7 * s + 5;
    // From column 0: the last pixel of a stretch and the first of the next, one inside a
    // stretch. From column 3 (stretches start three pixels on): the last pixel of a stretch
    // and the first of the next, and the last pixel of a stretch that follows two flat ones,
    // which at 1 and 4 bits lies in the byte where the next stretch starts.
    p.marks = {2 * s - 1, 2 * s,     3 * s + s / 2, 4 * s - 1,
               2 * s + 2, 2 * s + 3, 4 * s + 2,     7 * s + 2};
    return p;
}

gdi_test::Dib DibOf(const Picture &p) {
    std::vector<std::uint32_t> table;
    if (p.bits <= 8)
        for (int i = 0; i < (1 << p.bits); ++i)
            table.push_back(TableColour(i));
    return MakeDib(p.width, kHeight, p.bits, table, [&](int x, int y) { return p.Stored(x, y); });
}

class RepeatedBytes : public ::testing::TestWithParam<int> {};

TEST_P(RepeatedBytes, EveryPixelIsKept) {
    const Picture p = PictureOf(GetParam());
    ExpectScenario([&] {
        const auto dib = DibOf(p);
        const gdi_test::Guarded info(dib.info), bits(dib.bits);
        HBITMAP made = CreateDIBitmap(nullptr, info.as<BITMAPINFOHEADER>(), CBM_INIT, bits.data(),
                                      info.as<BITMAPINFO>(), DIB_RGB_COLORS);
        ASSERT_NE(made, nullptr);
        const auto image = hostwin::testing::ReadBitmap(made);
        ASSERT_TRUE(image.has_value());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < p.width; ++x)
                ASSERT_EQ(image->pixels[static_cast<std::size_t>(y) * p.width + x],
                          p.Shown(x, y, true))
                    << x << "," << y;
        DeleteObject(made);

        // From column 3: inside a byte at 1 and 4 bits.
        const int drawn = p.width - 3;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP target = gdi_test::MakeBitmap32(drawn, kHeight, [](int, int) { return 0u; });
        HGDIOBJ old = SelectObject(dc, target);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, drawn, kHeight, 3, 0, drawn, kHeight, bits.data(),
                                info.as<BITMAPINFO>(), DIB_RGB_COLORS, SRCCOPY),
                  kHeight);
        SelectObject(dc, old);
        const auto shown = hostwin::testing::ReadBitmap(target);
        ASSERT_TRUE(shown.has_value());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < drawn; ++x)
                ASSERT_EQ(shown->pixels[static_cast<std::size_t>(y) * drawn + x],
                          p.Shown(x + 3, y, true))
                    << x << "," << y;
        DeleteObject(target);
        DeleteDC(dc);
    });
}

// The block holds the two bottom rows and whole pixels of the third: the rows above it show
// as zero bytes, however many of them there are.
TEST_P(RepeatedBytes, RowsPastTheBlockShowAsZeroBytes) {
    const Picture p = PictureOf(GetParam());
    ExpectScenario([&] {
        const auto dib = DibOf(p);
        const std::size_t stride = dib.bits.size() / kHeight;
        const std::size_t held = 2 * stride + 96;
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, held);
        auto *rows = static_cast<std::byte *>(GlobalLock(block));
        std::memcpy(rows, dib.bits.data(), held);
        const gdi_test::Guarded info(dib.info);
        HBITMAP made = CreateDIBitmap(nullptr, info.as<BITMAPINFOHEADER>(), CBM_INIT, rows,
                                      info.as<BITMAPINFO>(), DIB_RGB_COLORS);
        ASSERT_NE(made, nullptr);
        const auto image = hostwin::testing::ReadBitmap(made);
        ASSERT_TRUE(image.has_value());
        for (int y = 0; y < kHeight; ++y) {
            const std::size_t stored = static_cast<std::size_t>(kHeight - 1 - y);
            for (int x = 0; x < p.width; ++x) {
                const std::size_t last_byte =
                    stored * stride + (static_cast<std::size_t>(x + 1) * p.bits - 1) / 8;
                ASSERT_EQ(image->pixels[static_cast<std::size_t>(y) * p.width + x],
                          p.Shown(x, y, last_byte < held))
                    << x << "," << y;
            }
        }
        DeleteObject(made);
        GlobalFree(block);
    });
}

// A tall, narrow picture of one colour but for single rows, some next to each other, near the
// ends of runs of 1, 2, 4, 8 ... alike rows: every row is kept, also in a bitmap wider than
// the picture (whose rows do not touch) and in either row order. The rows have no padding and
// differ in their last pixel, so that the last byte of a row counts.
TEST(RepeatedRows, EveryRowIsKept) {
    struct Case {
        int bits;
        int width; // a whole number of 32-bit words a row
        bool top_down;
        int bitmap_width; // the first header's width: the picture's own or more
    };
    const Case cases[] = {{1, 32, false, 32}, {1, 32, true, 32}, {8, 4, true, 4},
                          {24, 4, false, 4},  {8, 4, false, 6},  {24, 4, true, 6}};
    constexpr int kRows = 300;
    const std::set<int> odd_rows = {0, 1, 4, 5, 12, 13, 29, 30, 62, 63, 64, 127, 128, 200, 299};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, top-down " + std::to_string(c.top_down) +
                     ", bitmap " + std::to_string(c.bitmap_width));
        ExpectScenario([&] {
            std::vector<std::uint32_t> table;
            if (c.bits <= 8)
                for (int i = 0; i < (1 << c.bits); ++i)
                    table.push_back(TableColour(i));
            const auto value = [&](int x, int y) {
                const bool odd = odd_rows.count(y) && x == c.width - 1;
                if (c.bits <= 8)
                    return odd ? 0u : 1u;
                return odd ? 0x00F0E0D0u : 0x00406080u;
            };
            const auto dib = MakeDib(c.width, c.top_down ? -kRows : kRows, c.bits, table, value);
            const gdi_test::Guarded info(dib.info), bits(dib.bits);
            BITMAPINFOHEADER header = *info.as<BITMAPINFOHEADER>();
            header.biWidth = c.bitmap_width;
            HBITMAP made = CreateDIBitmap(nullptr, &header, CBM_INIT, bits.data(),
                                          info.as<BITMAPINFO>(), DIB_RGB_COLORS);
            ASSERT_NE(made, nullptr);
            const auto image = hostwin::testing::ReadBitmap(made);
            ASSERT_TRUE(image.has_value());
            ASSERT_EQ(image->width, c.bitmap_width);
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < c.bitmap_width; ++x) {
                    const std::uint32_t want = x >= c.width ? 0u
                                               : c.bits <= 8
                                                   ? TableColour(static_cast<int>(value(x, y)))
                                                   : value(x, y);
                    ASSERT_EQ(image->pixels[static_cast<std::size_t>(y) * c.bitmap_width + x], want)
                        << x << "," << y;
                }
            DeleteObject(made);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Gdi, RepeatedBytes, ::testing::Values(1, 4, 8, 16, 24, 32),
                         [](const auto &info) { return std::to_string(info.param) + "bit"; });

} // namespace
