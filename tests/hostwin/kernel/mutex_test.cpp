// Named mutexes across processes of one runtime home, as the slideshow's previous-instance
// test uses them: the second process gets a handle and ERROR_ALREADY_EXISTS while the first
// lives, and the name is free again once the first has gone, however it went.
#include "fresh.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kName[] = "QuorvexSCR2 is running";

// A process of the same home that creates the mutex, says so, and then waits to be told to
// end (a byte on the pipe) or to be killed.
struct Holder {
    pid_t pid = -1;
    int command = -1;

    void Start() {
        int to_child[2], to_parent[2];
        ASSERT_EQ(pipe(to_child), 0);
        ASSERT_EQ(pipe(to_parent), 0);
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            close(to_child[1]);
            HANDLE mine = CreateMutexA(nullptr, FALSE, kName);
            const char said = mine && GetLastError() == 0 ? 'y' : 'n';
            (void)!write(to_parent[1], &said, 1);
            char c;
            (void)!read(to_child[0], &c, 1);
            _exit(0);
        }
        close(to_child[0]);
        close(to_parent[1]);
        command = to_child[1];
        char said = 0;
        ASSERT_EQ(read(to_parent[0], &said, 1), 1);
        close(to_parent[0]);
        ASSERT_EQ(said, 'y') << "the holder did not create the mutex";
    }

    void End(bool kill_it) {
        if (kill_it)
            kill(pid, SIGKILL);
        else
            (void)!write(command, "q", 1);
        int status = 0;
        waitpid(pid, &status, 0);
        close(command);
    }
};

TEST(NamedMutex, ASecondProcessSeesTheFirstWhileItLives) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the first is killed" : "the first ends");
        EXPECT_FRESH([&] {
            Holder first;
            first.Start();
            HANDLE second = CreateMutexA(nullptr, FALSE, kName);
            EXPECT_NE(second, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
            EXPECT_TRUE(CloseHandle(second));
            first.End(killed);
            HANDLE again = CreateMutexA(nullptr, FALSE, kName);
            EXPECT_NE(again, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
            CloseHandle(again);
        });
    }
}

TEST(NamedMutex, WithinOneProcess) {
    EXPECT_FRESH([] {
        HANDLE a = CreateMutexA(nullptr, FALSE, "name");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
        HANDLE b = CreateMutexA(nullptr, FALSE, "name");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        EXPECT_NE(a, b);
        HANDLE other_case = CreateMutexA(nullptr, FALSE, "NAME"); // names keep their case
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
        HANDLE unnamed = CreateMutexA(nullptr, FALSE, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
        HANDLE odd = CreateMutexA(nullptr, FALSE, "a/b\\..\\c d");
        EXPECT_NE(odd, nullptr);

        // Ownership, within this process.
        EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // the same mutex
        EXPECT_TRUE(ReleaseMutex(a));
        EXPECT_TRUE(ReleaseMutex(b));
        EXPECT_FALSE(ReleaseMutex(a));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

        for (HANDLE h : {a, b, other_case, unnamed, odd})
            EXPECT_TRUE(CloseHandle(h));
        EXPECT_FALSE(CloseHandle(a));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(CloseHandle(nullptr));
        EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
        HANDLE fresh_again = CreateMutexA(nullptr, FALSE, "name");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
        CloseHandle(fresh_again);
    });
}

} // namespace
