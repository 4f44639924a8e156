// The window as a user sees it: black, over the whole screen, and the seven-step cycle of the
// five pictures read from the screen after each tick.
#include "pictures.h"
#include "slideshow_fixture.h"

#include <gtest/gtest.h>

using namespace slideshow_test;

namespace {

// Compares the simulated screen, pixel by pixel, with what the slideshow should show after each
// tick, and separately checks the window's styles, placement and child areas. A step is a bit mask
// with one bit for each area, so the expected cycle is a plain table indexed by the number of
// ticks. Callbacks on the runtime's clock take the readings in the middle between two ticks and
// store them as notes; a scheduled key then ends the slideshow, and the notes are checked after
// the run.
constexpr int M = Bit(kMain), UL = Bit(kUpperLeft), UR = Bit(kUpperRight), LL = Bit(kLowerLeft),
              LR = Bit(kLowerRight);

// What shows between ticks, after each number of ticks: two full cycles and a bit.
constexpr int kCycle[] = {
    M,                 // at the start, before the first tick
    M,                 // 1: the quadrant pictures are hidden (they were already)
    UL,                // 2: the middle one goes, the upper left comes
    UL | LR,           // 3
    UL | LR | LL,      // 4
    UL | LR | LL | UR, // 5
    kAllAreas,         // 6: the middle one over all four
    kAllAreas,         // 7: phase 0 changes nothing
    M,                 // 8
    UL,
    UL | LR,
    UL | LR | LL,
    UL | LR | LL | UR,
    kAllAreas,
    kAllAreas,
    M,
};

// Of the sizes used, 724x508 just holds the outer areas, as 424 + 300 = 724 and 296 + 212 = 508,
// while 640x480 cuts through the right and lower ones.
struct ScreenSize {
    int width, height;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter in
// its output.
void PrintTo(const ScreenSize &s, std::ostream *os) {
    *os << s.width << "x" << s.height;
}

class Cycle : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(Cycle, ShowsTheAreasOfEachStepAndNothingElse) {
    const ScreenSize size = GetParam();
    auto outcome = RunSlideshow(
        [size](std::uint64_t start) {
            for (std::size_t ticks = 0; ticks < std::size(kCycle); ++ticks) {
                ht::ScheduleCall(start + 500 + 1000 * ticks, [ticks, size] {
                    const auto pixels = ht::ScreenPixels();
                    const Screen screen{pixels, size.width, size.height};
                    std::string first;
                    const long long wrong = Mismatches(screen, kCycle[ticks], &first);
                    const std::string k = std::to_string(ticks);
                    scenario::Note("seen" + k + "=" + Describe(VisibleAreas(screen)));
                    scenario::Note("wrong" + k + "=" + std::to_string(wrong) + " from " + first);
                });
            }
            ht::ScheduleKey(start + 500 + 1000 * std::size(kCycle), VK_ESCAPE, true);
        },
        size.width, size.height);
    for (std::size_t ticks = 0; ticks < std::size(kCycle); ++ticks) {
        SCOPED_TRACE(::testing::Message() << "after " << ticks << " ticks");
        const std::string k = std::to_string(ticks);
        EXPECT_EQ(outcome.Note("seen" + k), Describe(kCycle[ticks]));
        EXPECT_EQ(outcome.Note("wrong" + k).substr(0, 2), "0 ") << outcome.Note("wrong" + k);
    }
    ExpectEndedAt(outcome, 500 + 1000 * std::size(kCycle));
}

// The layout is fixed: on a smaller screen the outer parts lie beyond its edges.
INSTANTIATE_TEST_SUITE_P(Screens, Cycle,
                         ::testing::Values(ScreenSize{1024, 768}, ScreenSize{724, 508},
                                           ScreenSize{640, 480}));

TEST(Window, IsABorderlessMaximizedBlackWindowWithoutATaskbarButton) {
    auto outcome = RunSlideshow([](std::uint64_t start) {
        ht::ScheduleCall(start + 100, [] {
            HWND hwnd = FindWindowA("frmScreenSaver", " ");
            scenario::Note("found", hwnd != nullptr && hwnd == frmScreenSaver);
            char title[8] = "";
            GetWindowTextA(hwnd, title, sizeof title);
            scenario::Note(std::string("title=[") + title + "]");
            const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
            const DWORD exstyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
            scenario::Note("popup", (style & WS_POPUP) != 0);
            // Any one of these bits would give the window a frame or a title bar button, so the
            // test is for none of them, not for a missing combination.
            scenario::Note("frame", (style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU |
                                              WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0);
            scenario::Note("toolwindow", (exstyle & WS_EX_TOOLWINDOW) != 0);
            scenario::Note("appwindow", (exstyle & WS_EX_APPWINDOW) != 0);
            scenario::Note("zoomed", IsZoomed(hwnd));
            scenario::Note("visible", IsWindowVisible(hwnd));
            RECT r{};
            GetWindowRect(hwnd, &r);
            scenario::Note("rect=" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                           std::to_string(r.right) + "," + std::to_string(r.bottom));
            WINDOWPLACEMENT place{};
            // GetWindowPlacement needs the structure's size filled in before the call.
            place.length = sizeof place;
            GetWindowPlacement(hwnd, &place);
            const RECT &n = place.rcNormalPosition;
            // The restored rectangle is kept apart from the maximized one and noted as position
            // and size, unlike rect, which holds two corners.
            scenario::Note("normal=" + std::to_string(n.left) + "," + std::to_string(n.top) + "," +
                           std::to_string(n.right - n.left) + "x" +
                           std::to_string(n.bottom - n.top));
            scenario::Note("active", GetActiveWindow() == hwnd && GetForegroundWindow() == hwnd);
            scenario::Note("focus", GetFocus() == hwnd);
            // The five areas are its children, at their places, and only the middle one shows.
            std::string areas;
            // The order is middle, upper left, upper right, lower left, lower right, and the
            // expected text further down depends on it.
            for (HWND area : {imgMain, Image3, Image5, Image2, Image4}) {
                // These are screen coordinates; they equal places inside the parent because it has
                // no border and starts at 0,0.
                GetWindowRect(area, &r);
                areas += std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
                         (GetParent(area) == hwnd ? "" : " not a child") +
                         (IsWindowVisible(area) ? " shown" : "") + ";";
            }
            scenario::Note("areas=" + areas);
            scenario::Note("corner", static_cast<long long>(ht::PixelAt(hwnd, 0, 0)));
            // The last pixel of a 1024x768 screen, which shows that the black reaches the far
            // corner.
            scenario::Note("far", static_cast<long long>(ht::PixelAt(hwnd, 1023, 767)));
        });
        // Comes 100 ms after the readings, since the key ends the slideshow and nothing could be
        // noted later.
        ht::ScheduleKey(start + 200, VK_SPACE, true);
    });
    EXPECT_EQ(outcome.Note("found"), "1");
    EXPECT_EQ(outcome.Note("title"), "[ ]");
    EXPECT_EQ(outcome.Note("popup"), "1");
    EXPECT_EQ(outcome.Note("frame"), "0");
    EXPECT_EQ(outcome.Note("toolwindow"), "1");
    EXPECT_EQ(outcome.Note("appwindow"), "0");
    EXPECT_EQ(outcome.Note("zoomed"), "1");
    EXPECT_EQ(outcome.Note("visible"), "1");
    EXPECT_EQ(outcome.Note("rect"), "0,0,1024,768");
    EXPECT_EQ(outcome.Note("normal"), "113,116,482x386");
    EXPECT_EQ(outcome.Note("active"), "1");
    EXPECT_EQ(outcome.Note("focus"), "1");
    EXPECT_EQ(outcome.Note("areas"), "208,152,409x297 shown;64,32,300x210;424,32,300x210;"
                                     "64,296,300x212;424,296,300x212;");
    EXPECT_EQ(outcome.Note("corner"), "0");
    EXPECT_EQ(outcome.Note("far"), "0");
    ExpectEndedAt(outcome, 200);
}

} // namespace
