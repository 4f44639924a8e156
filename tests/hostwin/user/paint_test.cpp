// Painting into the framebuffers: the default erase with the class brush, clipping, and the
// screen composed in z-order.
#include "scenario.h"
#include "recorder.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

namespace {

using hostwin::testing::PixelAt;

// PeekMessageA returns at once when nothing is left, so this ends where a GetMessageA loop would
// go on waiting.
void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

TEST(Paint, ShownWindowIsErasedWithItsClassBrushThroughTheLoop) {
    EXPECT_SCENARIO([] {
        recorder::Register("White", 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HWND hwnd = recorder::Create("White", "w", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(PixelAt(hwnd, 0, 0), 0x000000u) << "nothing is drawn before WM_PAINT";
        PumpPending();
        EXPECT_EQ(PixelAt(hwnd, 0, 0), 0xFFFFFFu);
        EXPECT_EQ(PixelAt(hwnd, 39, 29), 0xFFFFFFu);
        // The client area is 40 by 30, so column 39 is the last one inside. The value read outside
        // has its top byte set, which no 0xRRGGBB colour has, so it cannot be taken for white.
        EXPECT_EQ(PixelAt(hwnd, 40, 0), 0xFFFFFFFFu) << "outside the client area";
        // WM_PAINT led to BeginPaint, which asked for the erase; both took the default course.
        const auto erase = recorder::Only(WM_ERASEBKGND);
        ASSERT_EQ(erase.size(), 1u);
        EXPECT_EQ(recorder::Only(WM_PAINT).size(), 1u);
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE))
            << "the window is valid again";
        const auto screen = hostwin::testing::ScreenPixels();
        ASSERT_EQ(screen.size(), 640u * 480u);
        // The screen is one array of rows 640 pixels wide, indexed y * 640 + x. Pixel (10, 10) is
        // the window's first, and the one above it still shows the empty screen.
        EXPECT_EQ(screen[10 * 640 + 10], 0xFFFFFFu);
        EXPECT_EQ(screen[9 * 640 + 10], 0x000000u);
    });
}

struct EraseCase {
    int brush; // stock object, or -1 for no brush, or 100 + COLOR_ index
    // What WM_ERASEBKGND answers: 1 when the class has a brush, even one that paints nothing, and
    // 0 when it has none.
    LRESULT expected_result;
    std::uint32_t expected_pixel;
};

class DefaultErase : public ::testing::TestWithParam<EraseCase> {};

TEST_P(DefaultErase, FillsTheClientAreaWithTheClassBrush) {
    const EraseCase c = GetParam();
    EXPECT_SCENARIO([c] {
        HBRUSH brush = nullptr;
        // A class may name a system colour in place of a brush, as the COLOR_ index plus 1 cast to
        // a handle; the 1 keeps index 0 apart from a null brush. For COLOR_WINDOW, which is 5, the
        // row holds 105 and the handle becomes 6.
        if (c.brush >= 100)
            brush = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(c.brush - 100 + 1));
        else if (c.brush >= 0)
            brush = static_cast<HBRUSH>(GetStockObject(c.brush));
        recorder::Register("Erase", 0, brush);
        HWND hwnd = recorder::Create("Erase", "e", WS_POPUP, 0, 0, 8, 8);
        ShowWindow(hwnd, SW_SHOW);
        HDC hdc = GetDC(hwnd);
        const RECT all{0, 0, 8, 8};
        // Gray goes in first so that an erase which paints nothing can be seen: NULL_BRUSH and the
        // missing brush both leave 0x808080 and differ only in the result.
        FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EXPECT_EQ(DefWindowProcA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0),
                  c.expected_result);
        ReleaseDC(hwnd, hdc);
        EXPECT_EQ(PixelAt(hwnd, 3, 5), c.expected_pixel);
        // Reads the journal's last DefWindowProcA entry, so no step that sends messages to the
        // window may come between the direct call and this point.
        const auto calls = hostwin::testing::CallsNamed("DefWindowProcA");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().args[1], static_cast<std::uint64_t>(WM_ERASEBKGND));
        EXPECT_EQ(calls.back().result, static_cast<std::uint64_t>(c.expected_result));
    });
}

// Besides the stock brushes the rows hold the two that leave the gray alone, and a system colour.
INSTANTIATE_TEST_SUITE_P(
    Brushes, DefaultErase,
    ::testing::Values(EraseCase{BLACK_BRUSH, 1, 0x000000}, EraseCase{WHITE_BRUSH, 1, 0xFFFFFF},
                      EraseCase{DKGRAY_BRUSH, 1, 0x404040}, EraseCase{NULL_BRUSH, 1, 0x808080},
                      EraseCase{-1, 0, 0x808080}, EraseCase{100 + COLOR_WINDOW, 1, 0xFFFFFF}));

