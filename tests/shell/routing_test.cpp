// Which messages the shell consumes, and what reaches the default course, in each state.
#include "saver_fixture.h"

#include <gtest/gtest.h>

using namespace saver_test;

namespace {

HWND MakePanel() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Panel";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "Panel", "Panel", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Runs the saver in one form, sends one message from inside its loop and reports the answer and
// whether the default window procedure saw it.
struct Sent {
    // False when the run did not come back by itself; the other two fields then prove nothing, so
    // callers assert this one first.
    bool finished;
    long long answer;
    bool reached_default;
};

Sent SendInForm(bool preview, UINT message, WPARAM wParam) {
    auto outcome = scenario::Run([&]() -> long long {
        HWND panel = preview ? MakePanel() : nullptr;
        After(100, [&] {
            ht::ClearCalls();
            scenario::Note("answer", SendMessageA(SaverWindow, message, wParam, 0));
            scenario::Note("default", DefaultSaw(message, wParam));
            PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
        });
        return RunTail(preview ? "/p " + Handle(panel) : "/s");
    });
    return {outcome.finished, std::stoll("0" + outcome.Note("answer")),
            outcome.Note("default") == "1"};
}

TEST(Routing, OnlyTheExactSystemCommandsAreSwallowedFullScreen) {
    struct Case {
        WPARAM command;
        bool swallowed_full_screen;
    };
    const Case cases[] = {
        {SC_SCREENSAVE, true},      {SC_NEXTWINDOW, true},        {SC_PREVWINDOW, true},
        {SC_SCREENSAVE + 1, false}, {SC_SCREENSAVE | 0xF, false}, {SC_NEXTWINDOW + 2, false},
        {SC_PREVWINDOW + 8, false}, {SC_KEYMENU, false},
    };
    for (const auto &c : cases) {
        for (bool preview : {false, true}) {
            SCOPED_TRACE("command " + std::to_string(c.command) + (preview ? " preview" : ""));
            Sent sent = SendInForm(preview, WM_SYSCOMMAND, c.command);
            ASSERT_TRUE(sent.finished);
            bool swallowed = c.swallowed_full_screen && !preview;
            EXPECT_EQ(sent.reached_default, !swallowed);
            if (swallowed) {
                EXPECT_EQ(sent.answer, 0);
            }
        }
    }
}

TEST(Routing, AnswersOfTheRunningSaver) {
    struct Case {
        const char *name;
        UINT message;
        WPARAM wParam;
        long long answer;
        bool reached_default;
    };
    const Case cases[] = {
        {"WM_SETTEXT", WM_SETTEXT, 0, 0, false},
        {"WM_SETCURSOR", WM_SETCURSOR, 0, 1, false},
        {"password check without provider", WM_CHECKPASSWORD, 0, 1, false},
        {"WM_ERASEBKGND", WM_ERASEBKGND, 0, 0, false},
        {"WM_HELP", WM_HELP, 0, 0, true},
        {"WM_CONTEXTMENU", WM_CONTEXTMENU, 0, 0, true},
        {"WM_KEYUP", WM_KEYUP, 'A', 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Sent sent = SendInForm(false, c.message, c.wParam);
        ASSERT_TRUE(sent.finished);
        EXPECT_EQ(sent.answer, c.answer);
        EXPECT_EQ(sent.reached_default, c.reached_default);
    }
}

TEST(Routing, TimerTicksYieldWhileRunningAndAreDroppedOnceClosing) {
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "running");
        auto outcome = scenario::Run([closing]() -> long long {
            After(100, [closing] {
                ClosingFlag = closing;
                ht::ClearCalls();
                scenario::Note("answer", SendMessageA(SaverWindow, WM_TIMER, 200, 0));
                auto sleeps = ht::CallsNamed("Sleep");
                scenario::Note("yields", static_cast<long long>(sleeps.size()));
                scenario::Note("yield_arg", sleeps.empty() ? -1 : (long long)sleeps[0].args[0]);
                scenario::Note("default", DefaultSaw(WM_TIMER, 200));
                PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
            });
            return RunTail("/s");
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.Note("answer"), "0");
        EXPECT_EQ(outcome.Note("yields"), closing ? "0" : "1");
        EXPECT_EQ(outcome.Note("default"), closing ? "0" : "1");
        if (!closing) {
            EXPECT_EQ(outcome.Note("yield_arg"), "0");
        }
    }
}

// Once closing, input and painting take the default course and request nothing.
TEST(Routing, ClosingSaverPostsNoCloseRequestAndDoesNotHideTheCursor) {
    auto outcome = scenario::Run([]() -> long long {
        After(100, [] {
            ClosingFlag = 1;
            ht::ClearCalls();
            for (UINT m : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                           WM_MBUTTONDOWN, WM_PAINT}) {
                SendMessageA(SaverWindow, m, 0, 0);
                scenario::Note("default_" + std::to_string(m), DefaultSaw(m, 0));
            }
            SetCursorPos(0, 0);
            SendMessageA(SaverWindow, WM_MOUSEMOVE, 0, 0);
            scenario::Note("posted", ClosePosted(SaverWindow));
            scenario::Note("cursor_calls", CountCalls("SetCursor"));
            // The default course of WM_CLOSE now destroys the window.
            SendMessageA(SaverWindow, WM_CLOSE, 0, 0);
            scenario::Note("gone", !IsWindow(SaverWindow));
        });
        return RunTail("/s");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    for (UINT m :
         {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_PAINT})
        EXPECT_EQ(outcome.Note("default_" + std::to_string(m)), "1") << m;
    EXPECT_EQ(outcome.Note("posted"), "0");
    EXPECT_EQ(outcome.Note("cursor_calls"), "0");
    EXPECT_EQ(outcome.Note("gone"), "1");
}

// While the provider is asked, input takes the default course and a close request is refused.
TEST(Routing, CheckingSaverRefusesCloseAndIgnoresInput) {
    auto outcome = scenario::Run([]() -> long long {
        After(100, [] {
            CheckingFlag = 1;
            ht::ClearCalls();
            SendMessageA(SaverWindow, WM_KEYDOWN, 'A', 0);
            SendMessageA(SaverWindow, WM_LBUTTONDOWN, 0, 0);
            SetCursorPos(0, 0);
            SendMessageA(SaverWindow, WM_MOUSEMOVE, 0, 0);
            scenario::Note("posted", ClosePosted(SaverWindow));
            scenario::Note("close", SendMessageA(SaverWindow, WM_CLOSE, 0, 0));
            scenario::Note("open", IsWindow(SaverWindow) != 0);
            scenario::Note("check", SendMessageA(SaverWindow, WM_CHECKPASSWORD, 0, 0));
            CheckingFlag = 0;
            PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
        });
        return RunTail("/s");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("posted"), "0");
    EXPECT_EQ(outcome.Note("close"), "0");
    EXPECT_EQ(outcome.Note("open"), "1");
    EXPECT_EQ(outcome.Note("check"), "1");
}

TEST(Routing, CursorIsHiddenOnCreatePaintAndShow) {
    auto outcome = scenario::Run([]() -> long long {
        After(100, [] {
            ht::ClearCalls();
            SendMessageA(SaverWindow, WM_SHOWWINDOW, TRUE, 0);
            scenario::Note("on_show", CountCalls("SetCursor"));
            SendMessageA(SaverWindow, WM_SHOWWINDOW, FALSE, 0);
            scenario::Note("on_hide", CountCalls("SetCursor"));
            InvalidateRect(SaverWindow, nullptr, TRUE);
            UpdateWindow(SaverWindow);
            scenario::Note("on_paint", CountCalls("SetCursor"));
            PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
        });
        long long result = RunTail("/s");
        scenario::Note("cursor_null", ht::CurrentCursor() == nullptr);
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("on_show"), "1");
    EXPECT_EQ(outcome.Note("on_hide"), "1");
    EXPECT_EQ(outcome.Note("on_paint"), "2");
    EXPECT_EQ(outcome.Note("cursor_null"), "1");
}

} // namespace
