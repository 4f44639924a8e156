// The preview form: a child filling the given window, deaf to input, ended from outside.
#include "saver_fixture.h"

#include <gtest/gtest.h>

using namespace saver_test;

namespace {

// Plays the preview's parent. It notes the two messages the saver should hand on, under keys made
// from the message number (WM_HELP, 0x53, gives "panel_got_83"), and answers them with 0 without
// reaching DefWindowProcA.
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HELP || message == WM_CONTEXTMENU) {
        scenario::Note("panel_got_" + std::to_string(message), 1);
        // The test sends wParam 0, so a match here means the saver put its parent's handle in its
        // place.
        scenario::Note("panel_wparam_ok", wParam == reinterpret_cast<WPARAM>(window));
        scenario::Note("panel_lparam", lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// WS_POPUP without border or caption makes the client area as large as the window, so a child that
// fills it has exactly the size and screen origin given here.
HWND MakePanel(int width, int height) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PanelProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Panel";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "Panel", "Display Properties", WS_POPUP | WS_VISIBLE, 50, 40, width,
                           height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(Preview, FillsTheParentAndIgnoresInput) {
    auto outcome = scenario::Run([]() -> long long {
        // Static, so the captureless callback below can use it.
        static HWND panel = MakePanel(152, 112);
        After(100, [] {
            HWND w = SaverWindow;
            char text[64] = {};
            GetWindowTextA(w, text, sizeof text);
            scenario::Note(std::string("title=") + text);
            // Unsigned, because a style with the top bit set (WS_POPUP) would otherwise be noted
            // as a negative number.
            scenario::Note("style", static_cast<std::uint32_t>(GetWindowLongA(w, GWL_STYLE)));
            scenario::Note("exstyle", GetWindowLongA(w, GWL_EXSTYLE));
            scenario::Note("parent", GetParent(w) == panel);
            RECT r = {};
            GetClientRect(w, &r);
            scenario::Note("client=" + std::to_string(r.right) + "x" + std::to_string(r.bottom));
            GetWindowRect(w, &r);
            scenario::Note("origin=" + std::to_string(r.left) + "," + std::to_string(r.top));
            scenario::Note("found", FindWindowA("WindowsScreenSaverClass", nullptr) != nullptr);
            // Drops the calls made during start-up, so that the checks at 500 see only what the
            // input caused.
            ht::ClearCalls();
        });
        // Keys, clicks and moves over the preview, then a look at what they did.
        ht::ScheduleMouseMove(ht::Now() + 200, 60, 50);
        // Both points lie inside the panel, which covers 50 to 201 across and 40 to 151 down.
        ht::ScheduleMouseMove(ht::Now() + 250, 150, 140);
        ht::ScheduleButton(ht::Now() + 300, ht::Button::Left, true);
        ht::ScheduleButton(ht::Now() + 310, ht::Button::Left, false);
        ht::ScheduleKey(ht::Now() + 400, VK_SPACE, true);
        After(500, [] {
            // Sent straight to the window, so these reach its procedure whatever holds the focus.
            SendMessageA(SaverWindow, WM_KEYDOWN, 'A', 0);
            SendMessageA(SaverWindow, WM_RBUTTONDOWN, 0, 0);
            // Has to be read before the WM_CLOSE posted at the end of this callback.
            scenario::Note("posted", ClosePosted(SaverWindow));
            scenario::Note("hid_cursor", CountCalls("SetCursor"));
            scenario::Note("open", IsWindow(SaverWindow) != 0);
            scenario::Note("syscommand",
                           SendMessageA(SaverWindow, WM_SYSCOMMAND, SC_SCREENSAVE, 0));
            scenario::Note("syscommand_default", DefaultSaw(WM_SYSCOMMAND, SC_SCREENSAVE));
            // Ended from outside, as the control panel does.
            PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
        });
        // Everything above is scheduled first, because this call returns only when the saver has
        // ended.
        long long result = RunTail("/p " + Handle(panel));
        scenario::Note("panel_alive", IsWindow(panel) != 0);
        scenario::Note("gone", !IsWindow(SaverWindow));
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("title"), "Preview");
    // WS_CHILD (0x40000000), WS_VISIBLE (0x10000000) and WS_CLIPCHILDREN (0x02000000).
    EXPECT_EQ(outcome.Note("style"), std::to_string(0x52000000u));
    EXPECT_EQ(outcome.Note("exstyle"), "0");
    EXPECT_EQ(outcome.Note("parent"), "1");
    EXPECT_EQ(outcome.Note("client"), "152x112");
    EXPECT_EQ(outcome.Note("origin"), "50,40");
    EXPECT_EQ(outcome.Note("posted"), "0");
    EXPECT_EQ(outcome.Note("hid_cursor"), "0");
    EXPECT_EQ(outcome.Note("open"), "1");
    EXPECT_EQ(outcome.Note("syscommand_default"), "1");
    EXPECT_EQ(outcome.Note("panel_alive"), "1");
    EXPECT_EQ(outcome.Note("gone"), "1");
}

TEST(Preview, HelpAndContextMenuGoToTheParent) {
    for (UINT message : {static_cast<UINT>(WM_HELP), static_cast<UINT>(WM_CONTEXTMENU)}) {
        SCOPED_TRACE(message);
        auto outcome = scenario::Run([message]() -> long long {
            HWND panel = MakePanel(80, 60);
            After(100, [message] {
                scenario::Note("answer", SendMessageA(SaverWindow, message, 0, 0x00120034));
                scenario::Note("default", DefaultSaw(message, 0));
            });
            After(200, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
            // "/l" with a parent handle must give the same preview as "/p" in the other tests.
            return RunTail("/l " + Handle(panel));
        });
        ASSERT_TRUE(outcome.finished);
        // The panel answers 0, so this 1 is the saver's own answer for a message it handled.
        EXPECT_EQ(outcome.Note("answer"), "1");
        EXPECT_EQ(outcome.Note("default"), "0");
        EXPECT_EQ(outcome.Note("panel_got_" + std::to_string(message)), "1");
        EXPECT_EQ(outcome.Note("panel_wparam_ok"), "1");
        EXPECT_EQ(outcome.Note("panel_lparam"), std::to_string(0x00120034));
    }
}

// No WM_CLOSE is posted here: destroying the panel destroys its child too, and that alone must end
// the saver's message loop. Otherwise RunTail would not return.
TEST(Preview, EndsWithItsParent) {
    auto outcome = scenario::Run([]() -> long long {
        static HWND panel = MakePanel(80, 60);
        After(100, [] { DestroyWindow(panel); });
        return RunTail("/p " + Handle(panel));
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
}

} // namespace
