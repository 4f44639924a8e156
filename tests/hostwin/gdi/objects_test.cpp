// Contexts, bitmaps and brushes as objects: what a memory context starts with, what may be
// selected where, what GetObjectA reports, what may be deleted, and how many are alive.
#include "gdi_support.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

namespace {

using gdi_test::ExpectScenario;
using hostwin::testing::GdiKind;
using hostwin::testing::LiveGdiObjects;

// The struct starts zeroed, so that after a failed call the checks compare zeroes and not stray
// memory.
BITMAP Describe(HBITMAP bitmap) {
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    return bm;
}

// The initial bitmap can be had as a handle by displacing it: SelectObject returns what the
// context held before, here the bitmap it was created with.
TEST(MemoryContext, StartsWithAOneByOneMonochromeBitmap) {
    ExpectScenario([] {
        HDC memory = CreateCompatibleDC(nullptr);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(GetObjectType(memory), static_cast<DWORD>(OBJ_MEMDC));
        HBITMAP own = CreateBitmap(4, 4, 1, 32, nullptr);
        auto first = static_cast<HBITMAP>(SelectObject(memory, own));
        ASSERT_NE(first, nullptr);
        const BITMAP bm = Describe(first);
        EXPECT_EQ(bm.bmWidth, 1);
        EXPECT_EQ(bm.bmHeight, 1);
        EXPECT_EQ(bm.bmBitsPixel, 1);
        EXPECT_EQ(bm.bmPlanes, 1);
        EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), own);
        // Every memory context starts with that same stock bitmap.
        HDC other = CreateCompatibleDC(memory);
        // The new context already holds this bitmap, so selecting it returns the same handle,
        // which shows that both contexts began with one shared object.
        EXPECT_EQ(SelectObject(other, first), first);
        EXPECT_TRUE(DeleteObject(first)) << "a stock object is never deleted";
        // Selecting the handle once more shows that it survived the DeleteObject above. It also
        // frees the other bitmap, which could not be deleted at the end while still selected.
        EXPECT_EQ(SelectObject(memory, first), own);
        EXPECT_TRUE(DeleteDC(other));
        EXPECT_TRUE(DeleteDC(memory));
        EXPECT_TRUE(DeleteObject(own));
    });
}

// Follows one bitmap through its owners: held by the first context, refused by the second, handed
// over, then released by deleting the context that holds it.
TEST(MemoryContext, ABitmapIsSelectedIntoOneContextAtATime) {
    ExpectScenario([] {
        HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
        HGDIOBJ first = SelectObject(a, bitmap);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(SelectObject(a, bitmap), bitmap) << "selecting it again where it is";
        EXPECT_EQ(SelectObject(b, bitmap), nullptr) << "already in another context";
        EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap cannot be deleted";
        // The refused deletion left the bitmap alive. The stock bitmaps in the two contexts are
        // not counted.
        EXPECT_EQ(LiveGdiObjects(GdiKind::Bitmap), 1);
        // Putting the stock bitmap back is what releases this one, so that the second context can
        // take it on the next line.
        EXPECT_EQ(SelectObject(a, first), bitmap);
        EXPECT_NE(SelectObject(b, bitmap), nullptr) << "free again";
        EXPECT_TRUE(DeleteDC(b)) << "deleting the context lets the bitmap go";
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_FALSE(DeleteObject(bitmap)) << "gone";
        // A stale handle is refused by SelectObject too, and the context keeps its stock bitmap.
        EXPECT_EQ(SelectObject(a, bitmap), nullptr);
        EXPECT_EQ(LiveGdiObjects(GdiKind::Bitmap), 0);
        DeleteDC(a);
    });
}

// A window context differs from a memory context in its type, in refusing bitmaps and in how it
// ends: only the ReleaseDC call below removes it.
TEST(MemoryContext, WindowContextsTakeNoBitmapAndAreNotDeleted) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 4, 4);
        HDC dc = GetDC(window);
        EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
        HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
        EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
        EXPECT_FALSE(DeleteDC(dc)) << "a window context goes back with ReleaseDC";
        EXPECT_FALSE(DeleteObject(dc));
        // Still one alive, so neither DeleteDC nor DeleteObject had a hidden effect.
        EXPECT_EQ(LiveGdiObjects(GdiKind::WindowContext), 1);
        EXPECT_EQ(ReleaseDC(window, dc), 1);
        EXPECT_EQ(LiveGdiObjects(GdiKind::WindowContext), 0);
        // The context is gone after the first release, so a second one reports 0.
        EXPECT_EQ(ReleaseDC(window, dc), 0);
        DeleteObject(bitmap);
    });
}

