// What a window's context may touch: its client area within its parents, without the visible
// children of a WS_CLIPCHILDREN window and the siblings above a WS_CLIPSIBLINGS one. Nothing
// outside ever changes, whatever the rectangle.
#include "gdi_support.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <string>

namespace {

using gdi_test::Dib;
using gdi_test::ExpectScenario;
using hostwin::testing::PixelAt;

// Each drawing call covers the whole 40 x 40 parent.
struct Drawer {
    // This is the suffix of the test's name, so it must be unique among the drawers and a valid
    // part of an identifier.
    const char *name;
    // Paints (0, 0) to (40, 40) of the given context white. What the calls return is ignored,
    // since the tests judge only the pixels.
    std::function<void(HDC)> draw;
};

// Built on the first call and kept until the program ends, so the bits and the header passed to
// StretchDIBits stay valid during the call.
const Dib &WhiteDib() {
    static const Dib dib = gdi_test::MakeDib(40, 40, 24, {}, [](int, int) { return 0xFFFFFFu; });
    return dib;
}

// The same white square drawn by five different calls, so that a clipping rule is checked for each
// of them and not just for fills.
std::vector<Drawer> Drawers() {
    return {
        {"FillRect",
         [](HDC dc) {
             const RECT all{0, 0, 40, 40};
             FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         }},
        {"PatBlt", [](HDC dc) { PatBlt(dc, 0, 0, 40, 40, WHITENESS); }},
        {"StretchDIBits",
         [](HDC dc) {
             // Source and target have the same size, so no scaling takes part in the result.
             StretchDIBits(dc, 0, 0, 40, 40, 0, 0, 40, 40, WhiteDib().bits.data(),
                           WhiteDib().Info(), DIB_RGB_COLORS, SRCCOPY);
         }},
        {"BitBlt",
         [](HDC dc) {
             HBITMAP white = gdi_test::MakeBitmap32(40, 40, [](int, int) { return 0xFFFFFFu; });
             HDC memory = CreateCompatibleDC(dc);
             HGDIOBJ old = SelectObject(memory, white);
             BitBlt(dc, 0, 0, 40, 40, memory, 0, 0, SRCCOPY);
             SelectObject(memory, old);
             DeleteDC(memory);
             DeleteObject(white);
         }},
        {"SetPixel",
         [](HDC dc) {
             // Here every pixel is a call of its own, so the clip has to hold for each single
             // point and not only for a rectangle cut once.
             for (int y = 0; y < 40; ++y)
                 for (int x = 0; x < 40; ++x)
                     SetPixel(dc, x, y, RGB(255, 255, 255));
         }},
    };
}

// Prints the drawer's name in failure messages, since a std::function has no readable form.
void PrintTo(const Drawer &d, std::ostream *os) {
    *os << d.name;
}

// Both TEST_P bodies below belong to this fixture, so each runs once with every drawer.
class ClipChildren : public ::testing::TestWithParam<Drawer> {};

TEST_P(ClipChildren, ParentDrawingLeavesItsVisibleChildAlone) {
    const Drawer d = GetParam();
    ExpectScenario([d] {
        HWND parent = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 40, 40);
        HWND child = gdi_test::MakeWindow(WS_CHILD | WS_VISIBLE, 10, 12, 8, 6, parent);
        HWND hidden = gdi_test::MakeWindow(WS_CHILD, 25, 25, 5, 5, parent);
        // The child is painted before the parent draws, so its red must survive a call that covers
        // the whole parent.
        gdi_test::Paint(child, RGB(255, 0, 0));
        HDC dc = GetDC(parent);
        d.draw(dc);
        ReleaseDC(parent, dc);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // The child's 8 x 6 pixels at (10, 12) end before column 18 and row 18. Everything
                // else must be white, including the place of the hidden child.
                const bool in_child = x >= 10 && x < 18 && y >= 12 && y < 18;
                ASSERT_EQ(PixelAt(parent, x, y), in_child ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
            }
        EXPECT_EQ(PixelAt(hidden, 0, 0), 0xFFFFFFu) << "a hidden child is no hole";
    });
}

