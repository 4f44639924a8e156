// The message queue: order of what GetMessageA finds, timers, the virtual clock, re-entrant
// sending, filters.
#include "scenario.h"
#include "recorder.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

using hostwin::testing::Now;

// Timer, paint, key and posted messages are set up in nearly the reverse of the order they are
// expected in, so the result can come only from the queue's ranking and not from the order of the
// calls.
TEST(MessageLoop, PostedThenQuitThenInputThenPaintThenTimers) {
    EXPECT_SCENARIO([] {
        recorder::Register("Order");
        HWND hwnd = recorder::Create("Order", "o", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
        MSG msg;
        // The new window's first paint and the activation are not part of this check.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        SetTimer(hwnd, 7, 10, nullptr);
        Sleep(10); // the timer is due
        InvalidateRect(hwnd, nullptr, TRUE);
        // The key is scheduled for the current time, so it is already due when the first
        // GetMessageA runs and has to be held back by rank alone.
        hostwin::testing::ScheduleKey(Now(), 'A', true);
        PostMessageA(hwnd, WM_USER + 1, 0, 0);
        PostMessageA(hwnd, WM_USER + 2, 0, 0);
        // The quit request does not take a place among the posted messages: WM_USER + 3 is posted
        // after it and still has to come out before WM_QUIT.
        PostQuitMessage(5);
        PostMessageA(hwnd, WM_USER + 3, 0, 0);

        std::vector<UINT> got;
        // GetMessageA gives 0 for WM_QUIT and -1 for an error, so "> 0" stops on both. The quit
        // message is still written to msg, which is why its exit code can be read after the loop.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            got.push_back(msg.message);
            DispatchMessageA(&msg);
        }
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
        EXPECT_EQ(msg.wParam, 5u);
        EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
        // The quit request is taken: what was waiting behind it comes next.
        got.clear();
        // The count is bounded because the 10 ms timer keeps repeating and would feed the loop
        // without end. Dispatching matters too: the default WM_PAINT handling validates the
        // window, and while it stayed invalid another WM_PAINT would come before the timer.
        for (int i = 0; i < 3 && GetMessageA(&msg, nullptr, 0, 0) > 0; ++i) {
            got.push_back(msg.message);
            DispatchMessageA(&msg);
        }
        EXPECT_EQ(got, (std::vector<UINT>{WM_KEYDOWN, WM_PAINT, WM_TIMER}));
    });
}

TEST(MessageLoop, IdleWaitMovesTheVirtualClockToTheNextTimer) {
    EXPECT_SCENARIO([] {
        recorder::Register("Idle");
        HWND hwnd = recorder::Create("Idle", "i", WS_POPUP, 0, 0, 5, 5);
        // The scenario's clock starts at 60000 ms, and the other absolute times expected in this
        // file's timer tests are counted from there.
        EXPECT_EQ(Now(), 60000u);
        EXPECT_EQ(GetTickCount(), 60000u);
        EXPECT_EQ(SetTimer(hwnd, 200, 500, nullptr), 200u);
        MSG msg;
        std::vector<std::uint64_t> ticks;
        for (int i = 0; i < 3; ++i) {
            ASSERT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
            EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
            EXPECT_EQ(msg.wParam, 200u);
            // The wait moves the clock exactly to the due time and no further, so the message's
            // time stamp and the current tick count agree.
            EXPECT_EQ(msg.time, GetTickCount());
            ticks.push_back(Now());
        }
        // Three periods of 500 ms from 60000: 60500, 61000 and 61500.
        EXPECT_EQ(ticks, (std::vector<std::uint64_t>{60500, 61000, 61500}));
        // With nothing left to wait for, the idle handler decides.
        KillTimer(hwnd, 200);
        // The timer has to be killed first, since a live one gives the wait a time to move to.
        // With none left the handler runs inside GetMessageA, its quit request ends the call with
        // 0, and the clock stays at 61500.
        hostwin::testing::SetIdleHandler([] { PostQuitMessage(9); });
        EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
        EXPECT_EQ(msg.wParam, 9u);
        EXPECT_EQ(Now(), 61500u);
    });
}

