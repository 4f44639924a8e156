// Bitmaps from the resources this test program embeds (fixtures.rc, compiled by windres), and
// resource images damaged in every size field.
#include "gdi_support.h"
#include "fixture_ids.h"

#include <hostwin/resources.h>
#include <hostwin/testing.h>

#include "res_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using gdi_test::ExpectScenario;
using hostwin::testing::ReadBitmap;

// The formulas make_fixtures.py draws with.
std::uint32_t TableColour(int i) {
    // Packs 0x00RRGGBB. Entry 10 gives red 290 % 256 = 34, green 245 and blue 70, so 0x22F546. i
    // must stay within 0..255, or the green term goes negative.
    return static_cast<std::uint32_t>((i * 29) % 256) << 16 |
           static_cast<std::uint32_t>(255 - i) << 8 | static_cast<std::uint32_t>((i * 7) % 256);
}
int Index(int x, int y, int bits) {
    // The modulus keeps the index inside a table of 2^bits entries. Pixel (4, 3) at 4 bits is 12 +
    // 15 = 27, which wraps to entry 11.
    return (x * 3 + y * 5) % (1 << bits);
}
std::uint32_t TrueColour(int x, int y) {
    // Same 0x00RRGGBB packing as TableColour. Pixel (2, 1) gives 80, 60 and 18, so 0x503C12.
    return static_cast<std::uint32_t>((x * 40) % 256) << 16 |
           static_cast<std::uint32_t>((y * 60) % 256) << 8 |
           static_cast<std::uint32_t>((x * y * 9) % 256);
}

// One embedded picture and the geometry it must load with. The test works out the expected pixels
// from bits and colours_used, so these must match the resource itself.
struct Fixture {
    const char *name;
    // Either an integer id wrapped by MAKEINTRESOURCEA or a real string. The wrapped form is not a
    // readable pointer and must not be printed or dereferenced.
    LPCSTR resource;
    int width, height, bits;
    int colours_used; // 0: the full table
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Fixture. Without it a failure would print the raw bytes of the struct.
void PrintTo(const Fixture &f, std::ostream *os) {
    *os << f.name;
}

class EmbeddedBitmaps : public ::testing::TestWithParam<Fixture> {};

TEST_P(EmbeddedBitmaps, LoadBitmapGivesEveryPixel) {
    const Fixture f = GetParam();
    ExpectScenario([f] {
        HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), f.resource);
        ASSERT_NE(bitmap, nullptr);
        BITMAP bm{};
        // GetObjectA returns the number of bytes it wrote, so a full BITMAP is the success value.
        ASSERT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, f.width);
        EXPECT_EQ(bm.bmHeight, f.height);
        // The loaded bitmap is 32 bits deep whatever depth the resource has; f.bits describes only
        // the stored form.
        EXPECT_EQ(bm.bmBitsPixel, 32);
        const auto image = ReadBitmap(bitmap);
        ASSERT_TRUE(image.has_value());
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                std::uint32_t expected = TrueColour(x, y);
                // Depths up to 8 bits go through the colour table, and an index at or past a
                // shortened table is expected as black. The 24-bit picture keeps the direct
                // colour.
                if (f.bits <= 8) {
                    const int i = Index(x, y, f.bits);
                    expected = f.colours_used && i >= f.colours_used ? 0 : TableColour(i);
                }
                // The pixels are compared as rows from the top, f.width entries apart, for
                // bottom-up and top-down resources alike. A mismatch leaves the lambda at once, so
                // one wrong picture reports one pixel.
                ASSERT_EQ(image->pixels[y * f.width + x], expected) << x << "," << y;
            }
        // Each load makes a bitmap of its own.
        HBITMAP again = LoadBitmapA(GetModuleHandleA(nullptr), f.resource);
        // The first bitmap is still alive here, so its handle value cannot have been reused and
        // the comparison means something.
        EXPECT_NE(again, bitmap);
        EXPECT_TRUE(DeleteObject(again));
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Bitmap), 0);
    });
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
// "#101" is the text form of integer id 101 and has to find a 7 x 5 picture of 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Gdi, EmbeddedBitmaps,
    ::testing::Values(Fixture{"BottomUp8", MAKEINTRESOURCEA(IDB_BOTTOM_UP_8), 7, 5, 8, 0},
                      Fixture{"TopDown8WithFortyColours", MAKEINTRESOURCEA(IDB_TOP_DOWN_8), 6, 4, 8,
                              40},
                      Fixture{"Core4", MAKEINTRESOURCEA(IDB_CORE_4), 5, 3, 4, 0},
                      Fixture{"Mono1", MAKEINTRESOURCEA(IDB_MONO_1), 19, 3, 1, 0},
                      Fixture{"TrueColourByName", "TRUE_COLOUR", 3, 2, 24, 0},
                      Fixture{"ByNumberText", "#101", 7, 5, 8, 0}),
    [](const ::testing::TestParamInfo<Fixture> &i) { return std::string(i.param.name); });

