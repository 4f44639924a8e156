// The full-screen form: its class and window, the cursor, the title, a second run.
#include "saver_fixture.h"

#include <gtest/gtest.h>

using namespace saver_test;

namespace {

// Looks at the running full-screen saver from calls scheduled into its message loop, and after the
// run at the calls it made. What is seen inside a scenario goes out as notes, either a key with a
// value or one "key=value" text, and is compared once the scenario has finished. A scheduled key
// press or WM_CLOSE must end each saver, or RunTail would not return.
TEST(FullScreen, WindowClassAndFormAreTheSaversOwn) {
    auto outcome = scenario::Run([]() -> long long {
        // Set before the saver starts, since the window is expected to cover exactly this screen:
        // 0,0,800,600.
        ht::SetScreenSize(800, 600);
        After(100, [] {
            HWND w = SaverWindow;
            char text[64] = {};
            GetClassNameA(w, text, sizeof text);
            scenario::Note(std::string("class=") + text);
            GetWindowTextA(w, text, sizeof text);
            scenario::Note(std::string("title=") + text);
            // The style has its top bit set and GetWindowLongA returns a signed value. The cast
            // keeps it positive, so the text matches that of 0x96000000u, which is 2516582400.
            scenario::Note("style", static_cast<std::uint32_t>(GetWindowLongA(w, GWL_STYLE)));
            scenario::Note("topmost", (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
            RECT r = {};
            GetWindowRect(w, &r);
            scenario::Note("rect=" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                           std::to_string(r.right) + "," + std::to_string(r.bottom));
            WNDCLASSA wc = {};
            // Reads the class back by name, so the checks see what was registered, not what the
            // window shows at the moment.
            GetClassInfoA(GetModuleHandleA(nullptr), "WindowsScreenSaverClass", &wc);
            scenario::Note("class_style", wc.style);
            scenario::Note("class_cursor", wc.hCursor != nullptr);
            scenario::Note("class_icon", wc.hIcon != nullptr);
            scenario::Note("class_brush", wc.hbrBackground == GetStockObject(BLACK_BRUSH));
            scenario::Note("foreground", GetForegroundWindow() == w);
            scenario::Note("cursor_hidden", ht::CurrentCursor() == nullptr);
            // Checks the middle of the 800 by 600 screen and its corner, so a picture drawn in the
            // centre or a background left unpainted at the edge is noticed.
            scenario::Note("black", ht::PixelAt(w, 400, 300) == 0 && ht::PixelAt(w, 0, 0) == 0);
        });
        PressKeyAfter(200);
        return RunTail("/s");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("class"), "WindowsScreenSaverClass");
    EXPECT_EQ(outcome.Note("title"), "Screen Saver");
    // The whole style word is compared, so one bit more or less fails the test.
    EXPECT_EQ(outcome.Note("style"), std::to_string(0x96000000u));
    EXPECT_EQ(outcome.Note("topmost"), "1");
    EXPECT_EQ(outcome.Note("rect"), "0,0,800,600");
    EXPECT_EQ(outcome.Note("class_style"), "43");
    // The class has no cursor of its own, while an icon and the black stock brush are required.
    EXPECT_EQ(outcome.Note("class_cursor"), "0");
    EXPECT_EQ(outcome.Note("class_icon"), "1");
    EXPECT_EQ(outcome.Note("class_brush"), "1");
    EXPECT_EQ(outcome.Note("foreground"), "1");
    EXPECT_EQ(outcome.Note("cursor_hidden"), "1");
    EXPECT_EQ(outcome.Note("black"), "1");
}

TEST(FullScreen, TitleCannotBeChanged) {
    auto outcome = scenario::Run([]() -> long long {
        After(100, [] {
            // Tries both ways in, the bare message and the API call, before the title is read back
            // once for the two.
            scenario::Note("settext", SendMessageA(SaverWindow, WM_SETTEXT, 0,
                                                   reinterpret_cast<LPARAM>("Other")));
            scenario::Note("setwindowtext", SetWindowTextA(SaverWindow, "Other") != 0);
            char text[64] = {};
            GetWindowTextA(SaverWindow, text, sizeof text);
            scenario::Note(std::string("title=") + text);
            // The lookup needs class and title to match, so it would miss the window if either
            // attempt had renamed it.
            scenario::Note("found",
                           FindWindowA("WindowsScreenSaverClass", "Screen Saver") == SaverWindow);
        });
        PressKeyAfter(200);
        return RunTail("/s");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("settext"), "0");
    EXPECT_EQ(outcome.Note("title"), "Screen Saver");
    EXPECT_EQ(outcome.Note("found"), "1");
}

// A second full-screen run, a process of its own, finds the first and brings it to the front.
TEST(FullScreen, SecondRunRaisesTheFirstAndMakesNoWindow) {
    auto outcome = scenario::Run([]() -> long long {
        After(100, [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "Elsewhere";
            RegisterClassA(&wc);
            HWND other =
                CreateWindowExA(0, "Elsewhere", "Elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            // Takes the front away from the saver first; otherwise the later check would pass even
            // if the second run did nothing.
            SetForegroundWindow(other);
            scenario::Note("before", GetForegroundWindow() == SaverWindow);
            std::string err;
            // The run is over when its exit code comes back, so the two notes below see the state
            // it left behind.
            scenario::Note("second",
                           scenario::RunProgram(VELMORA_BINARY, {"/s"},
                                                {{"HOSTWIN_HOME", getenv("HOSTWIN_HOME")}}, &err));
            scenario::Note("after", GetForegroundWindow() == SaverWindow);
            scenario::Note("active", GetActiveWindow() == SaverWindow);
        });
        // Comes after the callback at 100 ms, which holds the second run, and closes the first
        // saver.
        PressKeyAfter(300);
        return RunTail("/s");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("before"), "0");
    // A second run that made a window would wait for input for ever; the runtime ends it with 124.
    EXPECT_EQ(outcome.Note("second"), "0");
    // Read together with "before", which must be 0, this shows that the second run made the
    // change.
    EXPECT_EQ(outcome.Note("after"), "1");
    // Brought to the front, it has the keyboard: the user's key closes it.
    EXPECT_EQ(outcome.Note("active"), "1");
}

// The preview is started with /p and the handle of a panel window, and a full-screen run is
// launched while it is up.
TEST(FullScreen, PreviewDoesNotCountAsARunningSaver) {
    auto outcome = scenario::Run([]() -> long long {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Panel";
        RegisterClassA(&wc);
        HWND panel = CreateWindowExA(0, "Panel", "Panel", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80,
                                     nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        After(100, [] {
            scenario::Note("second", scenario::RunProgram(VELMORA_BINARY, {"/s"},
                                                          {{"HOSTWIN_HOME", getenv("HOSTWIN_HOME")},
                                                           {"HOSTWIN_RUN_MS", "1000"}}));
            // Ends the preview once the second program has returned, so that RunTail below can
            // finish.
            PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
        });
        return RunTail("/p " + Handle(panel));
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("second"), "0");
}

// Runs once with IMM32 and once without, because the saver must work and exit with 0 in both
// cases.
TEST(FullScreen, InputMethodIsSwitchedOffAndGivenBack) {
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "IMM32 loaded" : "IMM32 absent");
        auto outcome = scenario::Run([present]() -> long long {
            // Must come before RunTail, so that the saver finds the library present or absent from
            // its start.
            ht::SetImm32Present(present);
            After(100, [] {
                // Taken while the saver is up; the window must not have the default input context
                // at that point.
                scenario::Note("context_during",
                               ht::InputContextOf(SaverWindow) == ht::DefaultInputContext());
            });
            PressKeyAfter(200);
            long long result = RunTail("/s");
            // Read after the run, so that the call made on the way out is recorded as well.
            auto calls = ht::CallsNamed("ImmAssociateContext");
            scenario::Note("calls", static_cast<long long>(calls.size()));
            auto context = reinterpret_cast<std::uintptr_t>(ht::DefaultInputContext());
            // Guards the indexing below. With any other number of calls the notes stay empty and
            // the checks fail without reading past the end.
            if (calls.size() == 2) {
                // The first call passes a null context and gets back the one it replaced, which
                // must be the default. The second must hand in that same context, so the window
                // ends as it began.
                scenario::Note("off", calls[0].args[1] == 0 && calls[0].result == context);
                scenario::Note("back", calls[1].args[1] == context);
            }
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("calls"), present ? "2" : "0");
        // Without IMM32 no call is made, so there is nothing to compare beyond the count of 0.
        if (present) {
            EXPECT_EQ(outcome.Note("context_during"), "0");
            EXPECT_EQ(outcome.Note("off"), "1");
            EXPECT_EQ(outcome.Note("back"), "1");
        }
    }
}

} // namespace
