// Runs a body with gtest expectations in a forked child with its own runtime home; the child's
// failures are printed by the child and make the test fail.
#pragma once

#include "scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace password_test {

inline int RunIsolatedStatus(const std::function<void()> &body, const std::string &home) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOSTWIN_HOME", home.c_str(), 1);
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = -1;
    if (child > 0)
        while (waitpid(child, &status, 0) < 0) {
        }
    return status;
}

// Each call is a fresh process; two calls with the same `home` share the runtime's files.
inline void RunIsolated(const std::function<void()> &body, std::string home = {}) {
    if (home.empty())
        home = scenario::MakeTempDir();
    const int status = RunIsolatedStatus(body, home);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the isolated process ended with status " << status;
}

} // namespace password_test
