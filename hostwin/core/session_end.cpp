#include "core/session_end.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace hostwin::core {

namespace {

// Written by the signal handler: the end of the session wakes the wait.
volatile sig_atomic_t end_requested = 0;
std::atomic<bool> end_taken{false};
int end_pipe[2] = {-1, -1};

void RequestEnd(int) {
    const int saved = errno;
    end_requested = 1;
    if (end_pipe[1] >= 0) {
        const char byte = 1;
        (void)!write(end_pipe[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

void InstallSessionEnd() {
    if (end_pipe[0] < 0 && pipe2(end_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        end_pipe[0] = end_pipe[1] = -1;
    // A host ends its programs with SIGTERM, a terminal with SIGINT.
    struct sigaction action {};
    action.sa_handler = RequestEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool SessionEnding() {
    return end_requested != 0;
}

bool TakeSessionEnd() {
    return end_requested != 0 && !end_taken.exchange(true);
}

int SessionEndFd() {
    return end_pipe[0];
}

} // namespace hostwin::core
