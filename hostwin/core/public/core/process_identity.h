// A process known by its pid and its start time together: a pid alone is handed to a new
// process once its owner has ended.
#pragma once

#include <cstdint>

#include <sys/types.h>

namespace hostwin::core {

// What /proc tells of a process: whether it still runs (a zombie does not), and since when.
struct ProcessState {
    bool running = false;
    std::uint64_t start = 0; // clock ticks after boot
};

ProcessState StateOf(pid_t pid);

// This process. A forked child is a new process.
struct Self {
    pid_t pid = 0;
    std::uint64_t start = 0;
};

const Self &Me();

// The process `pid` that started at `start` still runs.
bool Alive(pid_t pid, std::uint64_t start);

} // namespace hostwin::core