// The instantiation holds for the whole suite, so the test defined after it gets the same drawers.
INSTANTIATE_TEST_SUITE_P(Gdi, ClipChildren, ::testing::ValuesIn(Drawers()),
                         [](const ::testing::TestParamInfo<Drawer> &i) {
                             return std::string(i.param.name);
                         });

// A black fill sets every pixel it covers to black, whatever was drawn there before and by
// whichever window's context: also where the window's pixels are partly still as they came.
TEST_P(ClipChildren, BlackFillClearsWhatWasDrawnUnderIt) {
    const Drawer d = GetParam();
    ExpectScenario([d] {
        // WS_CLIPCHILDREN is left out on purpose: the parent's black fill has to reach the pixels
        // the child drew.
        HWND parent = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
        // Across the pixels' inner boundaries, and drawn through its own context.
        HWND child = gdi_test::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 40, 40, 40, parent);
        HDC dc = GetDC(child);
        d.draw(dc);
        ReleaseDC(child, dc);
        // This is the child's last pixel, 50 + 39 and 40 + 39. Without this check, a drawer that
        // drew nothing could be mistaken for a fill that cleared.
        ASSERT_EQ(PixelAt(parent, 89, 79), 0xFFFFFFu);
        dc = GetDC(parent);
        const RECT black{70, 10, 280, 60};
        FillRect(dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(parent, dc);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // The fill takes the child's upper right quarter, columns 70 to 89 of rows 40 to
                // 59. The other three quarters stay white, and all the rest is black.
                const bool white = x >= 50 && x < 90 && y >= 40 && y < 80 &&
                                   !(x >= 70 && x < 280 && y >= 10 && y < 60);
                ASSERT_EQ(PixelAt(parent, x, y), white ? 0xFFFFFFu : 0u) << x << "," << y;
            }
    });
}

TEST(Clipping, WithoutClipChildrenTheParentPaintsOverItsChildren) {
    ExpectScenario([] {
        HWND parent = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
        HWND child = gdi_test::MakeWindow(WS_CHILD | WS_VISIBLE, 5, 5, 5, 5, parent);
        // The order matters: the parent paints last, and its green must replace the red. The
        // child's (2, 2) is the parent's (7, 7).
        gdi_test::Paint(child, RGB(255, 0, 0));
        gdi_test::Paint(parent, RGB(0, 255, 0));
        EXPECT_EQ(PixelAt(child, 2, 2), 0x00FF00u);
    });
}

TEST(Clipping, ClipSiblingsKeepsOutOfTheSiblingAbove) {
    ExpectScenario([] {
        HWND parent = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
        // The first child stands above the ones created after it.
        HWND above = gdi_test::MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent);
        HWND below =
            gdi_test::MakeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 5, 5, 10, 10, parent);
        // The upper sibling paints first, so its red in the overlap, (5, 5) to (9, 9), stays only
        // if the later blue is kept out.
        gdi_test::Paint(above, RGB(255, 0, 0));
        gdi_test::Paint(below, RGB(0, 0, 255));
        EXPECT_EQ(PixelAt(parent, 7, 7), 0xFF0000u) << "the overlap stays with the sibling above";
        EXPECT_EQ(PixelAt(parent, 12, 12), 0x0000FFu);
        // This pixel shares its row with the overlap but lies to the right of it, so only the
        // overlap may be cut out, not the whole row.
        EXPECT_EQ(PixelAt(parent, 12, 7), 0x0000FFu);
    });
}

