// A password box's text stays in the process: other processes read window texts from the shared
// window table, a file under the runtime's home, and that file must never hold a password.
#include "scenario.h"

#include <windows.h>

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Gives the table file's raw bytes, so a text is found wherever it lies in a record. HOSTWIN_HOME
// has to be set, as a std::string cannot be made from a null pointer. A file that cannot be opened
// reads as empty.
std::string TableBytes() {
    std::ifstream in(std::string(std::getenv("HOSTWIN_HOME")) + "/windows.table", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

TEST(SecretText, APasswordBoxKeepsItsTextOutOfTheSharedTable) {
    struct Case {
        const char *name;
        DWORD style;
        bool shared; // the text reaches the table
    };
    const Case cases[] = {
        {"a plain edit box", 0, true},
        {"a password box", ES_PASSWORD, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_SCENARIO([&] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = PlainProc;
            wc.lpszClassName = "SecretHost";
            ASSERT_NE(RegisterClassA(&wc), 0);
            HWND host = CreateWindowExA(0, "SecretHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                                        100, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(host, nullptr);
            HWND edit = CreateWindowExA(0, "Edit", "first-Q7x",
                                        WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | c.style, 5, 5, 150,
                                        20, host, nullptr, nullptr, nullptr);
            ASSERT_NE(edit, nullptr);
            // Scheduled typing needs a focused window to go to.
            SetFocus(edit);
            // Typed as a user types, then set outright.
            const auto now = hostwin::testing::Now();
            hostwin::testing::ScheduleTyping(now + 10, "typed-Z9k");
            // The quit comes 1990 ms after typing starts, on the virtual clock, which leaves room
            // for all nine characters to arrive first.
            hostwin::testing::ScheduleCall(now + 2000, [] { PostQuitMessage(0); });
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            char typed[64] = {};
            GetWindowTextA(edit, typed, sizeof typed);
            // Shows that the typing arrived and that the process itself can read even the password
            // box. It searches instead of comparing, because the box already held its first text.
            EXPECT_NE(std::string(typed).find("typed-Z9k"), std::string::npos);
            const std::string after_typing = TableBytes();
            SetWindowTextA(edit, "set-W4m");
            const std::string after_set = TableBytes();
            // For the password box c.shared is false, so the two sides agree only if the text is
            // absent. For the plain box they agree either way; that its text does reach the table
            // is demanded after SetWindowTextA below.
            for (const char *secret : {"first-Q7x", "typed-Z9k"})
                EXPECT_EQ(after_typing.find(secret) != std::string::npos && c.shared,
                          after_typing.find(secret) != std::string::npos)
                    << secret;
            EXPECT_EQ(after_set.find("set-W4m") != std::string::npos, c.shared);
            EXPECT_EQ(after_set.find("typed-Z9k"), std::string::npos);
        });
    }
}

} // namespace
