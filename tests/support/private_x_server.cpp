/*
 * Starts Xvfb in a child and reads the display number it reports through a pipe, until a newline,
 * the end of the pipe or the deadline. The name is set only when something was read, which is what
 * Ok tests. The pid is kept either way, so the destructor also ends a server that never answered.
 */
#include "private_x_server.h"

#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace private_x {

using child_process::EndChild;
using child_process::NowMs;

Server::Server(int width, int height, std::uint64_t start_ms) {
    int fds[2];
    // Both ends close on exec by default; the child lifts that for the write end alone.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        // The write end alone goes on into the server, which writes its display number there.
        fcntl(fds[1], F_SETFD, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    // With this copy open, the read below would never see the end of the pipe if the server died
    // at its start.
    close(fds[1]);
    std::string number;
    const std::uint64_t until = NowMs() + start_ms;
    while (pid_ > 0 && NowMs() < until) {
        pollfd p{fds[0], POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at the deadline again while the server is
        // silent.
        const int ready = poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes means the write end is closed.
        if (n != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty())
        name_ = ":" + number;
}

Server::~Server() {
    EndChild(pid_);
}

} // namespace private_x
