#include "isolated.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <sys/wait.h>

namespace isolated {

std::string TempDir() {
    char pattern[] = "/tmp/hostwin-test-XXXXXX";
    const char *dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

int Run(const std::function<void()> &body) {
    const std::string home = TempDir();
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
        waitpid(child, &status, 0);
    // The scenario's home is its own: a run of the suite would otherwise leave thousands.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}

} // namespace isolated