// One size and depth to create, with the row length that GetObjectA must report for it.
struct SizeCase {
    int width, height, bits;
    LONG width_bytes; // rows of device bitmaps are padded to 16 bits
};

// gtest finds this by argument-dependent lookup and prints a failing case as its size, not as raw
// bytes.
void PrintTo(const SizeCase &c, std::ostream *os) {
    *os << c.width << " x " << c.height << " x " << c.bits;
}

class BitmapSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BitmapSizes, GetObjectReportsTheDeviceBitmap) {
    const SizeCase c = GetParam();
    ExpectScenario([c] {
        HBITMAP bitmap = CreateBitmap(c.width, c.height, 1, c.bits, nullptr);
        ASSERT_NE(bitmap, nullptr);
        const BITMAP bm = Describe(bitmap);
        EXPECT_EQ(bm.bmType, 0);
        EXPECT_EQ(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, c.height);
        EXPECT_EQ(bm.bmWidthBytes, c.width_bytes);
        EXPECT_EQ(bm.bmPlanes, 1);
        EXPECT_EQ(bm.bmBitsPixel, c.bits);
        // A bitmap from CreateBitmap does not expose its pixel memory; a pointer here is for DIB
        // sections.
        EXPECT_EQ(bm.bmBits, nullptr);
        // With a null buffer the call only tells how many bytes it would need.
        EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
        // One byte short must fail as a whole. The zeroed struct would show a partial write.
        BITMAP small{};
        EXPECT_EQ(GetObjectA(bitmap, sizeof(BITMAP) - 1, &small), 0) << "too small a buffer";
        EXPECT_EQ(small.bmWidth, 0) << "and nothing written into it";
        DeleteObject(bitmap);
    });
}

// The widths lie on both sides of a 16-bit boundary: at 1 bit, 16 pixels fit in 2 bytes, 17 need 4
// and 33 need 6. Padding to 32 bits, as in a DIB, would give 4 bytes for the 16-pixel row and 8
// for 33. At 32 bits, 17 pixels take 68 bytes with no padding.
INSTANTIATE_TEST_SUITE_P(Gdi, BitmapSizes,
                         ::testing::Values(SizeCase{1, 1, 32, 4}, SizeCase{17, 3, 32, 68},
                                           SizeCase{1, 1, 1, 2}, SizeCase{16, 2, 1, 2},
                                           SizeCase{17, 2, 1, 4}, SizeCase{33, 1, 1, 6}));

// A bitmap made for a memory context takes its depth from the bitmap selected there at that
// moment, not from the window context it was derived from. The order of creating and selecting
// therefore decides which bitmaps are monochrome.
TEST(Bitmaps, CompatibleBitmapsFollowTheContext) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 4, 4);
        HDC dc = GetDC(window);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP colour = CreateCompatibleBitmap(dc, 5, 3);
        HBITMAP mono = CreateCompatibleBitmap(memory, 5, 3); // memory still holds its first bitmap
        EXPECT_EQ(Describe(colour).bmBitsPixel, 32);
        EXPECT_EQ(Describe(mono).bmBitsPixel, 1);
        // Keeps the stock bitmap both to compare the empty-size results with and to put it back at
        // the end.
        HGDIOBJ first = SelectObject(memory, colour);
        HBITMAP colour_too = CreateCompatibleBitmap(memory, 2, 2);
        EXPECT_EQ(Describe(colour_too).bmBitsPixel, 32);
        // An empty size gives the stock 1 x 1 monochrome bitmap.
        EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 5), first);
        // One zero dimension is enough, and the 32 bits asked for do not count.
        EXPECT_EQ(CreateBitmap(3, 0, 1, 32, nullptr), first);
        // A negative size is an error, unlike an empty one.
        EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 5), nullptr);
        EXPECT_EQ(CreateCompatibleBitmap(nullptr, 5, 5), nullptr);
        EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr) << "1 or 32 bits only";
        EXPECT_EQ(CreateBitmap(2, 2, 2, 1, nullptr), nullptr);
        // 2^16 by 2^16 pixels of 4 bytes make 2^34 bytes, which wraps to 0 in 32-bit arithmetic.
        // The call must refuse this and not allocate a tiny buffer.
        EXPECT_EQ(CreateBitmap(1 << 16, 1 << 16, 1, 32, nullptr), nullptr) << "too large";
        // This bitmap was never drawn on and is still selected, so the read must work on a
        // selected bitmap and find it black.
        const auto blank = hostwin::testing::ReadBitmap(colour);
        ASSERT_TRUE(blank.has_value());
        for (auto p : blank->pixels)
            EXPECT_EQ(p, 0u);
        // Lets the colour bitmap go; the deletions below would fail on a selected one.
        SelectObject(memory, first);
        DeleteDC(memory);
        ReleaseDC(window, dc);
        for (HBITMAP b : {colour, mono, colour_too})
            EXPECT_TRUE(DeleteObject(b));
        // The empty-size requests returned the stock bitmap, so they left nothing to delete or
        // count.
        EXPECT_EQ(LiveGdiObjects(GdiKind::Bitmap), 0);
    });
}

