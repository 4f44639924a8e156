// Every scenario runs in a forked process with its own runtime home, because what the kernel
// calls change (open files, blocks, the Windows directory) is process-wide or on disk.
#pragma once

#include <functional>
#include <string>

namespace fresh {

enum class End { Passed, Failed, Skipped };

// Runs `body` in a child whose HOSTWIN_HOME is a new directory and whose working directory
// is `<home>/work`; the child's failed expectations are printed by the child and make it
// end as Failed. A body that calls Skip() ends as Skipped.
End Run(const std::function<void()> &body);

// From inside a body: the environment cannot show what the scenario needs.
[[noreturn]] void Skip(const std::string &why);

// Writes a file whole, making its directories (for setting up what the calls will find).
void WriteFile(const std::string &path, const std::string &bytes);
std::string ReadFile(const std::string &path);

} // namespace fresh

#define EXPECT_FRESH(...)                                                                          \
    do {                                                                                           \
        const auto end_ = fresh::Run(__VA_ARGS__);                                                 \
        if (end_ == fresh::End::Skipped)                                                           \
            GTEST_SKIP() << "the environment cannot show this";                                    \
        EXPECT_EQ(end_, fresh::End::Passed);                                                       \
    } while (0)
