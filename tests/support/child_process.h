// The built programs, and the servers they run on, as children of a test or benchmark: started
// with the test's environment and changes laid over it, waited for up to a bound, and ended by
// their process ids, never by their names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace child_process {

// Milliseconds of the monotonic clock.
std::uint64_t NowMs();

// Polls `condition` every few milliseconds until it holds or `deadline_ms` have passed.
bool WaitUntil(const std::function<bool()> &condition, std::uint64_t deadline_ms = 10000);

// Reaps `pid` once it has ended, within `deadline_ms`; false when it still runs.
bool Reap(pid_t pid, int &status, std::uint64_t deadline_ms);

// Ends a child by its id: politely first, then for certain, and reaps it.
void EndChild(pid_t pid);

// A child process, ended by its process id when it is still running at the end.
class Process {
  public:
    // Runs `binary` with `args` and the test's environment with `env` laid over it; what the
    // child writes goes to `log_path` (stdin is /dev/null). An empty value removes the variable.
    Process(const std::string &binary, const std::vector<std::string> &args,
            const std::map<std::string, std::string> &env, const std::string &log_path);
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    pid_t Pid() const {
        return pid_;
    }
    bool Running();
    // The exit code once the process has ended within `deadline_ms`; a process ended by a
    // signal gives 128 + the signal.
    std::optional<int> WaitExit(std::uint64_t deadline_ms = 10000);
    std::string Log() const;

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string log_path_;
};

} // namespace child_process