TEST(Bitmaps, CreateBitmapReadsDeviceRowsPaddedTo16Bits) {
    ExpectScenario([] {
        // 10 x 2 monochrome: two bytes a row; a set bit is white.
        const unsigned char mono_bits[] = {0xA0, 0x40, 0xFF, 0xC0};
        // The highest bit is the leftmost pixel. In the first row 0xA0 sets pixels 0 and 2, and
        // 0x40 sets pixel 9; in the second 0xFF and 0xC0 set all ten. The low six bits of each
        // second byte are padding.
        HBITMAP mono = CreateBitmap(10, 2, 1, 1, mono_bits);
        const auto m = hostwin::testing::ReadBitmap(mono);
        ASSERT_TRUE(m.has_value());
        const std::vector<std::uint32_t> expected_mono = {
            0xFFFFFF, 0,        0xFFFFFF, 0,        0,        0,        0,
            0,        0,        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
            0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
        EXPECT_EQ(m->pixels, expected_mono);
        const std::uint32_t colour_bits[] = {0xFF123456, 0x00ABCDEF};
        HBITMAP colour = CreateBitmap(2, 1, 1, 32, colour_bits);
        const auto c = hostwin::testing::ReadBitmap(colour);
        ASSERT_TRUE(c.has_value());
        // The top byte of a 32-bit pixel is not part of the colour: 0xFF123456 reads back as
        // 0x123456.
        EXPECT_EQ(c->pixels, (std::vector<std::uint32_t>{0x123456, 0xABCDEF}));
    });
}

// Deleting a selected brush succeeds, unlike deleting a selected bitmap: the handle dies at once
// and the object stays until it is selected out.
TEST(Objects, ABrushDeletedWhileSelectedLivesUntilItsContextLetsGo) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 4, 4);
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(RGB(7, 8, 9));
        HGDIOBJ old = SelectObject(dc, brush);
        EXPECT_EQ(LiveGdiObjects(GdiKind::Brush), 1);
        EXPECT_TRUE(DeleteObject(brush));
        EXPECT_EQ(LiveGdiObjects(GdiKind::Brush), 1) << "still drawn with";
        // PatBlt uses the brush inside the context and takes no handle, so it still draws after
        // the deletion.
        EXPECT_TRUE(PatBlt(dc, 0, 0, 1, 1, PATCOPY));
        // A COLORREF keeps red in its low byte, so RGB(7, 8, 9) is 0x090807, while PixelAt reports
        // 0x00RRGGBB.
        EXPECT_EQ(hostwin::testing::PixelAt(window, 0, 0), 0x070809u);
        EXPECT_EQ(SelectObject(dc, brush), nullptr) << "its handle is no longer valid";
        // The returned value is the dead handle, good only for comparison. This call drops the
        // last hold, and the count falls to 0.
        EXPECT_EQ(SelectObject(dc, old), brush) << "the context gives back what it held";
        EXPECT_EQ(LiveGdiObjects(GdiKind::Brush), 0);
        ReleaseDC(window, dc);
    });
}

