// The kernel's modules, command line, start-up and strings.
#include "scenario.h"
#include "recorder.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>

namespace {

using ImmAssociate = HANDLE(WINAPI *)(HWND, HANDLE);

// Each parameter is one spelling of the module's name, and the test below runs once for each of
// them.
class Imm32Names : public ::testing::TestWithParam<const char *> {};

TEST_P(Imm32Names, FoundOnlyWhenAlreadyLoaded) {
    const char *name = GetParam();
    EXPECT_SCENARIO([name] {
        EXPECT_EQ(GetModuleHandleA(name), nullptr) << "never loaded by a look-up";
        hostwin::testing::SetImm32Present(true);
        HMODULE imm = GetModuleHandleA(name);
        ASSERT_NE(imm, nullptr);
        // GetModuleHandleA(nullptr) gives the program's own module, so a look-up that fell back to
        // it for names it knows would be caught here.
        EXPECT_NE(imm, GetModuleHandleA(nullptr));
        EXPECT_EQ(GetProcAddress(imm, "ImmNoSuchEntry"), nullptr);
        // MAKEINTRESOURCEA(1) is the number 1 dressed as a pointer. GetProcAddress has to take it
        // as an ordinal and must not read it as a string.
        EXPECT_EQ(GetProcAddress(imm, MAKEINTRESOURCEA(1)), nullptr);
        EXPECT_NE(GetProcAddress(imm, "ImmAssociateContext"), nullptr);
    });
}

// The spellings vary in case, in having the extension and in carrying a directory, and all must
// find the same module.
INSTANTIATE_TEST_SUITE_P(Spellings, Imm32Names,
                         ::testing::Values("IMM32.DLL", "imm32.dll", "Imm32", "IMM32",
                                           "C:\\WINDOWS\\SYSTEM\\IMM32.DLL"));

TEST(Kernel, ImmAssociateContextSwapsAndGivesBackThePrevious) {
    EXPECT_SCENARIO([] {
        hostwin::testing::SetImm32Present(true);
        // The step through void (*)() is the neutral function pointer type that GCC's
        // -Wcast-function-type accepts between two unrelated signatures.
        auto associate = reinterpret_cast<ImmAssociate>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleA("IMM32.DLL"), "ImmAssociateContext")));
        ASSERT_NE(associate, nullptr);
        recorder::Register("Ime");
        HWND hwnd = recorder::Create("Ime", "i", WS_POPUP, 0, 0, 1, 1);
        const HANDLE initial = hostwin::testing::DefaultInputContext();
        ASSERT_NE(initial, nullptr);
        EXPECT_EQ(hostwin::testing::InputContextOf(hwnd), initial);
        // The call returns the context it replaces, so detaching yields the initial one, and
        // putting that back further down yields null.
        EXPECT_EQ(associate(hwnd, nullptr), initial);
        EXPECT_EQ(hostwin::testing::InputContextOf(hwnd), nullptr);
        EXPECT_EQ(associate(hwnd, initial), nullptr);
        EXPECT_EQ(hostwin::testing::InputContextOf(hwnd), initial);
        const auto calls = hostwin::testing::CallsNamed("ImmAssociateContext");
        // The record is taken before the call without a window at the end of this test, so it
        // holds just the detach and the restore.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].args,
                  (std::vector<std::uint64_t>{reinterpret_cast<std::uintptr_t>(hwnd), 0}));
        EXPECT_EQ(calls[0].result, reinterpret_cast<std::uintptr_t>(initial));
        EXPECT_EQ(associate(nullptr, nullptr), nullptr);
    });
}

TEST(Kernel, LoadLibraryLoadsOnlyBuiltInModules) {
    EXPECT_SCENARIO([] {
        EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
        HMODULE imm = LoadLibraryA("imm32.dll");
        ASSERT_NE(imm, nullptr);
        EXPECT_EQ(GetModuleHandleA("IMM32"), imm);
        EXPECT_TRUE(FreeLibrary(imm));
        // One load was matched by one FreeLibrary, so the module is gone from look-ups, and the
        // same handle is refused when freed again.
        EXPECT_EQ(GetModuleHandleA("IMM32"), nullptr);
        EXPECT_FALSE(FreeLibrary(imm));
        EXPECT_FALSE(FreeLibrary(nullptr));
        EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
    });
}

// Runs the echo program through the shell in a new home and returns its output, with the exit
// status added as a last line. The arguments are pasted in as they are, so the caller does the
// shell quoting. The -u option drops any inherited HOSTWIN_SHOW_WINDOW, so that a null show_window
// really means unset.
std::string RunEcho(const std::string &args, const char *show_window) {
    std::string command = std::string("env -u HOSTWIN_SHOW_WINDOW ") +
                          (show_window ? std::string("HOSTWIN_SHOW_WINDOW=") + show_window : "") +
                          " HOSTWIN_HOME=" + scenario::MakeTempDir() + " " + HOSTWIN_ECHO_MAIN +
                          " " + args + "; echo status=$?";
    return scenario::ShellOutput(command);
}

