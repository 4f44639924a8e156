// Scaled drawing: StretchDIBits and StretchBlt under each stretch mode, mirrored, from part of
// the source, and clipped to the window.
#include "gdi_support.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <climits>
#include <array>
#include <set>
#include <string>

namespace {

using gdi_test::Dib;
using gdi_test::ExpectScenario;
using gdi_test::MakeDib;
using hostwin::testing::PixelAt;

// Mixed bit patterns, so that AND, OR, average and plain selection of kA and kB give four
// different results and no mode can pass for another.
constexpr std::uint32_t kA = 0x00F0C030, kB = 0x003C0FC3, kC = 0x00FF0000, kD = 0x000000FF;

// One row of four distinct colours, as a 24-bit DIB.
Dib FourColours() {
    // A 24-bit DIB has no colour table, hence the empty list. The callback ignores y because there
    // is one row, and x must stay within 0..3 to index it.
    return MakeDib(4, 1, 24, {}, [](int x, int) {
        const std::uint32_t row[4] = {kA, kB, kC, kD};
        return row[x];
    });
}

// One stretch mode with the result expected when four pixels shrink to two. ModeName also uses the
// mode value as an array index.
struct ModeCase {
    int mode;
    std::uint32_t first, second; // the two destination pixels of the halved row
};

void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << "stretch mode " << c.mode;
}

class Shrinking : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Shrinking, CombinesTheSourcePixelsThatFallTogetherAsTheModeSays) {
    const ModeCase c = GetParam();
    ExpectScenario([c] {
        // Row 0 takes the StretchDIBits result and row 1 the StretchBlt result. Both are two
        // pixels wide, so columns 2 and 3 keep the painted background.
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 4, 2);
        gdi_test::Paint(window, RGB(0x11, 0x11, 0x11));
        HDC dc = GetDC(window);
        // SetStretchBltMode returns the mode it replaces, so on a context nobody has changed this
        // shows the default.
        EXPECT_EQ(SetStretchBltMode(dc, c.mode), BLACKONWHITE) << "the default mode";
        EXPECT_EQ(GetStretchBltMode(dc), c.mode);
        const Dib dib = FourColours();
        // Destination pixel 0 covers source columns 0 and 1, pixel 1 covers columns 2 and 3. The
        // return value counts scan lines, here the single source row.
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 4, 1, dib.bits.data(), dib.Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  1);
        EXPECT_EQ(PixelAt(window, 0, 0), c.first);
        EXPECT_EQ(PixelAt(window, 1, 0), c.second);
        // The first column past the destination rectangle still shows the painted grey, so the
        // call wrote no further than its width.
        EXPECT_EQ(PixelAt(window, 2, 0), 0x111111u);

        // The same through StretchBlt from a memory bitmap, one row lower.
        HBITMAP bitmap = CreateDIBitmap(dc, &dib.Info()->bmiHeader, CBM_INIT, dib.bits.data(),
                                        dib.Info(), DIB_RGB_COLORS);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // The stretch mode is taken from the destination context, which is why setting it on dc is
        // enough and the memory context is left alone.
        EXPECT_TRUE(StretchBlt(dc, 0, 1, 2, 1, memory, 0, 0, 4, 1, SRCCOPY));
        EXPECT_EQ(PixelAt(window, 0, 1), c.first);
        EXPECT_EQ(PixelAt(window, 1, 1), c.second);
        // The bitmap has to leave the context before DeleteObject, because a bitmap that is still
        // selected cannot be deleted.
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
        ReleaseDC(window, dc);
    });
}