// A sequence of a saver's step: every object made is released again.
TEST(Objects, AccountingFollowsEveryCreationAndRelease) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
        // Pixel (x, y) is a grey of level x + y, so its value tells which diagonal of the source
        // it came from.
        const auto dib =
            gdi_test::MakeDib(4, 4, 24, {}, [](int x, int y) { return 0x010101u * (x + y); });
        HDC dc = GetDC(window);
        // At 24 bits there is no colour table, so DIB_PAL_COLORS has no entries to interpret. The
        // bitmap does not depend on the context, which is released right after.
        HBITMAP bitmap = CreateDIBitmap(dc, &dib.Info()->bmiHeader, CBM_INIT, dib.bits.data(),
                                        dib.Info(), DIB_PAL_COLORS);
        ReleaseDC(window, dc);
        for (int step = 0; step < 3; ++step) {
            HDC window_dc = GetDC(window);
            HDC memory = CreateCompatibleDC(window_dc);
            // The count is checked in each round, so a context left over from the round before
            // would show as 2.
            EXPECT_EQ(LiveGdiObjects(GdiKind::WindowContext), 1);
            EXPECT_EQ(LiveGdiObjects(GdiKind::MemoryContext), 1);
            HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(window_dc, step, step, 4, 4, memory, 0, 0, SRCCOPY);
            // Frees the bitmap for the next round's context, since only one may hold it at a time.
            SelectObject(memory, old);
            DeleteDC(memory);
            ReleaseDC(window, window_dc);
        }
        EXPECT_EQ(LiveGdiObjects(GdiKind::WindowContext), 0);
        EXPECT_EQ(LiveGdiObjects(GdiKind::MemoryContext), 0);
        EXPECT_EQ(LiveGdiObjects(GdiKind::Bitmap), 1);
        // The copies start at (0, 0), (1, 1) and (2, 2), so only the last reaches (5, 5), with
        // level 3 + 3 = 6.
        EXPECT_EQ(hostwin::testing::PixelAt(window, 5, 5), 0x060606u); // (3, 3) of the last copy
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_EQ(LiveGdiObjects(GdiKind::Bitmap), 0);
        // Reading through a deleted handle gives no picture, not an empty one.
        EXPECT_EQ(hostwin::testing::ReadBitmap(bitmap), std::nullopt);
    });
}

TEST(DeviceCaps, ATrueColourRasterDisplayOfTheScreensSize) {
    ExpectScenario([] {
        // The size is set before any context exists, and both contexts below must report it.
        hostwin::testing::SetScreenSize(800, 600);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        // The memory context still holds its 1 x 1 monochrome bitmap, yet it must report the
        // screen's size and 32 bits: the capabilities describe the device, not the selected
        // bitmap.
        for (HDC dc : {screen, memory}) {
            EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
            EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
            EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
            EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
            EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
            const int raster = GetDeviceCaps(dc, RASTERCAPS);
            EXPECT_EQ(raster & RC_PALETTE, 0);
            EXPECT_NE(raster & RC_BITBLT, 0);
            EXPECT_NE(raster & RC_STRETCHDIB, 0);
            EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
        }
        // Without a context the answer is 0, not the screen's width.
        EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    });
}

TEST(Rectangles, EqualRectComparesAllFourEdges) {
    const RECT a{1, 2, 3, 4}, b{1, 2, 3, 4}, c{1, 2, 3, 5};
    EXPECT_TRUE(EqualRect(&a, &b));
    EXPECT_FALSE(EqualRect(&a, &c));
    EXPECT_FALSE(EqualRect(&a, nullptr));
    RECT r;
    // SetRect stores the edges as given without sorting them, so right 2 lies left of left 5 and
    // the rectangle counts as empty.
    SetRect(&r, 5, 5, 2, 2);
    EXPECT_TRUE(IsRectEmpty(&r));
    RECT out;
    // With nothing in common the call returns FALSE and sets the result to all zeroes, which the
    // comparison below relies on.
    EXPECT_FALSE(IntersectRect(&out, &a, &r));
    const RECT empty{0, 0, 0, 0};
    EXPECT_TRUE(EqualRect(&out, &empty));
    OffsetRect(&r, -5, -5);
    // The rectangle covers x from 1 to 2 and y from 2 to 3, so x = 3 is already outside, while (2,
    // 3) is its last pixel.
    EXPECT_FALSE(PtInRect(&a, POINT{3, 3})) << "right and bottom lie outside";
    EXPECT_TRUE(PtInRect(&a, POINT{2, 3}));
}

} // namespace
