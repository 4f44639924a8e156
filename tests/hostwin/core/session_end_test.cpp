// A host's SIGTERM (or a terminal's SIGINT) ends a program on any driver, headless too, the way
// a logoff does: its windows are destroyed, and it exits with 0.
#include "scenario.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads one byte within `ms`; 0 when none came.
char ReadWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, ms) == 1 && read(fd, &byte, 1) == 1)
        return byte;
    return 0;
}

class SessionEnd : public ::testing::TestWithParam<int> {};

TEST_P(SessionEnd, DestroysTheWindowsAndExitsWithZero) {
    const int signal_sent = GetParam();
    EXPECT_SCENARIO([signal_sent] {
        int to_parent[2];
        ASSERT_EQ(pipe(to_parent), 0);
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            close(to_parent[0]);
            recorder::React([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT &) {
                if (msg == WM_DESTROY)
                    (void)!write(to_parent[1], "d", 1);
                return false;
            });
            recorder::Register("Saver");
            HWND saver = recorder::Create("Saver", "Saver", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48);
            // Something to do for ever: the message loop never idles.
            SetTimer(saver, 1, 50, nullptr);
            (void)!write(to_parent[1], "r", 1);
            recorder::Loop();
            _exit(3);
        }
        close(to_parent[1]);
        ASSERT_EQ(ReadWithin(to_parent[0], 10000), 'r');
        kill(program, signal_sent);
        EXPECT_EQ(ReadWithin(to_parent[0], 10000), 'd') << "no WM_DESTROY";
        int status = 0;
        bool reaped = false;
        for (int i = 0; i < 1000 && !(reaped = waitpid(program, &status, WNOHANG) == program); ++i)
            usleep(10000);
        if (!reaped) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
            ADD_FAILURE() << "the program runs on after the signal";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    });
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto &info) { return info.param == SIGTERM ? "Term" : "Int"; });

} // namespace
