// What closes the full-screen saver and what does not.
#include "saver_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace saver_test;

namespace {

// Runs the saver with /s inside a scenario, feeds it scheduled input and lets a later scheduled
// call note whether its window still exists. RunTail comes back only when the saver has ended, so
// input and probes are all scheduled before it is called. Each run also schedules a final
// WM_CLOSE, which ends the saver when the input did not. The notes are judged outside the
// scenario, once it has finished.
struct Offset {
    int dx, dy;
};

// Moves the cursor to each offset from where it stood when the window was made, one after the
// other, and reports whether the saver closed.
bool ClosesAfterMoves(const std::vector<Offset> &moves) {
    auto outcome = scenario::Run([&]() -> long long {
        POINT start;
        GetCursorPos(&start);
        // Times are absolute. With one move, the move comes at 100 ms, the probe at 700 and the
        // closing message at 800.
        std::uint64_t at = ht::Now() + 100;
        for (const auto &m : moves) {
            ht::ScheduleMouseMove(at, start.x + m.dx, start.y + m.dy);
            at += 100;
        }
        // Runs 600 ms after the last move, leaving the saver time to act on it, and before the
        // WM_CLOSE below, which would make every case look closed.
        ht::ScheduleCall(at + 500, [] { scenario::Note("open", IsWindow(SaverWindow) != 0); });
        ht::ScheduleCall(at + 600, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
        return RunTail("/s");
    });
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    // If the saver has already ended, the probe never ran and the note is empty, so anything but
    // "1" counts as closed.
    return outcome.Note("open") != "1";
}

TEST(Dismissal, MovementOverFourPixelsFromTheReferenceCloses) {
    struct Case {
        std::vector<Offset> moves;
        bool closes;
    };
    // The distance is |dx| + |dy| from the starting point, and it must exceed 4: (2,-3) gives 5
    // and closes, (-2,-2) gives 4 and does not. The path with four moves travels much further than
    // 4 in all, but no single point on it lies more than 4 away.
    const Case cases[] = {
        {{{3, 1}}, false},
        {{{3, 1}, {4, 1}}, true}, // small moves add up against the same reference
        {{{5, 0}}, true},
        {{{-5, 0}}, true},
        {{{2, -3}}, true},
        {{{0, -5}}, true},
        {{{0, 4}}, false},
        {{{-2, -2}}, false},
        {{{2, 2}, {0, 0}, {-4, 0}, {0, 4}}, false},
        {{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}}, true},
        {{{100000, -100000}}, true},
    };
    for (const auto &c : cases) {
        std::string path;
        for (const auto &m : c.moves)
            path += "(" + std::to_string(m.dx) + "," + std::to_string(m.dy) + ")";
        SCOPED_TRACE(path);
        EXPECT_EQ(ClosesAfterMoves(c.moves), c.closes);
    }
}

// A refused close takes the reference again where the cursor is, and later moves count from there.
TEST(Dismissal, RefusedCloseMovesTheReference) {
    auto outcome = scenario::Run([]() -> long long {
        POINT start;
        GetCursorPos(&start);
        After(100, [start] {
            CheckingFlag = 1; // as while a password provider is being asked
            // Puts the cursor 40 away from the old reference, so the small move that follows can
            // only be harmless if the reference has moved too.
            SetCursorPos(start.x + 20, start.y + 20);
            // Sent, not posted, so the refusal is complete and the new reference can be read on
            // the next line.
            scenario::Note("refused", SendMessageA(SaverWindow, WM_CLOSE, 0, 0));
            scenario::Note("reference_dx", ReferenceCursorPos.x - start.x);
            CheckingFlag = 0;
        });
        // From the new reference at +20,+20 this is 3 + 1 = 4, still within the limit; from the
        // old one it would be 23 + 21 = 44.
        ht::ScheduleMouseMove(ht::Now() + 200, start.x + 23, start.y + 21);
        After(800, [] { scenario::Note("open_after_small_move", IsWindow(SaverWindow) != 0); });
        // Now 5 + 0 = 5 from the new reference, one over the limit, so the saver closes.
        ht::ScheduleMouseMove(ht::Now() + 900, start.x + 25, start.y + 20);
        After(1500, [] { scenario::Note("open_after_large_move", IsWindow(SaverWindow) != 0); });
        After(1600, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
        return RunTail("/s");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("refused"), "0");
    EXPECT_EQ(outcome.Note("reference_dx"), "20");
    EXPECT_EQ(outcome.Note("open_after_small_move"), "1");
    // Empty because the saver ended after the move at 900 ms and the probe at 1500 never ran.
    EXPECT_EQ(outcome.Note("open_after_large_move"), "");
}

// One kind of input; send schedules it for the absolute time it is given, and closes says whether
// the saver must be gone afterwards.
struct InputCase {
    const char *name;
    std::function<void(std::uint64_t at)> send;
    bool closes;
};

void PostToSaver(UINT message, WPARAM wParam) {
    PostMessageA(SaverWindow, message, wParam, 0);
}

TEST(Dismissal, DownMessagesCloseAndOtherInputDoesNot) {
    // Each case gets a saver of its own, since a closing input ends the run. Double-clicks and the
    // character are posted as bare messages, without a button or key press beside them that could
    // close the saver by itself.
    const InputCase cases[] = {
        {"key down", [](auto at) { ht::ScheduleKey(at, 'Q', true); }, true},
        {"alt key down", [](auto at) { ht::ScheduleKey(at, 'Q', true, true); }, true},
        {"left down", [](auto at) { ht::ScheduleButton(at, ht::Button::Left, true); }, true},
        {"right down", [](auto at) { ht::ScheduleButton(at, ht::Button::Right, true); }, true},
        {"middle down", [](auto at) { ht::ScheduleButton(at, ht::Button::Middle, true); }, true},
        {"key up", [](auto at) { ht::ScheduleKey(at, 'Q', false); }, false},
        {"alt key up", [](auto at) { ht::ScheduleKey(at, 'Q', false, true); }, false},
        {"left up", [](auto at) { ht::ScheduleButton(at, ht::Button::Left, false); }, false},
        {"right up", [](auto at) { ht::ScheduleButton(at, ht::Button::Right, false); }, false},
        {"left double-click",
         [](auto at) { ht::ScheduleCall(at, [] { PostToSaver(WM_LBUTTONDBLCLK, 0); }); }, false},
        {"right double-click",
         [](auto at) { ht::ScheduleCall(at, [] { PostToSaver(WM_RBUTTONDBLCLK, 0); }); }, false},
        {"middle double-click",
         [](auto at) { ht::ScheduleCall(at, [] { PostToSaver(WM_MBUTTONDBLCLK, 0); }); }, false},
        {"character", [](auto at) { ht::ScheduleCall(at, [] { PostToSaver(WM_CHAR, 'q'); }); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = scenario::Run([&]() -> long long {
            c.send(ht::Now() + 100);
            // The input is due at 100 ms, so a saver that is going to close has done so well
            // before this probe.
            After(1000, [] { scenario::Note("open", IsWindow(SaverWindow) != 0); });
            After(1100, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
            return RunTail("/s");
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("open") != "1", c.closes);
    }
}

} // namespace
