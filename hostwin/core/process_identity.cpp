#include "core/process_identity.h"

#include "core/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <pthread.h>

#include <fcntl.h>
#include <unistd.h>

namespace hostwin::core {

ProcessState StateOf(pid_t pid) {
    ProcessState state;
    if (pid <= 0)
        return state;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return state;
    char buffer[1024];
    const ssize_t n = ReadSome(fd.Get(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return state;
    buffer[n] = '\0';
    // The name in parentheses may hold anything, blanks and ')' too: the fields follow the last.
    const char *p = std::strrchr(buffer, ')');
    if (!p || p[1] != ' ')
        return state;
    p += 2;
    const char run_state = *p;
    // Field 3 is the state; field 22 the start time, 19 fields further on.
    for (int field = 3; field < 22 && p; ++field) {
        p = std::strchr(p, ' ');
        if (p)
            ++p;
    }
    if (!p)
        return state;
    char *end = nullptr;
    errno = 0;
    const unsigned long long start = std::strtoull(p, &end, 10);
    if (end == p || errno != 0)
        return state;
    state.running = run_state != 'Z' && run_state != 'X';
    state.start = start;
    return state;
}

namespace {

Self self;
std::atomic<bool> known{false};
std::mutex learning;

void ForgetInChild() {
    known.store(false, std::memory_order_relaxed);
}

} // namespace

const Self &Me() {
    // Read once: the runtime asks on every pass of a message loop. The runtime never forks
    // itself, but a program (or a test) may fork and go on using it in the child; where the
    // fork handler cannot be had, the pid is asked each time instead.
    static const bool watching_forks = pthread_atfork(nullptr, nullptr, ForgetInChild) == 0;
    if (known.load(std::memory_order_acquire) && (watching_forks || self.pid == getpid()))
        return self;
    const std::lock_guard<std::mutex> hold(learning);
    const pid_t pid = getpid();
    if (!known.load(std::memory_order_relaxed) || self.pid != pid) {
        self.pid = pid;
        self.start = StateOf(pid).start;
        known.store(true, std::memory_order_release);
    }
    return self;
}

bool Alive(pid_t pid, std::uint64_t start) {
    const ProcessState state = StateOf(pid);
    return state.running && state.start == start;
}

} // namespace hostwin::core
