// QuorvexSCR2 /s on a display: its seven-step cycle of pictures on the real clock, read from
// the screen, and what ends it.
#include "pictures.h"
#include "x11_fixture.h"

#include <X11/keysym.h>

#include <functional>
#include <thread>

using namespace x11_test;
namespace st = slideshow_test;

namespace {

// The smallest screen that holds the whole layout.
constexpr int kWidth = 724, kHeight = 508;
constexpr int M = st::Bit(st::kMain), UL = st::Bit(st::kUpperLeft), UR = st::Bit(st::kUpperRight),
              LL = st::Bit(st::kLowerLeft), LR = st::Bit(st::kLowerRight);

// What the screen shows now: a set of areas, or kUnclear while a step is half sent.
int ShownNow(Display *d, long long *wrong = nullptr) {
    const Capture capture = CaptureScreen(d);
    const st::Screen screen{capture.pixels, kWidth, kHeight};
    const int visible = st::VisibleAreas(screen);
    if (wrong && visible != st::kUnclear)
        *wrong = st::Mismatches(screen, visible);
    return visible;
}

class Slideshow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Ok());
    }
    std::unique_ptr<Process> StartSlideshow(const std::string &log) {
        MovePointer(server_.X(), 100, 100);
        return Start(server_, home_, QUORVEX_BINARY, {"/s"}, log);
    }
    // The middle picture shows in the new process's window (the window of one that has just
    // ended may still show for a moment).
    bool WaitForMain(const Process &slideshow) {
        return WaitForWindow(server_.X(), "frmScreenSaver", nullptr, slideshow.Pid()) &&
               WaitUntil([&] { return ShownNow(server_.X()) == M; });
    }

    XServer server_{kWidth, kHeight};
    Home home_;
};

struct Seen {
    std::uint64_t at;
    int visible;
    bool exact; // some reading of it matched the pictures pixel for pixel
};

TEST_F(Slideshow, CyclesItsPicturesOnceASecondOnTheRealClock) {
    Display *d = server_.X();
    auto slideshow = StartSlideshow("quorvex");
    std::vector<Seen> seen;
    const std::uint64_t until = NowMs() + 15000;
    // The middle one twice: from the start to the second M -> UL change.
    int main_times = 0;
    while (NowMs() < until && !(main_times == 2 && !seen.empty() && seen.back().visible == UL)) {
        long long wrong = -1;
        const int visible = ShownNow(d, &wrong);
        if (visible == st::kUnclear || (visible == 0 && seen.empty()))
            continue;
        if (seen.empty() || seen.back().visible != visible) {
            seen.push_back({NowMs(), visible, false});
            main_times += visible == M;
        }
        seen.back().exact = seen.back().exact || wrong == 0;
        if (seen.size() == 1) {
            EXPECT_TRUE(CursorInvisible(d)) << "the cursor shows over the slideshow";
        }
    }
    const int expected[] = {M, UL, UL | LR, UL | LR | LL, UL | LR | LL | UR, st::kAllAreas, M, UL};
    ASSERT_EQ(seen.size(), std::size(expected)) << slideshow->Log();
    // From the upper left picture's coming on, a tick a second; the middle picture over all
    // four stays two ticks.
    const std::uint64_t gaps[] = {1000, 1000, 1000, 1000, 2000, 1000};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i);
        EXPECT_EQ(st::Describe(seen[i].visible), st::Describe(expected[i]));
        EXPECT_TRUE(seen[i].exact) << "no reading matched pixel for pixel";
        if (i >= 2) {
            const double gap = static_cast<double>(seen[i].at - seen[i - 1].at);
            EXPECT_NEAR(gap, static_cast<double>(gaps[i - 2]), 300.0);
        }
    }
    EXPECT_TRUE(slideshow->Running());
    PressKey(d, XK_space);
    EXPECT_EQ(slideshow->WaitExit(), 0) << slideshow->Log();
    EXPECT_FALSE(CursorInvisible(d));
}

struct InputCase {
    const char *what;
    std::function<void(Display *)> act;
    bool ends;
};

// The slideshow takes its first pointer position as where the pointer is: later moves are
// measured from the one before.
void FirstThen(Display *d, int x, int y) {
    MovePointer(d, 400, 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    MovePointer(d, x, y);
}

TEST_F(Slideshow, AnyKeyAnyClickOrAMoveOfMoreThanThreePixelsEndIt) {
    const InputCase cases[] = {
        {"the space bar", [](Display *d) { PressKey(d, XK_space); }, true},
        {"shift", [](Display *d) { PressKey(d, XK_Shift_L); }, true},
        {"F1", [](Display *d) { PressKey(d, XK_F1); }, true},
        {"a left click", [](Display *d) { Click(d, 1); }, true},
        {"a middle click", [](Display *d) { Click(d, 2); }, true},
        {"4 right", [](Display *d) { FirstThen(d, 404, 300); }, true},
        {"3 across and 4 up", [](Display *d) { FirstThen(d, 397, 296); }, true},
        {"3 on both axes", [](Display *d) { FirstThen(d, 403, 303); }, false},
        {"only the first move, far away", [](Display *d) { MovePointer(d, 600, 450); }, false},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto slideshow = StartSlideshow("quorvex" + std::to_string(run++));
        ASSERT_TRUE(WaitForMain(*slideshow)) << slideshow->Log();
        c.act(server_.X());
        if (c.ends) {
            EXPECT_EQ(slideshow->WaitExit(), 0) << slideshow->Log();
            continue;
        }
        EXPECT_FALSE(slideshow->WaitExit(1000)) << "it ended";
        PressKey(server_.X(), XK_Escape);
        EXPECT_EQ(slideshow->WaitExit(), 0) << slideshow->Log();
    }
}

} // namespace