// There is no window, timer, scheduled input or idle handler here, so nothing can end the wait.
// The _exit(0) is reached only if GetMessageA returns, which makes 124 proof that the process
// ended inside the call.
TEST(MessageLoop, WaitingForeverEndsTheProcessWith124) {
    const int status = scenario::RunChecked([] {
        MSG msg;
        GetMessageA(&msg, nullptr, 0, 0);
        _exit(0);
    });
    // WEXITSTATUS means something only for a process that exited by itself; one ended by a signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 124);
}

TEST(MessageLoop, TimersCoalesceAndKillTimerDropsThePendingTick) {
    EXPECT_SCENARIO([] {
        recorder::Register("Coalesce");
        HWND hwnd = recorder::Create("Coalesce", "c", WS_POPUP, 0, 0, 5, 5);
        SetTimer(hwnd, 1, 100, nullptr);
        Sleep(550); // five periods pass while the program is busy
        MSG msg;
        // Giving WM_TIMER as both ends of the range lets through timer messages alone, so no other
        // message can satisfy the check.
        ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
        EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE))
            << "one WM_TIMER for all the periods that passed";
        // The period keeps its phase: the next tick is at 600 ms after setting.
        ASSERT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
        // The timer was set at 60000 and the late tick was taken at 60550. Counting on from the
        // setting gives 60600; counting from when the tick was taken would give 60650.
        EXPECT_EQ(Now(), 60600u);

        // The clock goes to 60700, where the next tick is due. PM_NOREMOVE looks at it without
        // taking it, so KillTimer has a pending tick to drop.
        Sleep(100);
        EXPECT_TRUE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_NOREMOVE));
        EXPECT_TRUE(KillTimer(hwnd, 1));
        EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
        EXPECT_FALSE(KillTimer(hwnd, 1));
    });
}

TEST(MessageLoop, SetTimerWithTheSameIdRestartsItsPeriod) {
    EXPECT_SCENARIO([] {
        recorder::Register("Reset");
        HWND hwnd = recorder::Create("Reset", "r", WS_POPUP, 0, 0, 5, 5);
        SetTimer(hwnd, 3, 100, nullptr);
        Sleep(80);
        SetTimer(hwnd, 3, 100, nullptr); // replaces it: due 100 ms from now
        MSG msg;
        ASSERT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
        // 60000 + 80 + 100 = 60180. Had the first setting survived, its tick would have come at
        // 60100.
        EXPECT_EQ(Now(), 60180u);
    });
}

TEST(MessageLoop, PeekWithWindowFilterTakesThatWindowsTimer) {
    EXPECT_SCENARIO([] {
        recorder::Register("Filter");
        HWND a = recorder::Create("Filter", "a", WS_POPUP, 0, 0, 5, 5);
        HWND b = recorder::Create("Filter", "b", WS_POPUP, 0, 0, 5, 5);
        SetTimer(a, 1, 50, nullptr);
        SetTimer(b, 2, 60, nullptr);
        PostMessageA(a, WM_USER, 0, 0);
        // After 100 ms both timers are due, a's since 50 ms and b's since 60 ms, and a's posted
        // message waits as well.
        Sleep(100);
        MSG msg;
        // The filter on b must pass over a's posted message and a's earlier timer. PM_NOREMOVE
        // leaves the tick in place, so the next call can still take it.
        ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.hwnd, b);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
        EXPECT_EQ(msg.wParam, 2u);
        ASSERT_TRUE(PeekMessageA(&msg, b, WM_TIMER, WM_TIMER, PM_REMOVE));
        EXPECT_FALSE(PeekMessageA(&msg, b, WM_TIMER, WM_TIMER, PM_REMOVE));
        // A range that leaves WM_TIMER out skips it; a's posted message is still first overall.
        EXPECT_FALSE(PeekMessageA(&msg, a, WM_PAINT, WM_PAINT, PM_REMOVE));
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, a);
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    });
}

