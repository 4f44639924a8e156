// The table of windows that processes of one home share: the records of a process that died
// without its exit handlers stay dead when the system hands its pid to a new process, the
// table survives its file being cut short or replaced, and where the file cannot be had (a
// full or read-only file system, a failed write) the windows stay private to their process,
// which runs on and ends normally.
#include "scenario.h"
#include "recorder.h"
#include "small_fs.h"
#include "window_owner.h"

#include "user/window_table.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process of the same home that owns one top-level window (made the foreground window) and
// obeys commands from a pipe: 't' retitles it, 'n' gives it a windowing system id, 's' makes a
// second window (class SecondClass, the foreground window then) and 'x' destroys that; each is
// answered with a byte once done. It may be killed at any time.
struct Owner : WindowOwnerProcess {
    void Start(const char *cls) {
        Fork(
            [cls] {
                recorder::Register(cls);
                HWND mine = recorder::Create(cls, "Kept", WS_POPUP | WS_VISIBLE, 0, 0, 30, 20);
                SetForegroundWindow(mine);
                recorder::Register("SecondClass");
                return mine;
            },
            [second = HWND{}](HWND mine, char command) mutable -> std::optional<char> {
                if (command == 't')
                    SetWindowTextA(mine, "Renamed");
                if (command == 's') {
                    second = recorder::Create("SecondClass", "Second", WS_POPUP | WS_VISIBLE, 0, 0,
                                              10, 10);
                    SetForegroundWindow(second);
                }
                if (command == 'x')
                    DestroyWindow(second);
                if (command == 'n')
                    hostwin::user::table::SetNative(
                        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mine)),
                        0xABCDEF0123ull);
                return command;
            });
    }

    void Send(char command) {
        ASSERT_EQ(write(commands, &command, 1), 1);
        char reply = 0;
        ASSERT_EQ(read(replies, &reply, 1), 1);
    }

    // Ends it the way a host ends a saver: no exit handler runs.
    void Kill() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(commands);
        close(replies);
    }
};

// A new process (that only waits) with the pid `wanted`, by asking the system for the pid
// after the one before it; -1 when the system does not allow that or another process kept
// taking it first.
pid_t ProcessWithPid(pid_t wanted) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        const std::string last = std::to_string(wanted - 1);
        const bool set = write(fd, last.data(), last.size()) == static_cast<ssize_t>(last.size());
        close(fd);
        if (!set)
            return -1;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        if (child == wanted)
            return child;
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    return -1;
}

TEST(WindowTable, RecordsOfAKilledProcessStayDeadWhenItsPidIsHandedOut) {
    EXPECT_SCENARIO([] {
        Owner owner;
        owner.Start("StaleClass");
        ASSERT_EQ(FindWindowA("StaleClass", nullptr), owner.hwnd);
        ASSERT_EQ(GetForegroundWindow(), owner.hwnd);

        const pid_t old_pid = owner.pid;
        owner.Kill();
        // Start times count in clock ticks (10 ms): a pid the system ran through all its pids to
        // hand out again lies later than that; here it is had at once, so wait for the next tick.
        usleep(30 * 1000);
        const pid_t successor = ProcessWithPid(old_pid);
        if (successor < 0)
            scenario::Skip("the system would not hand out a chosen pid");
        // The table still holds the killed process's records, under a pid that is alive.
        EXPECT_EQ(FindWindowA("StaleClass", nullptr), nullptr);
        EXPECT_FALSE(IsWindow(owner.hwnd));
        EXPECT_EQ(GetForegroundWindow(), nullptr);
        // Its slot is free for the windows of the living.
        recorder::Register("FreshClass");
        HWND fresh = recorder::Create("FreshClass", "Fresh", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5);
        SetForegroundWindow(fresh);
        EXPECT_EQ(GetForegroundWindow(), fresh);
        kill(successor, SIGKILL);
        waitpid(successor, nullptr, 0);
    });
}

TEST(WindowTable, AWindowsNativeIdReachesOtherProcessesWhileItsOwnerLives) {
    EXPECT_SCENARIO([] {
        Owner owner;
        owner.Start("NativeClass");
        const auto handle =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(owner.hwnd));
        EXPECT_EQ(hostwin::user::table::Native(handle), 0u);
        owner.Send('n');
        EXPECT_EQ(hostwin::user::table::Native(handle), 0xABCDEF0123ull);
        // Changes of the window keep it, and only the owner can set it.
        owner.Send('t');
        EXPECT_EQ(hostwin::user::table::Native(handle), 0xABCDEF0123ull);
        hostwin::user::table::SetNative(handle, 7);
        EXPECT_EQ(hostwin::user::table::Native(handle), 0xABCDEF0123ull);
        owner.Kill();
        EXPECT_EQ(hostwin::user::table::Native(handle), 0u);
    });
}