// The strips an animation erases can lie partly or wholly outside the window.
TEST(Clipping, FillsOutsideTheWindowWriteNothingThere) {
    ExpectScenario([] {
        HWND parent = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 30, 30);
        HWND child = gdi_test::MakeWindow(WS_CHILD | WS_VISIBLE, 5, 5, 10, 8, parent);
        gdi_test::Paint(parent, RGB(0x50, 0x50, 0x50));
        gdi_test::Paint(child, RGB(0, 0, 0));
        HDC dc = GetDC(child);
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // The strips are in the coordinates of the 10 x 8 child. The one across the corner touches
        // just pixel (9, 7). The widest has a width that does not fit an int, and adding the
        // child's origin to INT_MAX would overflow, so clipping must cope with both.
        const std::array<RECT, 8> strips{{{10, 3, 11, 6}, // beyond the right edge
                                          {-1, 0, 0, 8},  // beyond the left edge
                                          {0, -3, 10, 0}, // above
                                          {0, 8, 10, 20}, // below
                                          {9, 7, 12, 9},  // across the lower right corner
                                          {5, 5, 3, 3},   // inverted: empty
                                          {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                                          {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}}};
        // A fill that clips to nothing still counts as a success.
        for (const RECT &r : strips)
            EXPECT_TRUE(FillRect(dc, &r, white));
        ReleaseDC(child, dc);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                // The widest rectangle turns the whole child white, so the parent's grey around it
                // is what shows whether any fill got out.
                const bool in_child = x >= 5 && x < 15 && y >= 5 && y < 13;
                ASSERT_EQ(PixelAt(parent, x, y), in_child ? 0xFFFFFFu : 0x505050u) << x << "," << y;
            }
    });
}

TEST(Clipping, TopLevelWindowsDrawOnlyIntoThemselves) {
    ExpectScenario([] {
        HWND lower = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
        // Created later, this window stands above the first on the screen, while among the
        // children above it is the first that is on top.
        HWND upper = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 10, 10);
        gdi_test::Paint(lower, RGB(0, 0, 0x60));
        HDC dc = GetDC(upper);
        const RECT huge{-100, -100, 100, 100};
        FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The window is 10 wide, so column 10 is the first one outside and (9, 9) below is the
        // last pixel inside.
        EXPECT_EQ(GetPixel(dc, 10, 0), CLR_INVALID) << "outside the window";
        EXPECT_EQ(GetPixel(dc, 9, 9), RGB(255, 255, 255));
        ReleaseDC(upper, dc);
        // The huge rectangle reaches from -90 to 109 on the screen and would cover both of these
        // pixels if it were not clipped to the upper window.
        EXPECT_EQ(PixelAt(lower, 5, 5), 0x000060u);
        EXPECT_EQ(PixelAt(lower, 25, 25), 0x000060u);
        const auto screen = hostwin::testing::ScreenPixels();
        // The screen is one array of rows of 640 pixels, so (x, y) is at y * 640 + x. The three
        // points lie in the upper window, in the lower one alone, and in neither.
        EXPECT_EQ(screen[15 * 640 + 15], 0xFFFFFFu);
        EXPECT_EQ(screen[25 * 640 + 25], 0x000060u);
        EXPECT_EQ(screen[50 * 640 + 50], 0x000000u);
    });
}

TEST(Clipping, BeginPaintDrawsOnlyIntoTheInvalidPart) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        // Messages left from creating the window are handled first, so that the rectangle
        // invalidated next is meant to be the only part to paint.
        gdi_test::PumpMessages();
        const RECT part{2, 2, 5, 5};
        InvalidateRect(window, &part, FALSE);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PatBlt(dc, 0, 0, 10, 10, WHITENESS);
        EndPaint(window, &ps);
        // The right and bottom edges of the rectangle are exclusive: (2, 2) and (4, 4) are its
        // first and last pixels, while (5, 5) is already outside.
        EXPECT_EQ(PixelAt(window, 2, 2), 0xFFFFFFu);
        EXPECT_EQ(PixelAt(window, 4, 4), 0xFFFFFFu);
        EXPECT_EQ(PixelAt(window, 5, 5), 0x000000u);
        EXPECT_EQ(PixelAt(window, 1, 1), 0x000000u);
        // EndPaint gives back the context that BeginPaint handed out, so none may be left.
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::WindowContext), 0);
    });
}

} // namespace
