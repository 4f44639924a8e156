// Every scenario of the runtime runs in a fresh process with its own runtime home, because
// the runtime's state (windows, clock, queue) is process-wide.
#pragma once

#include <functional>
#include <string>

namespace isolated {

// Runs `body` in a forked child whose HOSTWIN_HOME is a new temporary directory; the child
// exits 0 when the body returns without a failed expectation. Gives the wait status.
int Run(const std::function<void()> &body);

// A new empty directory.
std::string TempDir();

} // namespace isolated

// The scenario must end normally with every expectation met.
#define EXPECT_SCENARIO(...)                                                                       \
    do {                                                                                           \
        const int status_ = isolated::Run(__VA_ARGS__);                                            \
        EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0)                               \
            << "scenario ended with status " << status_;                                           \
    } while (0)
