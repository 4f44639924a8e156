// Messages posted to a window of another process of the same runtime home travel on a channel
// of the runtime's own, whatever the display: one unix datagram socket per process, named
// after the process (pid and start time) in a folder of the home that only its user may enter.
#pragma once

#include <cstdint>
#include <vector>

#include <sys/types.h>

namespace hostwin::core::post {

struct Posted {
    std::uint32_t handle = 0; // the receiver's window
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::uint64_t lparam = 0;
};

// Makes this process's socket, once per process (again in a forked child), so that other
// processes can post to its windows. False when it cannot be had (no home, a folder that is not
// the user's own): the windows then take no messages from other processes.
bool Open();

// Sends to the process `pid` that started at `start`. False when it cannot cross (the process
// is gone, has no socket, or takes no more for now).
bool Send(pid_t pid, std::uint64_t start, const Posted &message);

// What came since the last look, each checked for its size, its form and its sender (a
// process of this user). The handle is for the caller to check against its windows.
std::vector<Posted> Take();

// The socket a wait watches (core/wake.h); -1 when this process has none.
int ReceiveFd();

} // namespace hostwin::core::post