TEST(LoadBitmap, MissingResourcesGiveNothing) {
    ExpectScenario([] {
        const HINSTANCE module = GetModuleHandleA(nullptr);
        EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(999)), nullptr);
        // Read straight after the failing call, before another call can replace the last error.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
        EXPECT_EQ(LoadBitmapA(module, "NO_SUCH_PICTURE"), nullptr);
        EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(IDB_BOTTOM_UP_8)), nullptr)
            << "the system's own bitmaps are not provided";
        EXPECT_EQ(LoadBitmapA(module, nullptr), nullptr);
        // The log must hold exactly the four calls above, in order. An id made by MAKEINTRESOURCEA
        // is the pointer value itself, so the second argument of the first call reads as 999.
        const auto loads = hostwin::testing::CallsNamed("LoadBitmapA");
        ASSERT_EQ(loads.size(), 4u);
        EXPECT_EQ(loads[0].args[1], 999u);
        EXPECT_EQ(loads[0].result, 0u);
    });
}

TEST(LoadImage, LoadsBitmapsAtTheirSizeOrScaled) {
    ExpectScenario([] {
        const HINSTANCE module = GetModuleHandleA(nullptr);
        // A size of 0 x 0 without LR_DEFAULTSIZE asks for the resource's own size, here 7 x 5.
        auto natural = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(IDB_BOTTOM_UP_8),
                                                       IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
        auto section = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(IDB_BOTTOM_UP_8),
                                                       IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        auto doubled = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(IDB_BOTTOM_UP_8),
                                                       IMAGE_BITMAP, 14, 10, LR_DEFAULTCOLOR));
        const auto a = ReadBitmap(natural), b = ReadBitmap(section), c = ReadBitmap(doubled);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(a->pixels, b->pixels);
        ASSERT_EQ(c->width, 14);
        ASSERT_EQ(c->height, 10);
        // Exact doubling repeats each source pixel in a 2 x 2 block. Pixel (5, 3) at index 47 must
        // equal source pixel (2, 1) at index 9.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 14; ++x)
                ASSERT_EQ(c->pixels[y * 14 + x], a->pixels[(y / 2) * 7 + x / 2]) << x << "," << y;
        // The id exists, but as a bitmap, so asking for an icon under it finds nothing.
        EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(IDB_BOTTOM_UP_8), IMAGE_ICON, 0, 0, 0),
                  nullptr);
        EXPECT_EQ(LoadImageA(module, "picture.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
        for (HBITMAP h : {natural, section, doubled})
            DeleteObject(h);
    });
}

// Replaces the program's resources with one RT_BITMAP resource holding `data`.
void UseBitmapResource(const resbuild::Bytes &data) {
    // The entry is type 2 (RT_BITMAP), id 1, language 0x0409 (US English). The id has to match the
    // MAKEINTRESOURCEA(1) that DamagedBitmaps loads.
    const auto image = resbuild::Build({{std::uint16_t{2}, std::uint16_t{1}, 0x0409, data}});
    hostwin_register_module_resources(image.data(), image.size());
}