// A process that only looks answers from what it read last while the table stands still: each
// change another process makes is seen at the next look, a window appearing as a window going.
TEST(WindowTable, ChangesOfAnotherProcessAreSeenAtTheNextLook) {
    EXPECT_SCENARIO([] {
        Owner owner;
        owner.Start("FirstClass");
        ASSERT_EQ(FindWindowA("FirstClass", nullptr), owner.hwnd);
        ASSERT_EQ(FindWindowA("SecondClass", nullptr), nullptr);
        ASSERT_EQ(GetForegroundWindow(), owner.hwnd);
        owner.Send('s');
        const HWND second = FindWindowA("SecondClass", "Second");
        ASSERT_NE(second, nullptr) << "a new window of another process";
        EXPECT_TRUE(IsWindow(second));
        EXPECT_EQ(GetForegroundWindow(), second);
        owner.Send('t');
        EXPECT_EQ(FindWindowA("FirstClass", "Renamed"), owner.hwnd) << "a retitled window";
        owner.Send('x');
        EXPECT_EQ(FindWindowA("SecondClass", nullptr), nullptr) << "a destroyed window";
        EXPECT_FALSE(IsWindow(second));
        EXPECT_NE(GetForegroundWindow(), second);
        owner.Kill();
        EXPECT_EQ(FindWindowA("FirstClass", nullptr), nullptr) << "a killed process's window";
    });
}