// Averages each 8-bit channel on its own, halves rounding up. For kA and kB the red channel is
// (240 + 60 + 1) / 2 = 150. The division binds tighter than the shift, so no fraction bit leaks
// into the channel below.
std::uint32_t Average(std::uint32_t a, std::uint32_t b) {
    auto ch = [&](int shift) {
        return (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2 << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

std::string ModeName(const ::testing::TestParamInfo<ModeCase> &info) {
    // Slot 0 is a filler because the modes are numbered from 1 (BLACKONWHITE) to 4 (HALFTONE). A
    // mode outside that range would read past the array.
    static const char *const names[] = {"", "BlackOnWhite", "WhiteOnBlack", "ColorOnColor",
                                        "Halftone"};
    return names[info.param.mode];
}

// For the first pixel AND gives 0x300000, OR gives 0xFCCFF3 and the average 0x96687A. For the
// second they are 0x000000, 0xFF00FF and 0x800080.
INSTANTIATE_TEST_SUITE_P(
    Gdi, Shrinking,
    ::testing::Values(ModeCase{BLACKONWHITE, kA &kB, kC &kD},
                      ModeCase{WHITEONBLACK, kA | kB, kC | kD},
                      // Deleting: the pixel under each destination pixel's centre stays.
                      ModeCase{COLORONCOLOR, kB, kD},
                      ModeCase{HALFTONE, Average(kA, kB), Average(kC, kD)}),
    ModeName);

TEST(StretchDIBits, GrowingReplicatesEachPixelInEveryMode) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 8, 3);
        HDC dc = GetDC(window);
        const Dib dib = FourColours();
        const std::uint32_t row[4] = {kA, kB, kC, kD};
        // The modes differ in how they combine pixels that fall together. When growing, none do,
        // so one expected picture serves all four.
        for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE}) {
            SetStretchBltMode(dc, mode);
            // Wipes the previous mode's result, which would otherwise satisfy the checks even if
            // this call drew nothing.
            gdi_test::Paint(window, 0);
            StretchDIBits(dc, 0, 0, 8, 3, 0, 0, 4, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                          SRCCOPY);
            // Four columns become eight, so column x shows source column x / 2, and the single
            // source row fills all three lines.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(PixelAt(window, x, y), row[x / 2]) << mode << ": " << x << "," << y;
        }
        ReleaseDC(window, dc);
    });
}

// The slideshow's middle picture: 303 x 228 drawn into 409 x 297. The edges keep the edges and
// no source row or column is lost when growing.
TEST(StretchBlt, GrowingByAnUnevenFactorKeepsEdgesAndEveryLine) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 409, 297);
        // Each pixel carries its own position, the column from bit 12 up and the row below it. The
        // largest value, 302 << 12 | 227 = 0x12E0E3, fits the 24 colour bits.
        HBITMAP bitmap = gdi_test::MakeBitmap32(
            303, 228, [](int x, int y) { return static_cast<std::uint32_t>(x << 12 | y); });
        HDC dc = GetDC(window);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // This mode copies whole pixels. Blending would mix the encoded positions and make them
        // unreadable.
        SetStretchBltMode(dc, COLORONCOLOR);
        EXPECT_TRUE(StretchBlt(dc, 0, 0, 409, 297, memory, 0, 0, 303, 228, SRCCOPY));
        // Sets count distinct source lines. One destination row is enough to see the columns and
        // one destination column to see the rows.
        std::set<std::uint32_t> columns, rows;
        for (int x = 0; x < 409; ++x)
            columns.insert(PixelAt(window, x, 100) >> 12);
        for (int y = 0; y < 297; ++y)
            rows.insert(PixelAt(window, 200, y) & 0xFFF);
        // 409 destination columns showing 303 different source columns means that none was skipped
        // and some are repeated.
        EXPECT_EQ(columns.size(), 303u);
        EXPECT_EQ(rows.size(), 228u);
        EXPECT_EQ(PixelAt(window, 0, 0), 0u);
        EXPECT_EQ(PixelAt(window, 408, 296), static_cast<std::uint32_t>(302 << 12 | 227));
        // Neighbours may repeat a source column but must not step back. The count above would not
        // notice columns drawn out of order.
        for (int x = 1; x < 409; ++x)
            ASSERT_GE(PixelAt(window, x, 0) >> 12, PixelAt(window, x - 1, 0) >> 12) << "in order";
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
        ReleaseDC(window, dc);
    });
}

TEST(StretchDIBits, BottomUpSourceRectangleCountsFromTheLowerLeft) {
    ExpectScenario([] {
        // 4 x 4, bottom-up; the value names its column and its row from the top.
        const Dib dib = MakeDib(4, 4, 32, {}, [](int x, int y) { return 0x010000u * x + y; });
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 2, 2);
        HDC dc = GetDC(window);
        // Columns 1 and 2 of the two lowest rows: rows 2 and 3 from the top.
        StretchDIBits(dc, 0, 0, 2, 2, 1, 0, 2, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        // The value reads as column 1, row 2 from the top. Source y = 0 with height 2 picks the
        // lowest two rows, and they still appear upright.
        EXPECT_EQ(PixelAt(window, 0, 0), 0x010002u);
        EXPECT_EQ(PixelAt(window, 1, 1), 0x020003u);
        // A top-down DIB counts from the upper left.
        Dib top_down = MakeDib(4, -4, 32, {}, [](int x, int y) { return 0x010000u * x + y; });
        StretchDIBits(dc, 0, 0, 2, 2, 1, 0, 2, 2, top_down.bits.data(), top_down.Info(),
                      DIB_RGB_COLORS, SRCCOPY);
        // The same source numbers now pick column 1 of row 0, since a negative height in the
        // header puts the first row at the top.
        EXPECT_EQ(PixelAt(window, 0, 0), 0x010000u);
        EXPECT_EQ(PixelAt(window, 1, 1), 0x020001u);
        ReleaseDC(window, dc);
    });
}