TEST(MessageLoop, NestedSendMessageRunsItsOwnLoop) {
    EXPECT_SCENARIO([] {
        recorder::Register("Nested");
        HWND hwnd = recorder::Create("Nested", "n", WS_POPUP, 0, 0, 5, 5);
        // The handler shares these counters by reference: depth is the number of WM_USER calls
        // still running, max_depth its highest value.
        int depth = 0, max_depth = 0, inner_ticks = 0;
        // Returning true answers the message with what is in result; returning false leaves it to
        // the default course.
        recorder::React([&](HWND h, UINT msg, WPARAM wp, LPARAM, LRESULT &result) {
            if (msg == WM_USER) {
                ++depth;
                max_depth = std::max(max_depth, depth);
                if (wp == 0) {
                    // Like a password dialog: a loop of its own inside the sent message.
                    EXPECT_EQ(SendMessageA(h, WM_USER, 1, 0), 11);
                    SetTimer(h, 5, 100, nullptr);
                    MSG m;
                    // inner_ticks grows only through DispatchMessageA, which brings each WM_TIMER
                    // back to this handler while the outer WM_USER call is still on the stack.
                    while (inner_ticks < 2 && GetMessageA(&m, nullptr, 0, 0) > 0)
                        DispatchMessageA(&m);
                    KillTimer(h, 5);
                }
                --depth;
                result = wp == 0 ? 10 : 11;
                return true;
            }
            if (msg == WM_TIMER && wp == 5)
                ++inner_ticks;
            return false;
        });
        EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 10);
        EXPECT_EQ(max_depth, 2);
        EXPECT_EQ(inner_ticks, 2);
        // Only the inner loop's waits move the clock: two ticks of 100 ms take it from 60000 to
        // 60200.
        EXPECT_EQ(Now(), 60200u);
    });
}

TEST(MessageLoop, TimerProcIsCalledByDispatch) {
    EXPECT_SCENARIO([] {
        // A lambda converts to a plain TIMERPROC only if it captures nothing, so the results go
        // through statics instead of locals.
        static int calls = 0;
        static UINT_PTR seen_id = 0;
        // Without a window the id passed in is not used; the return value is the only way to learn
        // which id the timer got.
        const UINT_PTR id = SetTimer(nullptr, 0, 30, [](HWND, UINT msg, UINT_PTR i, DWORD) {
            EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
            seen_id = i;
            ++calls;
        });
        ASSERT_NE(id, 0u);
        MSG msg;
        ASSERT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
        EXPECT_EQ(msg.hwnd, nullptr);
        DispatchMessageA(&msg);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen_id, id);
        // An lParam that is no live timer's procedure is not called.
        MSG forged = msg;
        // Message and id stay those of the live timer and only the procedure address changes, so
        // the unchanged call count shows that lParam is checked before it is called.
        forged.lParam = 0x1234;
        DispatchMessageA(&forged);
        EXPECT_EQ(calls, 1);
    });
}

