// BitBlt, StretchBlt and PatBlt between window and memory contexts: the raster operations,
// clipping at every edge of a window, sources that end early, and copies within one surface.
#include "gdi_support.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using gdi_test::ExpectScenario;
using hostwin::testing::PixelAt;

// Colours are 0x00RRGGBB here. The red bytes AA, 3C and F0 put pattern, source and destination
// bits together in all eight combinations, one per bit position, so two operations with different
// truth tables cannot give the same red byte.
constexpr std::uint32_t kDest = 0x00F0A05A, kSource = 0x003C66CC, kPattern = 0x00AA0F55;
// A complement also sets the top byte, which is no part of the colour: ~kSource is 0xFFC39933, and
// the mask brings it to 0x00C39933.
constexpr std::uint32_t kMask = 0x00FFFFFF;

struct RopCase {
    const char *name;
    DWORD rop;
    std::uint32_t expected;
};

// GoogleTest finds this overload through the argument's type and prints the case's name where a
// failure would otherwise show the bytes of the struct.
void PrintTo(const RopCase &c, std::ostream *os) {
    *os << c.name;
}

class RasterOps : public ::testing::TestWithParam<RopCase> {};

// Each operation runs once between two memory contexts, with the brush as the pattern. Only the
// left column of the 2 x 2 destination is covered, so the right column shows whether the write
// kept to its rectangle.
TEST_P(RasterOps, CombineSourcePatternAndDestination) {
    const RopCase c = GetParam();
    ExpectScenario([c] {
        HBITMAP source_bits = gdi_test::MakeBitmap32(2, 2, [](int, int) { return kSource; });
        HBITMAP dest_bits = gdi_test::MakeBitmap32(2, 2, [](int, int) { return kDest; });
        HDC source = CreateCompatibleDC(nullptr);
        HDC dest = CreateCompatibleDC(nullptr);
        // The objects a context held before are kept, because they must be selected back before
        // the test's own can be deleted.
        HGDIOBJ old_source = SelectObject(source, source_bits);
        HGDIOBJ old_dest = SelectObject(dest, dest_bits);
        HBRUSH brush = CreateSolidBrush(RGB(0xAA, 0x0F, 0x55));
        HGDIOBJ old_brush = SelectObject(dest, brush);
        EXPECT_TRUE(BitBlt(dest, 0, 0, 1, 2, source, 0, 0, c.rop));
        // GetPixel answers with a COLORREF, whose red is the low byte, so the expected value is
        // taken apart and rebuilt: 0x003C66CC becomes RGB(0x3C, 0x66, 0xCC), which is 0x00CC663C.
        EXPECT_EQ(GetPixel(dest, 0, 0),
                  RGB((c.expected >> 16) & 0xFF, (c.expected >> 8) & 0xFF, c.expected & 0xFF));
        EXPECT_EQ(GetPixel(dest, 0, 1), GetPixel(dest, 0, 0));
        EXPECT_EQ(GetPixel(dest, 1, 0), RGB(0xF0, 0xA0, 0x5A)) << "outside the rectangle";
        // A bitmap that is still selected into a context cannot be deleted, so everything is put
        // back first. The two checked DeleteObject calls at the end depend on this.
        SelectObject(dest, old_brush);
        SelectObject(dest, old_dest);
        SelectObject(source, old_source);
        DeleteObject(brush);
        DeleteDC(source);
        DeleteDC(dest);
        EXPECT_TRUE(DeleteObject(source_bits));
        EXPECT_TRUE(DeleteObject(dest_bits));
    });
}

// The expected values are computed from the constants with the formula of each operation. For
// SRCERASE the red byte is 3C & ~F0 = 0C, and the whole result is 0x000C4684.
INSTANTIATE_TEST_SUITE_P(
    Gdi, RasterOps,
    ::testing::Values(RopCase{"SrcCopy", SRCCOPY, kSource},
                      RopCase{"SrcPaint", SRCPAINT, kSource | kDest},
                      RopCase{"SrcAnd", SRCAND, kSource &kDest},
                      RopCase{"SrcInvert", SRCINVERT, kSource ^ kDest},
                      RopCase{"SrcErase", SRCERASE, kSource & ~kDest &kMask},
                      RopCase{"NotSrcCopy", NOTSRCCOPY, ~kSource &kMask},
                      RopCase{"NotSrcErase", NOTSRCERASE, ~(kSource | kDest) & kMask},
                      RopCase{"MergeCopy", MERGECOPY, kPattern &kSource},
                      RopCase{"MergePaint", MERGEPAINT, (~kSource | kDest) & kMask},
                      RopCase{"PatCopy", PATCOPY, kPattern},
                      RopCase{"PatPaint", PATPAINT, (kPattern | ~kSource | kDest) & kMask},
                      RopCase{"PatInvert", PATINVERT, kPattern ^ kDest},
                      RopCase{"DstInvert", DSTINVERT, ~kDest &kMask},
                      RopCase{"Blackness", BLACKNESS, 0}, RopCase{"Whiteness", WHITENESS, kMask}),
    [](const ::testing::TestParamInfo<RopCase> &i) { return std::string(i.param.name); });

