// Scripted input reaches the window a user's input would reach.
#include "scenario.h"
#include "recorder.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using hostwin::testing::Now;

// Runs the message loop until the idle handler posts WM_QUIT. Input has to be scheduled before the
// call, and the log cleared, if a test wants only the messages of that input.
void RunUntilIdle() {
    hostwin::testing::SetIdleHandler([] { PostQuitMessage(0); });
    recorder::Loop();
}

// On screen the topmost window covers 0 to 100, `newer` covers 50 to 150, and its child, at 40
// within it, covers 90 to 120. The four moves pick points where these overlap or do not.
TEST(Input, MouseGoesToTheTopmostWindowUnderTheCursorAndItsDeepestChild) {
    EXPECT_SCENARIO([] {
        recorder::Register("Mouse");
        // The topmost window lies below the newer one in creation but above it on screen.
        HWND topmost = recorder::Create("Mouse", "t", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                        nullptr, WS_EX_TOPMOST);
        HWND newer = recorder::Create("Mouse", "n", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
        HWND child = recorder::Create("Mouse", "c", WS_CHILD | WS_VISIBLE, 40, 40, 30, 30, newer);
        // Covers all of `newer` but is not visible, so it must never be hit. A hit test that
        // ignored visibility would send it the second move.
        HWND hidden = recorder::Create("Mouse", "h", WS_CHILD, 0, 0, 100, 100, newer);
        ASSERT_TRUE(topmost && newer && child && hidden);
        const auto t = Now();
        hostwin::testing::ScheduleMouseMove(t + 10, 60, 60);   // overlap: the topmost one
        hostwin::testing::ScheduleMouseMove(t + 20, 125, 125); // newer, outside the child
        hostwin::testing::ScheduleMouseMove(t + 30, 65, 62);   // the topmost again
        hostwin::testing::ScheduleMouseMove(t + 40, 105, 110); // the child of newer
        // Drops the messages that creating the windows caused.
        recorder::Log().clear();
        RunUntilIdle();
        std::vector<std::pair<HWND, LPARAM>> moves;
        std::vector<HWND> cursor_asks;
        for (const auto &e : recorder::Log()) {
            if (e.message == WM_MOUSEMOVE)
                moves.emplace_back(e.hwnd, e.lparam);
            // DefWindowProcA passes a child's WM_SETCURSOR on to its parent with the same wParam,
            // which names the window under the cursor. Comparing the two keeps the direct request
            // and leaves out the forwarded one.
            if (e.message == WM_SETCURSOR && e.hwnd == reinterpret_cast<HWND>(e.wparam)) {
                cursor_asks.push_back(e.hwnd);
                // The low word is the hit-test code, the high word the mouse message that led to
                // the request.
                EXPECT_EQ(LOWORD(e.lparam), HTCLIENT);
                EXPECT_EQ(HIWORD(e.lparam), WM_MOUSEMOVE);
            }
        }
        // Positions arrive in client coordinates: 125 - 50 = 75 for `newer`, and 105 - 50 - 40 =
        // 15 by 110 - 50 - 40 = 20 for its child.
        const std::vector<std::pair<HWND, LPARAM>> expected = {{topmost, MAKELPARAM(60, 60)},
                                                               {newer, MAKELPARAM(75, 75)},
                                                               {topmost, MAKELPARAM(65, 62)},
                                                               {child, MAKELPARAM(15, 20)}};
        EXPECT_EQ(moves, expected);
        EXPECT_EQ(cursor_asks, (std::vector<HWND>{topmost, newer, topmost, child}));
        POINT p;
        // The cursor position stays in screen coordinates, unlike the lParam of the move.
        GetCursorPos(&p);
        EXPECT_EQ(p.x, 105);
        EXPECT_EQ(p.y, 110);
    });
}

// Both windows cover the same area, so the z-order alone decides which one gets a move.
TEST(Input, SetForegroundWindowRaisesAboveOlderWindows) {
    EXPECT_SCENARIO([] {
        recorder::Register("Raise");
        HWND older = recorder::Create("Raise", "o", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        HWND newer = recorder::Create("Raise", "n", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        EXPECT_EQ(GetForegroundWindow(), newer);
        hostwin::testing::ScheduleMouseMove(Now() + 1, 10, 10);
        // Falls between the two moves, so the first one meets the old order and the second the new
        // one.
        hostwin::testing::ScheduleCall(Now() + 2, [older] { SetForegroundWindow(older); });
        hostwin::testing::ScheduleMouseMove(Now() + 3, 11, 11);
        recorder::Log().clear();
        RunUntilIdle();
        const auto moves = recorder::Only(WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_EQ(moves[0].hwnd, newer);
        EXPECT_EQ(moves[1].hwnd, older);
        EXPECT_EQ(GetForegroundWindow(), older);
        EXPECT_EQ(GetActiveWindow(), older);
    });
}

// The first key is sent while the child has the focus. The second comes after the focus was taken
// away altogether, and goes to the foreground window instead.
TEST(Input, KeysGoToTheFocusWindowElseTheForegroundWindow) {
    EXPECT_SCENARIO([] {
        recorder::Register("Focus");
        HWND top = recorder::Create("Focus", "t", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        HWND child = recorder::Create("Focus", "c", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
        // Creating the visible child did not take the focus from its parent.
        EXPECT_EQ(GetFocus(), top);
        // SetFocus returns the window that had the focus before.
        EXPECT_EQ(SetFocus(child), top);
        EXPECT_EQ(GetFocus(), child);
        hostwin::testing::ScheduleKey(Now() + 1, 'Q', true);
        hostwin::testing::ScheduleCall(Now() + 2, [] { SetFocus(nullptr); });
        hostwin::testing::ScheduleKey(Now() + 3, 'W', true);
        recorder::Log().clear();
        RunUntilIdle();
        const auto downs = recorder::Only(WM_KEYDOWN);
        ASSERT_EQ(downs.size(), 2u);
        EXPECT_EQ(downs[0].hwnd, child);
        EXPECT_EQ(downs[0].wparam, static_cast<WPARAM>('Q'));
        EXPECT_EQ(downs[1].hwnd, top);
        // The log was cleared after SetFocus(child), so the loss that `top` had then is not in it.
        const auto kills = recorder::Only(WM_KILLFOCUS);
        ASSERT_FALSE(kills.empty());
        EXPECT_EQ(kills.back().hwnd, child);
    });
}

// A class style and the button messages, in order, that the same series of clicks must give with
// it.
struct ClickCase {
    UINT class_style;
    std::vector<UINT> expected;
};

class DoubleClick : public ::testing::TestWithParam<ClickCase> {};

// The presses come at t+1, t+101, t+201 and t+2000. With CS_DBLCLKS the second pairs with the
// first and becomes a double click. The third starts afresh, since a press that completed a pair
// does not begin another.
TEST_P(DoubleClick, OnlyClassesThatAskForItGetIt) {
    const ClickCase c = GetParam();
    EXPECT_SCENARIO([c] {
        recorder::Register("Clicks", c.class_style);
        HWND hwnd = recorder::Create("Clicks", "c", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
        ASSERT_NE(hwnd, nullptr);
        using hostwin::testing::Button;
        const auto t = Now();
        for (int i = 0; i < 3; ++i) {
            hostwin::testing::ScheduleButton(t + 100 * i + 1, Button::Left, true);
            hostwin::testing::ScheduleButton(t + 100 * i + 2, Button::Left, false);
        }
        // Too late to pair with the third click.
        hostwin::testing::ScheduleButton(t + 2000, Button::Left, true);
        recorder::Log().clear();
        RunUntilIdle();
        std::vector<UINT> buttons;
        // The range spans the down, up and double-click messages of the left, right and middle
        // buttons, so a message for the wrong button would show up as well.
        for (const auto &e : recorder::Log())
            if (e.message >= WM_LBUTTONDOWN && e.message <= WM_MBUTTONDBLCLK)
                buttons.push_back(e.message);
        EXPECT_EQ(buttons, c.expected);
        const auto down = recorder::Only(WM_LBUTTONDOWN);
        ASSERT_FALSE(down.empty());
        // The key state already includes the button that is going down.
        EXPECT_EQ(down[0].wparam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
        // The window starts at the screen's origin, so client and screen coordinates agree: the
        // middle of 640 by 480 is 320, 240.
        EXPECT_EQ(down[0].lparam, MAKELPARAM(320, 240)); // the cursor starts mid-screen
    });
}

// Short names let the expected lists below read as click sequences.
constexpr UINT D = WM_LBUTTONDOWN, U = WM_LBUTTONUP, DD = WM_LBUTTONDBLCLK;
// Without CS_DBLCLKS the quick second press stays a plain WM_LBUTTONDOWN, so the list is four
// presses with three releases between them.
INSTANTIATE_TEST_SUITE_P(Styles, DoubleClick,
                         ::testing::Values(ClickCase{CS_DBLCLKS, {D, U, DD, U, D, U, D}},
                                           ClickCase{0, {D, U, D, U, D, U, D}}));

// Sets the variables before asking for any metric or creating a window.
TEST(Input, EnvironmentScriptsInputAndRunLength) {
    EXPECT_SCENARIO([] {
        setenv("HOSTWIN_SCREEN", "320x200", 1);
        // Entries are separated by semicolons, each a time followed by an action. One key or click
        // entry gives both the press and the release, and the malformed entry at the end gives no
        // message and does not spoil the others.
        setenv("HOSTWIN_INPUT", "100 move 5 6; 200 key escape; 300 click right; bogus entry", 1);
        setenv("HOSTWIN_RUN_MS", "400", 1);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 200);
        recorder::Register("Env");
        HWND hwnd = recorder::Create("Env", "e", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200);
        ASSERT_NE(hwnd, nullptr);
        recorder::Log().clear();
        RunUntilIdle();
        std::vector<std::pair<UINT, WPARAM>> got;
        // For a move only its arrival is compared, so its wParam is replaced by 0. For keys and
        // buttons the low byte is kept.
        for (const auto &e : recorder::Log())
            if (e.message == WM_MOUSEMOVE || e.message == WM_KEYDOWN || e.message == WM_KEYUP ||
                e.message == WM_RBUTTONDOWN || e.message == WM_RBUTTONUP)
                got.emplace_back(e.message, e.message == WM_MOUSEMOVE ? 0 : e.wparam & 0xFF);
        // The button's wParam tells what is held at that moment: MK_RBUTTON on the press, nothing
        // on the release. The space key at the end is in no script entry; it belongs to the end of
        // the run.
        const std::vector<std::pair<UINT, WPARAM>> expected = {
            {WM_MOUSEMOVE, 0},     {WM_KEYDOWN, VK_ESCAPE},
            {WM_KEYUP, VK_ESCAPE}, {WM_RBUTTONDOWN, MK_RBUTTON},
            {WM_RBUTTONUP, 0},     {WM_KEYDOWN, VK_SPACE},
            {WM_KEYUP, VK_SPACE}};
        EXPECT_EQ(got, expected);
        // 400 past 60000, in step with the run length set above.
        EXPECT_EQ(Now(), 60400u);
    });
}

TEST(Input, CursorShapeAndDisplayCountAreJournaled) {
    EXPECT_SCENARIO([] {
        HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
        ASSERT_NE(arrow, nullptr);
        recorder::Register("Shaped", 0, nullptr, arrow);
        HWND hwnd = recorder::Create("Shaped", "s", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
        ASSERT_NE(hwnd, nullptr);
        // The null return shows that no cursor was set before. This call is also the first of the
        // two journal entries checked below.
        EXPECT_EQ(SetCursor(nullptr), nullptr);
        // The move makes the window receive WM_SETCURSOR, and DefWindowProcA answers it by setting
        // the class cursor.
        hostwin::testing::ScheduleMouseMove(Now() + 5, 1, 1);
        RunUntilIdle();
        // DefWindowProcA's WM_SETCURSOR put up the class cursor.
        EXPECT_EQ(hostwin::testing::CurrentCursor(), arrow);
        // ShowCursor returns the count after the change. It starts at 0, so two hides and one show
        // give -1, -2, -1.
        EXPECT_EQ(ShowCursor(FALSE), -1);
        EXPECT_EQ(ShowCursor(FALSE), -2);
        EXPECT_EQ(ShowCursor(TRUE), -1);
        EXPECT_EQ(hostwin::testing::CursorDisplayCount(), -1);
        const auto sets = hostwin::testing::CallsNamed("SetCursor");
        // One entry is the test's own call, the other comes from DefWindowProcA. The second has a
        // result of 0 because the cursor it replaced was null.
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_EQ(sets[0].args, std::vector<std::uint64_t>{0});
        EXPECT_EQ(sets[1].args[0], reinterpret_cast<std::uintptr_t>(arrow));
        EXPECT_EQ(sets[1].result, 0u);
        const auto shows = hostwin::testing::CallsNamed("ShowCursor");
        ASSERT_EQ(shows.size(), 3u);
        // The journal keeps results as unsigned 64-bit values, so a negative count must be cast
        // back before it is compared.
        EXPECT_EQ(static_cast<std::int64_t>(shows[1].result), -2);
    });
}

} // namespace
