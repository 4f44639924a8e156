// QuorvexSCR2 /s on a Wayland desktop: its seven-step cycle of pictures on the real clock, read
// from the screen, each step exact, and a key ends it.
#include "pictures.h"
#include "sway_fixture.h"

using namespace wayland_test;
namespace st = slideshow_test;

namespace {

// The smallest output that holds the whole layout.
constexpr int kWidth = 724, kHeight = 508;
constexpr int M = st::Bit(st::kMain), UL = st::Bit(st::kUpperLeft), UR = st::Bit(st::kUpperRight),
              LL = st::Bit(st::kLowerLeft), LR = st::Bit(st::kLowerRight);

struct Seen {
    std::uint64_t at;
    int visible;
    bool exact; // some reading of it matched the pictures pixel for pixel
};

TEST(WaylandSlideshow, CyclesItsPicturesOnceASecondOnTheRealClock) {
    Sway sway({{kWidth, kHeight}});
    ASSERT_TRUE(sway.Ok()) << "no private sway";
    Home home;
    auto slideshow = Start(sway, home, QUORVEX_BINARY, {"/s"}, "quorvex");
    std::vector<Seen> seen;
    const std::uint64_t until = NowMs() + 20000;
    // The middle one twice: from the start to the second M -> UL change.
    int main_times = 0;
    while (NowMs() < until && !(main_times == 2 && !seen.empty() && seen.back().visible == UL)) {
        auto capture = sway.Screen();
        if (!capture || capture->area.width != kWidth || capture->area.height != kHeight)
            continue;
        const st::Screen screen{capture->pixels, kWidth, kHeight};
        const int visible = st::VisibleAreas(screen);
        if (visible == st::kUnclear || (visible == 0 && seen.empty()))
            continue;
        if (seen.empty() || seen.back().visible != visible) {
            seen.push_back({NowMs(), visible, false});
            main_times += visible == M;
        }
        seen.back().exact = seen.back().exact || st::Mismatches(screen, visible) == 0;
    }
    const int expected[] = {M, UL, UL | LR, UL | LR | LL, UL | LR | LL | UR, st::kAllAreas, M, UL};
    ASSERT_EQ(seen.size(), std::size(expected)) << slideshow->Log();
    // From the upper left picture's coming on, a tick a second; the middle picture over all
    // four stays two ticks. A reading of the screen takes a while here: the bound is wider.
    const std::uint64_t gaps[] = {1000, 1000, 1000, 1000, 2000, 1000};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i);
        EXPECT_EQ(st::Describe(seen[i].visible), st::Describe(expected[i]));
        EXPECT_TRUE(seen[i].exact) << "no reading matched pixel for pixel";
        if (i >= 2) {
            const double gap = static_cast<double>(seen[i].at - seen[i - 1].at);
            EXPECT_NEAR(gap, static_cast<double>(gaps[i - 2]), 400.0);
        }
    }
    EXPECT_TRUE(slideshow->Running());
    ASSERT_TRUE(sway.PressKeys({"space"}));
    EXPECT_EQ(slideshow->WaitExit(), 0) << slideshow->Log();
}

} // namespace
