// The command tail decides the job and the exit code.
#include "saver_fixture.h"

#include <gtest/gtest.h>

using namespace saver_test;

namespace {

// A parent for previews, as the control panel would give.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Makes a real, visible window, because a preview tail is accepted only with the handle of an
// existing one.
HWND MakeParentWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TestParent";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "TestParent", "Parent", WS_POPUP | WS_VISIBLE, 10, 10, 152, 112,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Puts the parent's handle into a tail, as the table is written before any handle exists. %h
// becomes the handle in decimal and %H the same number plus 3 * 2^32. For a handle of 66 that
// gives 66 and 12884901954, which are equal in their low 32 bits.
std::string Expand(std::string tail, HWND parent) {
    std::uint64_t value = reinterpret_cast<std::uintptr_t>(parent) & 0xFFFFFFFFu;
    const std::pair<const char *, std::uint64_t> marks[] = {{"%h", value},
                                                            {"%H", value + 4294967296ull * 3}};
    for (auto [mark, number] : marks) {
        auto at = tail.find(mark);
        // Both marks are two characters long, and only the first occurrence of each is replaced.
        if (at != std::string::npos)
            tail.replace(at, 2, std::to_string(number));
    }
    return tail;
}

// Which saver window a tail must lead to; None also covers the configuration dialog and the a
// mode.
enum class Made { None, FullScreen, Preview };

struct TailCase {
    const char *tail;
    long long code;
    Made made;
};

// The configuration dialog opens for these tails; the scenario cancels it with Esc.
constexpr long long kDialogCancelled = 0;

// Leading blanks, slashes and dashes are skipped and the first other character picks the job, in
// either case. After p or l only spaces may stand before the number, so a colon, tab or minus sign
// gives no handle and -1. "/p 12ab" is read as 12, which is not a window.
const TailCase kTails[] = {
    {"", kDialogCancelled, Made::None},
    {"- / -", kDialogCancelled, Made::None},
    {"   ", kDialogCancelled, Made::None},
    {"/c", kDialogCancelled, Made::None},
    {"/c:1234", kDialogCancelled, Made::None},
    {"C", kDialogCancelled, Made::None},
    {"/s", 0, Made::FullScreen},
    {"-s", 0, Made::FullScreen},
    {"s", 0, Made::FullScreen},
    {"S", 0, Made::FullScreen},
    {"//s", 0, Made::FullScreen},
    {"/s and more text", 0, Made::FullScreen},
    {" -/ /S", 0, Made::FullScreen},
    {"/p %h", 0, Made::Preview},
    {"/P%h", 0, Made::Preview},
    {"/p   %h", 0, Made::Preview},
    {"/l %h", 0, Made::Preview},
    {"L%h", 0, Made::Preview},
    {"/p %H", 0, Made::Preview},   // more than ten digits wrap to the parent's handle
    {"/p %hab", 0, Made::Preview}, // digits end at the first non-digit
    {"/p", -1, Made::None},
    {"/p 0", -1, Made::None},
    {"/p:%h", -1, Made::None},
    {"/p\t%h", -1, Made::None},
    {"/p 4294967295", -1, Made::None},
    {"/p 12ab", -1, Made::None},
    {"/p -%h", -1, Made::None},
    {"/a", 0, Made::None},
    {"/a 99999", 0, Made::None},
    {"/A %h", 0, Made::None},
    {"/x", -1, Made::None},
    {"/?", -1, Made::None},
    {"1", -1, Made::None},
    {"/\ts", -1, Made::None},
    {"\xE9", -1, Made::None},
    {"\x80s", -1, Made::None},
};

TEST(ModeTable, EachTailRunsItsJobAndGivesItsExitCode) {
    for (const auto &c : kTails) {
        SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
        auto outcome = scenario::Run([&]() -> long long {
            HWND parent = MakeParentWindow();
            // Drops the parent's own CreateWindowExA from the record, so the count taken after the
            // run is the saver's alone.
            ht::ClearCalls();
            After(100, [parent] {
                // Still null for tails that make no window; the note is then left out.
                if (SaverWindow != nullptr)
                    scenario::Note("parent", GetParent(SaverWindow) == parent);
            });
            // Three ways to end are scheduled, because one scenario serves every job: a key at 500
            // ms for the full-screen saver, WM_CLOSE at 600 for a saver window that is still open,
            // and Esc at 700 for the dialog.
            PressKeyAfter(500);
            ht::ScheduleKey(ht::Now() + 700, VK_ESCAPE, true);
            ht::ScheduleKey(ht::Now() + 710, VK_ESCAPE, false);
            After(600, [] {
                if (SaverWindow != nullptr)
                    PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
            });
            long long result = RunTail(Expand(c.tail, parent));
            WNDCLASSA wc;
            // The class stays registered after its window has gone, so this tells even after the
            // run whether a saver window was prepared. Only the return value matters, not the
            // contents of wc.
            scenario::Note("registered", GetClassInfoA(GetModuleHandleA(nullptr),
                                                       "WindowsScreenSaverClass", &wc) != 0);
            scenario::Note("windows", CountCalls("CreateWindowExA"));
            scenario::Note("preview", PreviewFlag);
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, c.code);
        // The dialog tails also expect 0 here, so opening the dialog must not show up as a
        // CreateWindowExA call.
        EXPECT_EQ(outcome.Note("windows"), c.made == Made::None ? "0" : "1");
        EXPECT_EQ(outcome.Note("registered"), c.made == Made::None ? "0" : "1");
        if (c.made == Made::Preview) {
            EXPECT_EQ(outcome.Note("preview"), "1");
            EXPECT_EQ(outcome.Note("parent"), "1");
        }
        if (c.made == Made::FullScreen) {
            EXPECT_EQ(outcome.Note("preview"), "0");
        }
    }
}

// 77 is no window, and this scenario makes none of its own, so the record must be empty: the tail
// is refused before any recorded system call.
TEST(ModeTable, RefusedTailsLeaveTheSystemAlone) {
    auto outcome = scenario::Run([]() -> long long {
        long long result = RunTail("/p 77");
        scenario::Note("calls", static_cast<long long>(ht::Calls().size()));
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.Note("calls"), "0");
}

} // namespace
