// The null driver's entries: what a driver that leaves an entry out gets. Time is the real
// clock and waiting watches only the runtime's own wake-ups.
#include "drivers/driver.h"

#include "core/session_end.h"
#include "core/wake.h"

#include <cerrno>
#include <ctime>

namespace hostwin::driver {

namespace {

std::uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

} // namespace

std::uint64_t Driver::Now() {
    return MonotonicMs();
}

void Driver::Wait(std::optional<std::uint64_t> deadline, bool) {
    const std::uint64_t now = Now();
    if (deadline && *deadline <= now)
        return;
    core::WaitForInput({}, deadline ? core::PollTimeout(*deadline - now) : -1);
}

void Driver::Sleep(std::uint64_t ms) {
    const std::uint64_t until = Now() + ms;
    // A signal cuts the sleep short: the end is delivered at the next look for input.
    for (std::uint64_t now = Now(); now < until && !core::SessionEnding(); now = Now()) {
        const std::uint64_t left = until - now;
        timespec ts{static_cast<time_t>(left / 1000), static_cast<long>((left % 1000) * 1000000)};
        nanosleep(&ts, nullptr);
    }
}

} // namespace hostwin::driver