// Builds a BITMAPINFOHEADER, a colour table and pixel bytes. The table length and the pixel byte
// count are given apart from the header fields, so the header can announce more than the data
// holds. row_bytes is the total for all rows, not for one.
resbuild::Bytes PackedDib(int width, int height, int bits, std::uint32_t colours_used,
                          std::size_t table_entries, std::size_t row_bytes) {
    resbuild::Bytes out;
    resbuild::Put32(out, 40);
    resbuild::Put32(out, static_cast<std::uint32_t>(width));
    resbuild::Put32(out, static_cast<std::uint32_t>(height));
    resbuild::Put16(out, 1);
    resbuild::Put16(out, static_cast<std::uint32_t>(bits));
    // Compression 0 is BI_RGB, for which the image size that follows may be 0. The two zeros after
    // that are the resolution.
    resbuild::Put32(out, 0);
    resbuild::Put32(out, 0);
    resbuild::Put32(out, 0);
    resbuild::Put32(out, 0);
    resbuild::Put32(out, colours_used);
    resbuild::Put32(out, 0);
    for (std::size_t i = 0; i < table_entries; ++i)
        resbuild::Put32(out, 0x00808080);
    out.resize(out.size() + row_bytes, std::byte{0x11});
    return out;
}

// Takes its own copy and cuts it. A size beyond the end would pad with zero bytes instead, so
// callers pass at most the current length.
resbuild::Bytes Prefix(resbuild::Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

struct Damage {
    const char *name;
    resbuild::Bytes data;
    bool loads;
};

void PrintTo(const Damage &d, std::ostream *os) {
    *os << d.name;
}

class DamagedBitmaps : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBitmaps, LoadOnlyWhenEverythingTheHeaderAnnouncesIsThere) {
    const Damage d = GetParam();
    ExpectScenario([d] {
        // Has to come before the load, which looks up id 1 in the resources registered at that
        // moment.
        UseBitmapResource(d.data);
        HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
        EXPECT_EQ(bitmap != nullptr, d.loads);
        if (!d.loads) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
        }
    });
}

// A 4 x 2 picture of 8 bits needs 40 header bytes, 256 * 4 table bytes and 2 rows of 4, so 1072 in
// all; one byte less must fail. With 2 colours announced 40 + 8 + 8 = 56 bytes are enough. The
// huge cases have products that do not fit in 32 bits: 0xFFFFFFFF entries of 4 bytes would wrap to
// 0xFFFFFFFC.
INSTANTIATE_TEST_SUITE_P(
    Gdi, DamagedBitmaps,
    ::testing::Values(Damage{"Whole", PackedDib(4, 2, 8, 0, 256, 8), true},
                      Damage{"OneRowByteShort", PackedDib(4, 2, 8, 0, 256, 7), false},
                      Damage{"TableCutShort", PackedDib(4, 2, 8, 0, 200, 0), false},
                      Damage{"ShortTableAnnounced", PackedDib(4, 2, 8, 2, 2, 8), true},
                      Damage{"HugeTableAnnounced", PackedDib(4, 2, 24, 0xFFFFFFFF, 0, 24), false},
                      Damage{"HugeRows", PackedDib(0x7FFFFFFF, 0x7FFFFFFF, 24, 0, 0, 64), false},
                      Damage{"HeaderOnly", Prefix(PackedDib(4, 2, 8, 0, 0, 0), 40), false},
                      Damage{"HeaderCut", Prefix(PackedDib(4, 2, 8, 0, 0, 0), 20), false},
                      Damage{"Empty", resbuild::Bytes{}, false}),
    [](const ::testing::TestParamInfo<Damage> &i) { return std::string(i.param.name); });

} // namespace