// A 10 x 10 child at (10, 10) of a 30 x 30 window; a white 12 x 12 bitmap is copied to the
// child at an offset. Only the part inside the child may change, and all of it must.
struct EdgeCase {
    // The name becomes part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores. The offset is in the child's client coordinates.
    const char *name;
    int x, y;
};

void PrintTo(const EdgeCase &c, std::ostream *os) {
    *os << c.name;
}

class BlitEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BlitEdges, WritesExactlyThePartInsideTheWindow) {
    const EdgeCase c = GetParam();
    ExpectScenario([c] {
        HWND parent = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 30, 30);
        HWND child = gdi_test::MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, parent);
        // The parent has no WS_CLIPCHILDREN, so its painting goes over the child too. It must come
        // first, or the child's blue would be lost.
        gdi_test::Paint(parent, RGB(0x40, 0x40, 0x40));
        gdi_test::Paint(child, RGB(0, 0, 0x80));
        HBITMAP white = gdi_test::MakeBitmap32(12, 12, [](int, int) { return 0xFFFFFFu; });
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, white);
        HDC dc = GetDC(child);
        // The call has to succeed even when clipping leaves nothing to draw, as in WhollyLeft and
        // FarAway.
        EXPECT_TRUE(BitBlt(dc, c.x, c.y, 12, 12, memory, 0, 0, SRCCOPY));
        ReleaseDC(child, dc);
        // The pixels are read through the parent, so a write that spills over an edge of the child
        // is seen as well.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool in_child = x >= 10 && x < 20 && y >= 10 && y < 20;
                // The copy's rectangle in the parent's coordinates is the child's origin, 10, plus
                // the offset, and 12 pixels long. With x = 5 it spans columns 15 to 26, of which
                // the child shows 15 to 19.
                const bool in_blit = x >= 10 + c.x && x < 22 + c.x && y >= 10 + c.y && y < 22 + c.y;
                const std::uint32_t expected = !in_child ? 0x404040u
                                               : in_blit ? 0xFFFFFFu
                                                         : 0x000080u;
                ASSERT_EQ(PixelAt(parent, x, y), expected) << x << "," << y;
            }
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(white);
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::WindowContext), 0);
    });
}

// The bitmap is two pixels larger than the child each way, so at (-1, -1) it covers the child
// completely. WhollyLeft ends exactly where the child begins and WhollyBelow starts just past its
// last row, so an error of one pixel would show.
INSTANTIATE_TEST_SUITE_P(
    Gdi, BlitEdges,
    ::testing::Values(EdgeCase{"Inside", -1, -1}, EdgeCase{"Left", -8, 0}, EdgeCase{"Right", 5, 0},
                      EdgeCase{"Top", 0, -8}, EdgeCase{"Bottom", 0, 5}, EdgeCase{"TopLeft", -7, -7},
                      EdgeCase{"TopRight", 6, -7}, EdgeCase{"BottomLeft", -7, 6},
                      EdgeCase{"BottomRight", 6, 6}, EdgeCase{"WhollyLeft", -12, 0},
                      EdgeCase{"WhollyBelow", 0, 10}, EdgeCase{"FarAway", 100000, -100000}),
    [](const ::testing::TestParamInfo<EdgeCase> &i) { return std::string(i.param.name); });

TEST(BitBlt, SourceEndingEarlyLeavesTheRestOfTheDestination) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 8, 8);
        gdi_test::Paint(window, RGB(0x10, 0x20, 0x30));
        // The sixteen pixels all differ and have no blue, while the window's background has some.
        // A shifted copy or an unwritten pixel therefore cannot pass for the right one.
        HBITMAP small = gdi_test::MakeBitmap32(
            4, 4, [](int x, int y) { return 0x00010100u * (1 + x + 4 * y); });
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, small);
        HDC dc = GetDC(window);
        // From (-2, -2) of the 4 x 4 bitmap: only (2..5, 2..5) of the window has a source.
        EXPECT_TRUE(BitBlt(dc, 0, 0, 8, 8, memory, -2, -2, SRCCOPY));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Window pixel (x, y) reads bitmap pixel (x - 2, y - 2). At (3, 4) that is (1, 2),
                // whose value is 0x00010100 * 10 = 0x000A0A00.
                const bool sourced = x >= 2 && x < 6 && y >= 2 && y < 6;
                ASSERT_EQ(PixelAt(window, x, y),
                          sourced ? 0x00010100u * (1 + (x - 2) + 4 * (y - 2)) : 0x102030u)
                    << x << "," << y;
            }
        ReleaseDC(window, dc);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(small);
    });
}

