// The bitmap walks one pixel on each axis per step, bounces off the edges and leaves no trail.
#include "display_fixture.h"

#include <gtest/gtest.h>

using namespace display_test;

namespace {

// Runs the saver full screen in a scenario and checks the bouncing bitmap against positions worked
// out by hand. WalkAndLook writes the picture and settings, queues one look per step and a closing
// message, then enters the saver, during which the queued calls run. The looks leave the scenario
// as text notes, read back as one string per step and compared with the strings Expected builds
// from points. Queueing must come before RunTail, because it returns after the saver has closed.
struct Point {
    int x, y;
};

// Runs the full-screen saver on a screen of `width` x `height` with a `w` x `h` bitmap stepping
// every 100 ms, and after each step compares the whole screen with the bitmap at the expected
// place over black.
std::vector<std::string> WalkAndLook(int width, int height, int w, int h, int steps) {
    auto outcome = scenario::Run([&]() -> long long {
        ht::SetScreenSize(width, height);
        Bmp bmp;
        bmp.width = w, bmp.height = h;
        PlaceFile("c:\\pictures\\walker.bmp", bmp.Build());
        WriteIni("[Velmora Screen Saver]\nSpeed=100\nBitFile=c:\\pictures\\walker.bmp\n");
        for (int k = 1; k <= steps; ++k) {
            // The look comes half a period after step k, when the move is done and the next is not
            // yet due: step 3 falls at 300 ms and is seen at 350. Capture by value is needed
            // because the loop has ended by the time the call runs.
            After(100 * k + 50, [=] {
                std::string frame =
                    std::to_string(BounceState.X) + "," + std::to_string(BounceState.Y);
                bool exact = true;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const int bx = x - BounceState.X, by = y - BounceState.Y;
                        const std::uint32_t want =
                            bx >= 0 && bx < w && by >= 0 && by < h ? PixelColour(bx, by) : 0;
                        // Outside the bitmap the wanted colour is black, so remains of an earlier
                        // position fail here as well as wrong picture pixels.
                        exact = exact && ht::PixelAt(SaverWindow, x, y) == want;
                    }
                // A pixel mismatch lengthens the note, so the caller's single comparison of
                // strings covers both place and picture.
                scenario::Note("step" + std::to_string(k) + "=" + frame +
                               (exact ? "" : " wrong pixels"));
            });
        }
        After(100 * steps + 80, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
        return RunTail("/s");
    });
    // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(outcome.finished);
    std::vector<std::string> seen;
    for (int k = 1; k <= steps; ++k)
        seen.push_back(outcome.Note("step" + std::to_string(k)));
    return seen;
}

std::vector<std::string> Expected(const std::vector<Point> &places) {
    std::vector<std::string> out;
    for (const auto &p : places)
        out.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
    return out;
}

// A 4 x 3 bitmap in a 10 x 8 area, fifteen steps from (1, 1).
TEST(Bounce, WorkedExampleStepByStepPixelForPixel) {
    // X turns at 7, one past 10 - 4, where the bitmap's last column is off the screen; Y turns at
    // 5, which is 8 - 3.
    EXPECT_EQ(WalkAndLook(10, 8, 4, 3, 15), Expected({{2, 2},
                                                      {3, 3},
                                                      {4, 4},
                                                      {5, 5},
                                                      {6, 4},
                                                      {7, 3},
                                                      {6, 2},
                                                      {5, 1},
                                                      {4, 0},
                                                      {3, 1},
                                                      {2, 2},
                                                      {1, 3},
                                                      {0, 4},
                                                      {1, 5},
                                                      {2, 4}}));
}

TEST(Bounce, BitmapAsWideAsTheAreaTurnsEveryStep) {
    EXPECT_EQ(WalkAndLook(10, 8, 10, 2, 6),
              Expected({{0, 2}, {1, 3}, {0, 4}, {1, 5}, {0, 6}, {1, 5}}));
}

TEST(Bounce, BitmapAsTallAsTheAreaSettlesBetweenZeroAndOne) {
    EXPECT_EQ(WalkAndLook(10, 8, 3, 8, 6),
              Expected({{2, 2}, {3, 1}, {4, 0}, {5, 1}, {6, 0}, {7, 1}}));
}

TEST(Bounce, WithoutABitmapNothingMoves) {
    auto outcome = scenario::Run([]() -> long long {
        WriteIni("[Velmora Screen Saver]\nSpeed=100\nBitFile=c:\\nowhere\\missing.bmp\n");
        After(1050, [] {
            // Packs the four values into one number, with Dx raised by one so that -1 would still
            // give a digit: 1000 + 100 + (1 + 1) * 10 + 0 = 1120.
            scenario::Note("state", BounceState.X * 1000 + BounceState.Y * 100 +
                                        (BounceState.Dx + 1) * 10 + BounceState.Dy);
            scenario::Note("black", ht::PixelAt(SaverWindow, 1, 1) == 0);
        });
        After(1100, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
        return RunTail("/s");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("state"), "1120"); // X 1, Y 1, Dx 1, Dy 0
    EXPECT_EQ(outcome.Note("black"), "1");
}

} // namespace
