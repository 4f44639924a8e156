#include "core/wake.h"

#include "core/post_channel.h"
#include "core/session_end.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

namespace hostwin::core {

int PollTimeout(std::uint64_t ms) {
    constexpr std::uint64_t kDay = 24u * 3600u * 1000u;
    return static_cast<int>(ms > kDay ? kDay : ms);
}

void WaitForInput(std::span<pollfd> fds, int timeout_ms) {
    if (SessionEnding())
        return;
    std::vector<pollfd> all(fds.begin(), fds.end());
    const std::size_t own = all.size();
    for (const int fd : {SessionEndFd(), post::ReceiveFd()})
        if (fd >= 0)
            all.push_back({fd, POLLIN, 0});
    const int ready = poll(all.data(), all.size(), timeout_ms);
    if (ready <= 0) {
        // EINTR (a signal) or the deadline: nothing is readable.
        for (auto &fd : fds)
            fd.revents = 0;
        return;
    }
    for (std::size_t i = 0; i < own; ++i)
        fds[i].revents = all[i].revents;
    // The end stays pending in SessionEnding(); the pipe only had to wake this wait.
    if (SessionEndFd() >= 0 && own < all.size() && (all[own].revents & POLLIN)) {
        char drain[64];
        while (read(SessionEndFd(), drain, sizeof drain) > 0) {
        }
    }
}

} // namespace hostwin::core
