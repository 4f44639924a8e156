// Waiting for input together with the runtime's own wake-ups: the session's end (a signal)
// and messages posted by other processes. Every driver that sleeps on descriptors of its own
// waits through here, so that these reach the program on any display.
#pragma once

#include <cstdint>
#include <span>

#include <poll.h>

namespace hostwin::core {

// Waits up to `timeout_ms` (-1: for ever) for one of `fds` to be readable or for a wake-up;
// their revents tell which were. Returns at once when a wake-up is already pending.
void WaitForInput(std::span<pollfd> fds, int timeout_ms);

// A poll timeout for `ms` milliseconds: capped at a day, so that it never overflows.
int PollTimeout(std::uint64_t ms);

} // namespace hostwin::core
