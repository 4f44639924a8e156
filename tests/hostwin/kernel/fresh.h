// Every scenario runs in a forked process with its own runtime home, because what the kernel
// calls change (open files, blocks, the Windows directory) is process-wide or on disk.
#pragma once

#include "scenario.h"

#include <string>

namespace fresh {

// A kernel scenario starts in <home>/work, where relative names land, and fails when it hangs
// instead of stopping the run.
inline const scenario::Checked kKernelScenario{
    .home = {}, .in_work_folder = true, .time_limit_s = 60};

// Writes a file whole, making its directories (for setting up what the calls will find).
void WriteFile(const std::string &path, const std::string &bytes);
std::string ReadFile(const std::string &path);

} // namespace fresh

#define EXPECT_FRESH(...) EXPECT_SCENARIO(__VA_ARGS__, fresh::kKernelScenario)