struct KeyCase {
    UINT vk;
    bool alt;
    bool shift;
    UINT down;
    // Compared only when character is not -1; rows without a character leave it 0.
    UINT character_message;
    int character; // -1: none
};

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, MakesTheCharacterMessage) {
    const KeyCase k = GetParam();
    EXPECT_SCENARIO([k] {
        recorder::Register("Keys");
        HWND hwnd = recorder::Create("Keys", "k", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5);
        // Shift goes down before the key and is not released, so it is still held when the key is
        // translated.
        if (k.shift)
            hostwin::testing::ScheduleKey(Now(), VK_SHIFT, true);
        hostwin::testing::ScheduleKey(Now(), k.vk, true, k.alt);
        hostwin::testing::ScheduleKey(Now(), k.vk, false, k.alt);
        // Once the scheduled keys are used up the loop has nothing to wait for, and this handler
        // ends it.
        hostwin::testing::SetIdleHandler([] { PostQuitMessage(0); });
        // Drops what creating the window logged, so that only the scheduled keys are compared.
        recorder::Log().clear();
        recorder::Loop();
        std::vector<UINT> keys;
        int character = -1;
        for (const auto &e : recorder::Log()) {
            // Shift's own key-down is left out, so the shifted row expects the same sequence as
            // the plain one.
            if (e.hwnd != hwnd || e.wparam == VK_SHIFT)
                continue;
            // The range from WM_KEYFIRST to WM_KEYLAST holds the character messages as well as the
            // key-down and key-up ones, so keys keeps their order relative to each other.
            if (e.message >= WM_KEYFIRST && e.message <= WM_KEYLAST)
                keys.push_back(e.message);
            if (e.message == WM_CHAR || e.message == WM_SYSCHAR)
                character = static_cast<int>(e.wparam);
        }
        std::vector<UINT> expected{k.down};
        if (k.character >= 0)
            expected.push_back(k.character_message);
        // Each key-up number directly follows its key-down: WM_KEYDOWN 0x100 and WM_KEYUP 0x101,
        // WM_SYSKEYDOWN 0x104 and WM_SYSKEYUP 0x105. A plain 'A' thus expects WM_KEYDOWN, WM_CHAR,
        // WM_KEYUP.
        expected.push_back(k.down + 1); // the matching key-up
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(character, k.character);
    });
}

// The rows cover Shift choosing the letter's case, control characters from Return and Escape, keys
// that make no character, and Alt moving both messages to the WM_SYS family.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(KeyCase{'A', false, false, WM_KEYDOWN, WM_CHAR, 'a'},
                      KeyCase{'A', false, true, WM_KEYDOWN, WM_CHAR, 'A'},
                      KeyCase{'7', false, false, WM_KEYDOWN, WM_CHAR, '7'},
                      KeyCase{VK_SPACE, false, false, WM_KEYDOWN, WM_CHAR, ' '},
                      KeyCase{VK_RETURN, false, false, WM_KEYDOWN, WM_CHAR, '\r'},
                      KeyCase{VK_ESCAPE, false, false, WM_KEYDOWN, WM_CHAR, 0x1B},
                      KeyCase{VK_F1, false, false, WM_KEYDOWN, 0, -1},
                      KeyCase{VK_LEFT, false, false, WM_KEYDOWN, 0, -1},
                      KeyCase{'X', true, false, WM_SYSKEYDOWN, WM_SYSCHAR, 'x'}));

TEST(Clock, TickCountWrapsAndSleepIsJournaled) {
    EXPECT_SCENARIO([] {
        // 16 ms before the 32-bit count wraps. Sleeping 0x20 ms takes the 64-bit clock to
        // 0x100000010, of which GetTickCount shows the low 32 bits, 0x10.
        hostwin::testing::SetNow(0xFFFFFFF0ull);
        EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
        Sleep(0x20);
        EXPECT_EQ(GetTickCount(), 0x10u);
        EXPECT_EQ(Now(), 0x100000010ull);
        Sleep(0); // only yields
        EXPECT_EQ(Now(), 0x100000010ull);
        // The journal also holds the zero sleep, although it did not move the clock.
        const auto sleeps = hostwin::testing::CallsNamed("Sleep");
        ASSERT_EQ(sleeps.size(), 2u);
        EXPECT_EQ(sleeps[0].args, std::vector<std::uint64_t>{0x20});
        EXPECT_EQ(sleeps[1].args, std::vector<std::uint64_t>{0});
        hostwin::testing::SetNow(5); // the clock never goes back
        EXPECT_EQ(Now(), 0x100000010ull);
    });
}

} // namespace