// A process forked after this one made windows is a process of its own: its windows are its,
// named by its pid, and they die with it.
TEST(WindowTable, AProcessForkedAfterWindowsWereMadeIsAProcessOfItsOwn) {
    EXPECT_SCENARIO([] {
        recorder::Register("ParentClass");
        HWND mine = recorder::Create("ParentClass", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        SetForegroundWindow(mine);
        ASSERT_EQ(GetForegroundWindow(), mine);
        Owner owner;
        owner.Start("ChildClass");
        EXPECT_EQ(FindWindowA("ChildClass", nullptr), owner.hwnd);
        DWORD pid = 0;
        GetWindowThreadProcessId(owner.hwnd, &pid);
        EXPECT_EQ(pid, static_cast<DWORD>(owner.pid));
        EXPECT_EQ(GetForegroundWindow(), owner.hwnd);
        owner.Kill();
        EXPECT_EQ(FindWindowA("ChildClass", nullptr), nullptr);
        EXPECT_FALSE(IsWindow(owner.hwnd));
        EXPECT_TRUE(IsWindow(mine));
    });
}

enum class Damage { CutShort, CutToNothing, ReplacedByGarbage, Removed };
// Who uses the table first after the damage: the owner, which changes its window, or the other
// process, which only looks.
enum class First { Owner, Looker };

class DamagedTable : public ::testing::TestWithParam<std::tuple<Damage, First>> {};

// Someone else cuts the file short or puts another in its place while two processes use it:
// neither stops with a bus error, and the owner's window is found again once it has used the
// table.
TEST_P(DamagedTable, KeepsTheWindowsOfTheLiving) {
    const auto [damage, first] = GetParam();
    EXPECT_SCENARIO([damage, first] {
        Owner owner;
        owner.Start("KeptClass");
        ASSERT_EQ(FindWindowA("KeptClass", "Kept"), owner.hwnd);
        ASSERT_EQ(GetForegroundWindow(), owner.hwnd);

        const std::string table = std::string(std::getenv("HOSTWIN_HOME")) + "/windows.table";
        switch (damage) {
        case Damage::CutShort:
            ASSERT_EQ(truncate(table.c_str(), 100), 0);
            break;
        case Damage::CutToNothing:
            ASSERT_EQ(truncate(table.c_str(), 0), 0);
            break;
        case Damage::ReplacedByGarbage: {
            const std::string other = table + ".new";
            FILE *f = std::fopen(other.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs("not a table at all", f);
            std::fclose(f);
            ASSERT_EQ(rename(other.c_str(), table.c_str()), 0);
            break;
        }
        case Damage::Removed:
            ASSERT_EQ(unlink(table.c_str()), 0);
            break;
        }
        if (first == First::Looker) {
            // Answers from a copy of a table that is gone would name the window still.
            (void)FindWindowA("KeptClass", "Kept");
            (void)GetForegroundWindow();
        }
        owner.Send('t'); // the owner's next use of the table
        EXPECT_EQ(FindWindowA("KeptClass", "Renamed"), owner.hwnd);
        EXPECT_TRUE(IsWindow(owner.hwnd));
        EXPECT_GE(std::filesystem::file_size(table), 400000u) << "the file is whole again";
        owner.Kill();
        EXPECT_FALSE(IsWindow(owner.hwnd));
    });
}

std::string DamageName(const ::testing::TestParamInfo<std::tuple<Damage, First>> &info) {
    static const char *const damages[] = {"CutShort", "CutToNothing", "ReplacedByGarbage",
                                          "Removed"};
    return std::string(damages[static_cast<int>(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == First::Owner ? "_OwnerFirst" : "_LookerFirst");
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedTable,
    ::testing::Combine(::testing::Values(Damage::CutShort, Damage::CutToNothing,
                                         Damage::ReplacedByGarbage, Damage::Removed),
                       ::testing::Values(First::Owner, First::Looker)),
    DamageName);

// A process whose table stays private still has working windows, a foreground window, and
// an ordinary end with its own exit code (it ran its exit handlers); another process of the
// same home does not see its windows.
void UsePrivateWindows() {
    alarm(30); // a hang ends the scenario as a failure
    int to_other[2];
    ASSERT_EQ(pipe(to_other), 0);
    std::fflush(nullptr);
    const pid_t other = fork(); // before any window, so that it inherits none
    if (other == 0) {
        std::uintptr_t value = 0;
        if (read(to_other[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value))
            _exit(2);
        const HWND seen = reinterpret_cast<HWND>(value);
        _exit(FindWindowA("PrivateClass", nullptr) == nullptr && !IsWindow(seen) ? 0 : 1);
    }
    recorder::Register("PrivateClass");
    HWND window = recorder::Create("PrivateClass", "Private", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    SetForegroundWindow(window);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(SetWindowTextA(window, "Renamed"));
    const auto value = reinterpret_cast<std::uintptr_t>(window);
    (void)!write(to_other[1], &value, sizeof value);
    int status = -1;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window was not private";
    EXPECT_TRUE(DestroyWindow(window));
}

int EndNormally() {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        UsePrivateWindows();
        std::fflush(nullptr);
        std::exit(::testing::Test::HasFailure() ? 1 : 42); // through the exit handlers
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

TEST(WindowTable, OnAFullFileSystemWindowsStayPrivate) {
    SmallFileSystem fs(64 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.why();
    fs.Fill();
    EXPECT_SCENARIO([&] {
        setenv("HOSTWIN_HOME", fs.path().c_str(), 1);
        const int status = EndNormally();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "status " << status;
    });
}

TEST(WindowTable, OnAReadOnlyFileSystemWindowsStayPrivate) {
    SmallFileSystem fs(1024 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.why();
    ASSERT_TRUE(fs.MakeReadOnly());
    EXPECT_SCENARIO([&] {
        setenv("HOSTWIN_HOME", fs.path().c_str(), 1);
        const int status = EndNormally();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "status " << status;
    });
}

TEST(WindowTable, WhenTheTableCannotGrowWindowsStayPrivate) {
    EXPECT_SCENARIO([] {
        hostwin::testing::FailRuntimeWrite(1);
        const int status = EndNormally();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "status " << status;
    });
}

TEST(WindowTable, WithoutAHomeWindowsStayPrivate) {
    EXPECT_SCENARIO([] {
        setenv("HOSTWIN_HOME", "/dev/null/home", 1); // under a file: cannot be made
        const int status = EndNormally();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "status " << status;
    });
}

// The program's own guard as the savers have it: the platform's report, then back to where
// the job started, then an ordinary exit through the exit handlers.
jmp_buf resume;
bool reporting = false;
LONG WINAPI ReportAndResume(EXCEPTION_POINTERS *info) {
    if (reporting)
        return EXCEPTION_CONTINUE_SEARCH; // the report asks this filter again
    reporting = true;
    const LONG answer = UnhandledExceptionFilter(info);
    reporting = false;
    if (answer == EXCEPTION_EXECUTE_HANDLER)
        longjmp(resume, 1);
    return answer;
}

TEST(WindowTable, AFaultInsideItsLockEndsTheProcessWithTheCode) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const int status = scenario::RunChecked([&] {
        dup2(err[1], STDERR_FILENO);
        alarm(30);
        recorder::Register("FaultClass");
        recorder::Create("FaultClass", "Fault", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
        SetUnhandledExceptionFilter(ReportAndResume);
        if (setjmp(resume) == 0)
            hostwin::testing::FaultInsideRuntimeLock();
        std::exit(1); // not reached: the program must not go on past the runtime's fault
    });
    close(err[1]);
    char text[512] = {};
    (void)!read(err[0], text, sizeof text - 1);
    close(err[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0x05); // 0xC0000005, as far as an exit status holds it
    EXPECT_NE(std::strstr(text, "hostwin: unhandled exception 0xC0000005"), nullptr) << text;
}

} // namespace