// Scrolling a window's pixels within itself reads every source pixel before it is overwritten.
TEST(BitBlt, OverlappingCopyWithinOneWindow) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 6, 5);
        HDC dc = GetDC(window);
        // Each pixel records its own position in red and green, so after a copy its colour tells
        // where it came from.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                SetPixel(dc, x, y, RGB(x, y, 7));
        // Target (4, 2) takes its colour from (2, 1), which is itself the target of (0, 0). A
        // plain copy from the top left onwards would overwrite (2, 1) first and carry the wrong
        // colour along.
        EXPECT_TRUE(BitBlt(dc, 2, 1, 4, 4, dc, 0, 0, SRCCOPY));
        for (int y = 1; y < 5; ++y)
            for (int x = 2; x < 6; ++x)
                ASSERT_EQ(GetPixel(dc, x, y), RGB(x - 2, y - 1, 7)) << x << "," << y;
        EXPECT_EQ(GetPixel(dc, 0, 4), RGB(0, 4, 7));
        // Now the source lies below and to the right, so a copy that runs from the bottom right
        // would be the wrong one. Both calls together rule out a fixed direction.
        EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 4, dc, 2, 1, SRCCOPY)); // and back, the other way
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(GetPixel(dc, x, y), RGB(x, y, 7)) << x << "," << y;
        ReleaseDC(window, dc);
    });
}

TEST(StretchBlt, MirrorsWhenTheSignsDiffer) {
    ExpectScenario([] {
        // Green holds the column and blue the row: 0x000200 is column 2 of row 0, and 0x000001 is
        // column 0 of row 1.
        HBITMAP bitmap =
            gdi_test::MakeBitmap32(3, 2, [](int x, int y) { return 0x000100u * x + y; });
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, bitmap);
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 3, 2);
        HDC dc = GetDC(window);
        // With a negative height the start is the last row itself, not the one after it: source
        // row 0 lands on row 1 and source row 1 on row 0.
        EXPECT_TRUE(StretchBlt(dc, 0, 1, 3, -2, memory, 0, 0, 3, 2, SRCCOPY)); // upside down
        EXPECT_EQ(PixelAt(window, 0, 0), 0x000001u);
        EXPECT_EQ(PixelAt(window, 2, 1), 0x000200u);
        // In the same way, a width of -3 from x = 2 fills columns 2, 1 and 0, so column 0 of the
        // window shows source column 2.
        EXPECT_TRUE(StretchBlt(dc, 2, 0, -3, 2, memory, 0, 0, 3, 2, SRCCOPY)); // left to right
        EXPECT_EQ(PixelAt(window, 0, 0), 0x000200u);
        EXPECT_EQ(PixelAt(window, 2, 1), 0x000001u);
        ReleaseDC(window, dc);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
    });
}

TEST(PatBlt, FillsWithTheSelectedBrushAndRefusesSourceOperations) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 4, 4);
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        HGDIOBJ old = SelectObject(dc, brush);
        EXPECT_EQ(old, GetStockObject(WHITE_BRUSH)) << "a new context holds the white brush";
        EXPECT_TRUE(PatBlt(dc, 1, 1, 2, 2, PATCOPY));
        EXPECT_EQ(PixelAt(window, 1, 1), 0x010203u);
        EXPECT_EQ(PixelAt(window, 0, 0), 0x000000u);
        // This operation uses the destination alone, so the black pixel turns white and the
        // selected brush plays no part.
        EXPECT_TRUE(PatBlt(dc, 0, 0, 1, 1, DSTINVERT));
        EXPECT_EQ(PixelAt(window, 0, 0), 0xFFFFFFu);
        // SRCCOPY needs a source and PatBlt has none to offer, so the call must fail.
        EXPECT_FALSE(PatBlt(dc, 0, 0, 4, 4, SRCCOPY));
        EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY)) << "no source context";
        EXPECT_TRUE(BitBlt(dc, 3, 3, 1, 1, nullptr, 0, 0, WHITENESS)) << "no source needed";
        EXPECT_EQ(PixelAt(window, 3, 3), 0xFFFFFFu);
        // The brush has to leave the context before it is deleted, and the last line checks that
        // the deletion succeeds.
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        EXPECT_TRUE(DeleteObject(brush));
    });
}

// A monochrome bitmap keeps black and white only: white stays white, any other colour is black.
TEST(BitBlt, IntoAMonochromeBitmap) {
    ExpectScenario([] {
        // The middle pixel is one step of red away from white. A conversion by brightness or
        // nearest colour would make it white, but it is expected to turn black.
        HBITMAP colour = gdi_test::MakeBitmap32(3, 1, [](int x, int) {
            const std::uint32_t row[3] = {0xFFFFFF, 0xFEFFFF, 0x000000};
            return row[x];
        });
        // Without initial bits the bitmap's contents are undefined, so the copy covers all three
        // pixels before they are read.
        HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
        HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
        HGDIOBJ old_a = SelectObject(a, colour), old_b = SelectObject(b, mono);
        EXPECT_TRUE(BitBlt(b, 0, 0, 3, 1, a, 0, 0, SRCCOPY));
        const auto image = hostwin::testing::ReadBitmap(mono);
        // An empty result ends the body here, before the image is dereferenced below.
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->bits_per_pixel, 1);
        EXPECT_EQ(image->pixels, (std::vector<std::uint32_t>{0xFFFFFF, 0, 0}));
        SelectObject(a, old_a);
        SelectObject(b, old_b);
        DeleteDC(a);
        DeleteDC(b);
        DeleteObject(colour);
        DeleteObject(mono);
    });
}

} // namespace