TEST(Paint, ChildrenDrawIntoTheirTopLevelFramebufferClipped) {
    EXPECT_SCENARIO([] {
        recorder::Register("Canvas");
        HWND parent = recorder::Create("Canvas", "p", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                       100, 100);
        HWND child = recorder::Create("Canvas", "c", WS_CHILD | WS_VISIBLE, 20, 30, 10, 10, parent);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        HDC child_dc = GetDC(child);
        // Reaches far beyond both windows on each side, so whatever limits the fills is the
        // clipping and not the rectangle.
        const RECT huge{-50, -50, 500, 500};
        FillRect(child_dc, &huge, red); // clipped to the child
        ReleaseDC(child, child_dc);
        HDC parent_dc = GetDC(parent);
        FillRect(parent_dc, &huge, blue); // WS_CLIPCHILDREN: the child stays red
        ReleaseDC(parent, parent_dc);
        EXPECT_EQ(PixelAt(child, 0, 0), 0xFF0000u);
        EXPECT_EQ(PixelAt(child, 9, 9), 0xFF0000u);
        // The parent's (20, 30) is the child's (0, 0). The child covers columns 20 to 29 and rows
        // 30 to 39, so (19, 30) lies just left of it and (30, 40) just past its lower right
        // corner; both are blue.
        EXPECT_EQ(PixelAt(parent, 20, 30), 0xFF0000u);
        EXPECT_EQ(PixelAt(parent, 19, 30), 0x0000FFu);
        EXPECT_EQ(PixelAt(parent, 30, 40), 0x0000FFu);
        EXPECT_TRUE(DeleteObject(red));
        EXPECT_TRUE(DeleteObject(blue));
        // The handle died with the first delete, so a second one fails.
        EXPECT_FALSE(DeleteObject(blue));
    });
}

TEST(Paint, ScreenShowsTopmostWindowsAboveNewerOnes) {
    EXPECT_SCENARIO([] {
        recorder::Register("Green", 0, CreateSolidBrush(RGB(0, 255, 0)));
        recorder::Register("Red", 0, CreateSolidBrush(RGB(255, 0, 0)));
        HWND top = recorder::Create("Green", "g", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                                    WS_EX_TOPMOST);
        HWND newer = recorder::Create("Red", "r", WS_POPUP | WS_VISIBLE, 10, 10, 20, 20);
        ASSERT_TRUE(top && newer);
        PumpPending();
        const auto screen = hostwin::testing::ScreenPixels();
        // Green covers 0 to 19 and red 10 to 29 in both directions. At (15, 15) they overlap and
        // the topmost one wins though red is newer; (25, 25) is red alone, and (35, 35) is outside
        // both.
        EXPECT_EQ(screen[15 * 640 + 15], 0x00FF00u);
        EXPECT_EQ(screen[25 * 640 + 25], 0xFF0000u);
        EXPECT_EQ(screen[35 * 640 + 35], 0x000000u);
        ShowWindow(top, SW_HIDE);
        // No message is pumped after the hide, so red's pixels must have been kept while they were
        // covered; the screen is composed again from them.
        EXPECT_EQ(hostwin::testing::ScreenPixels()[15 * 640 + 15], 0xFF0000u);
    });
}

TEST(Paint, FramesAreWrittenWhileTimePasses) {
    EXPECT_SCENARIO([] {
        const std::string dir = scenario::MakeTempDir();
        setenv("HOSTWIN_FRAMES_DIR", dir.c_str(), 1);
        setenv("HOSTWIN_FRAME_MS", "100", 1);
        // Takes the clock past the 100 and 200 ms marks, which would give two more frames if the
        // missing window did not matter.
        Sleep(250); // no window yet: no frame
        recorder::Register("Framed", 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HWND hwnd = recorder::Create("Framed", "f", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48);
        ASSERT_NE(hwnd, nullptr);
        PumpPending();
        Sleep(250);
        int frames = 0;
        // Tries more numbers than the three expected, so that surplus frames would be counted too.
        for (int i = 0; i < 10; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/frame-%04d.png", dir.c_str(), i);
            if (FILE *f = std::fopen(name, "rb")) {
                ++frames;
                std::fclose(f);
            }
        }
        EXPECT_EQ(frames, 3); // at 300, 400 and 500 ms
    });
}

} // namespace
