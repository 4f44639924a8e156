#include "core/process_identity.h"

#include "core/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

const Self &Me() {
    static Self self;
    if (self.pid != getpid()) {
        self.pid = getpid();
        self.start = StateOf(self.pid).start;
    }
    return self;
}

bool Alive(pid_t pid, std::uint64_t start) {
    const ProcessState state = StateOf(pid);
    return state.running && state.start == start;
}

} // namespace hostwin::core