TEST(Startup, WinMainGetsTheTailAndTheProcessEndsThroughExit) {
    // The single quotes are for the shell: the program receives "/p   1234", with its three
    // blanks, as one argument and "x" as another. The tail joins the two with one blank.
    const std::string out = RunEcho("'/p   1234' x", nullptr);
    EXPECT_NE(out.find("instance-ok=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("tail=[/p   1234 x]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("line=[" + std::string(HOSTWIN_ECHO_MAIN) + " /p   1234 x]\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("show=10 flags=0 wShowWindow=0\n"), std::string::npos) << out;
    // Both lines are matched as one piece, so the atexit handler must have run last, and 41 must
    // have reached the shell as the exit status.
    EXPECT_NE(out.find("atexit ran\nstatus=41\n"), std::string::npos) << out;
}

TEST(Startup, ShowWindowFromTheEnvironmentAndAnEmptyTail) {
    const std::string out = RunEcho("", "3");
    EXPECT_NE(out.find("tail=[]\n"), std::string::npos) << out;
    // Compare the previous test: with the variable set, flags becomes 1 and wShowWindow takes its
    // value, where both were 0 without it.
    EXPECT_NE(out.find("flags=1 wShowWindow=3\n"), std::string::npos) << out;
}

TEST(Startup, CommandLineCanBeSetForDirectCalls) {
    EXPECT_SCENARIO([] {
        hostwin::testing::SetCommandLine("\"C:\\Program Files\\velmora.scr\" /s");
        EXPECT_STREQ(GetCommandLineA(), "\"C:\\Program Files\\velmora.scr\" /s");
    });
}

struct CompareCase {
    const char *a;
    const char *b;
    int sign;
};

class CompareNoCase : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCase, OrdersAsWindowsDoes) {
    const auto c = GetParam();
    const int r = lstrcmpiA(c.a, c.b);
    // Only the sign of lstrcmpiA's result is compared, since its size carries no meaning: for r =
    // -7 the expression gives 0 - 1 = -1. The null checks matter because streaming a null char
    // pointer is undefined.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
}

// The last three rows fix the order for null: below any text, and equal to another null.
INSTANTIATE_TEST_SUITE_P(Pairs, CompareNoCase,
                         ::testing::Values(CompareCase{"Screen Saver", "SCREEN SAVER", 0},
                                           CompareCase{"abc", "abd", -1}, CompareCase{"b", "A", 1},
                                           CompareCase{"ab", "abc", -1},
                                           CompareCase{nullptr, "a", -1},
                                           CompareCase{"a", nullptr, 1},
                                           CompareCase{nullptr, nullptr, 0}));

TEST(Strings, CopiesRespectTheirLimitsAndRefuseNull) {
    char buffer[8];
    // The limit counts the terminator, so 5 leaves room for four characters.
    EXPECT_EQ(lstrcpynA(buffer, "abcdefghij", 5), buffer);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(lstrcpynA(buffer, "xy", 8), buffer);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(lstrcpyA(nullptr, "a"), nullptr);
    EXPECT_EQ(lstrcpyA(buffer, nullptr), nullptr);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenA("four"), 4);
    const char text[] = "ab";
    EXPECT_EQ(CharNextA(text), text + 1);
    EXPECT_EQ(CharNextA(text + 2), text + 2); // stays on the terminator
    EXPECT_EQ(CharNextA(nullptr), nullptr);
}

TEST(SystemParameters, ScreenSaverRunningKeepsThePreviousFlag) {
    EXPECT_SCENARIO([] {
        UINT old = 77;
        // The old state is written through the third argument, so 77 must give way to 0.
        EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, 1, &old, 0));
        EXPECT_EQ(old, 0u);
        BOOL running = FALSE;
        EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
        EXPECT_TRUE(running);
        EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, 0, nullptr, 0));
        // Reading 0 as the old state proves that the call before it cleared the flag, although
        // that call passed no place for the old value.
        EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, 0, &old, 0));
        EXPECT_EQ(old, 0u);
        EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, nullptr, 0));
        const auto calls = hostwin::testing::CallsNamed("SystemParametersInfoA");
        // All five calls are recorded, the refused one with the null pointer included.
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[0].args[0], 97u);
        EXPECT_EQ(calls[0].args[1], 1u);
        EXPECT_EQ(calls[0].args[2], reinterpret_cast<std::uintptr_t>(&old));
        EXPECT_EQ(calls[0].result, 1u);
    });
}

TEST(Dialogs, DialogBoxWithoutTemplateFailsAndMessageBoxIsRecorded) {
    EXPECT_SCENARIO([] {
        auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
        EXPECT_EQ(
            DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4711), nullptr, proc, 0),
            -1);
        // The answer has to be scripted before MessageBoxA is called, as the call returns it at
        // once.
        hostwin::testing::ScriptMessageBoxAnswer(IDOK);
        EXPECT_EQ(MessageBoxA(nullptr, "Cannot write", "Velmora", MB_OK | MB_ICONSTOP), IDOK);
        const auto &boxes = hostwin::testing::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Cannot write");
        EXPECT_EQ(boxes[0].caption, "Velmora");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    });
}

} // namespace