TEST(StretchDIBits, OppositeSignsMirror) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 4, 1);
        HDC dc = GetDC(window);
        const Dib dib = FourColours();
        // A negative width covers the pixels up to and including the origin.
        StretchDIBits(dc, 3, 0, -4, 1, 0, 0, 4, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        // Starting at x = 3 with width -4 covers columns 3, 2, 1 and 0. Source column 0 lands on 3
        // and source column 3 on 0.
        EXPECT_EQ(PixelAt(window, 0, 0), kD);
        EXPECT_EQ(PixelAt(window, 1, 0), kC);
        EXPECT_EQ(PixelAt(window, 2, 0), kB);
        EXPECT_EQ(PixelAt(window, 3, 0), kA);
        // Both negative: no mirror.
        StretchDIBits(dc, 3, 0, -4, 1, 3, 0, -4, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        // The source runs backwards as well, so the two reversals cancel and the row reads in its
        // stored order again.
        EXPECT_EQ(PixelAt(window, 0, 0), kA);
        EXPECT_EQ(PixelAt(window, 3, 0), kD);
        ReleaseDC(window, dc);
    });
}

TEST(StretchDIBits, ClippedToTheWindowWhateverTheRectangle) {
    ExpectScenario([] {
        HWND parent = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
        // The child covers columns and rows 5 to 10 of the parent. Anything drawn outside it would
        // show on the parent's grey.
        HWND window = gdi_test::MakeWindow(WS_CHILD | WS_VISIBLE, 5, 5, 6, 6, parent);
        gdi_test::Paint(parent, RGB(0x22, 0x22, 0x22));
        HDC dc = GetDC(window);
        // Each pixel holds its column and its row from the top; adding 1 keeps pixel (0, 0) from
        // being plain black.
        const Dib dib = MakeDib(10, 10, 32, {}, [](int x, int y) { return 0x010000u * x + y + 1; });
        StretchDIBits(dc, -2, -3, 10, 10, 0, 0, 10, 10, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        // Bottom-up DIB, whole image: the top row of the image lands at y = -3.
        EXPECT_EQ(PixelAt(window, 0, 0), 0x020000u + 3 + 1);
        // The image starts at (-2, -3), so window pixel (5, 5) shows image pixel (7, 8).
        EXPECT_EQ(PixelAt(window, 5, 5), 0x070000u + 8 + 1);
        // Rectangles of any size reach no further than the window, and take no time to do it.
        for (auto [x, y, w, h] : {std::array<int, 4>{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                                  {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                                  {-1000000, 0, 2000000, 3},
                                  {0, 0, INT_MIN, INT_MIN}})
            StretchDIBits(dc, x, y, w, h, 0, 0, 10, 10, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                          SRCCOPY);
        // Checks the parent only around the child, where the grey must have survived. The extreme
        // rectangles have edges whose sums do not fit an int, such as INT_MAX + INT_MAX, so this
        // also exercises the clipping arithmetic.
        for (int py = 0; py < 20; ++py)
            for (int px = 0; px < 20; ++px) {
                if (px < 5 || px >= 11 || py < 5 || py >= 11) {
                    ASSERT_EQ(PixelAt(parent, px, py), 0x222222u) << px << "," << py;
                }
            }
        ReleaseDC(window, dc);
    });
}

// The source runs over columns -1 to 4 while the DIB has 0 to 3. Sizes are equal, so destination
// pixels 1 to 4 get the four colours, and pixels 0 and 5, which have no source, keep the painted
// grey.
TEST(StretchDIBits, SourceBeyondTheDibLeavesTheDestinationAlone) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 6, 1);
        gdi_test::Paint(window, RGB(0x33, 0x33, 0x33));
        HDC dc = GetDC(window);
        const Dib dib = FourColours();
        StretchDIBits(dc, 0, 0, 6, 1, -1, 0, 6, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        EXPECT_EQ(PixelAt(window, 0, 0), 0x333333u);
        EXPECT_EQ(PixelAt(window, 1, 0), kA);
        EXPECT_EQ(PixelAt(window, 4, 0), kD);
        EXPECT_EQ(PixelAt(window, 5, 0), 0x333333u);
        ReleaseDC(window, dc);
    });
}

} // namespace
