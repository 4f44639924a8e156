// Each scenario of the program runs in a process of its own: the program keeps its state
// process-wide, as a screen saver that does one job per process does.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace scenario {

// How a checked scenario runs.
struct Checked {
    std::string home;            // its runtime home; empty: a new folder, removed afterwards
    bool in_work_folder = false; // it starts in <home>/work
    unsigned time_limit_s = 0;   // a scenario that hangs is ended by SIGALRM (0: no limit)
};

// Runs `body`, with gtest expectations, in a forked child: the child exits 0 when the body
// returns with every expectation met, 1 when one failed or the body threw, and kSkipped when it
// called Skip(). Gives the wait status, -1 when there was no child.
int RunChecked(const std::function<void()> &body, const Checked &how = {});

constexpr int kSkipped = 77;
enum class End { Passed, Failed, Skipped };
End Judge(int wait_status);

// From inside a checked body: the environment cannot show what the scenario needs.
[[noreturn]] void Skip(const std::string &why);

// Waits for a child through interruptions; its wait status, or -1 when it cannot be waited for.
int Wait(pid_t child);

struct Outcome {
    bool finished = false;                          // the body returned (no signal, no early exit)
    long long result = 0;                           // what the body returned
    int exit_status = -1;                           // the child's exit status when it exited
    int signal = 0;                                 // the signal that ended it, if any
    std::vector<std::string> notes;                 // what the body noted, in order
    std::string Note(const std::string &key) const; // value of the last "key=value" note
};

// Runs `body` in a forked child with its own runtime home and gathers the outcome. A body
// that has not returned within `time_limit_s` of real time (a program waiting on a box nobody
// answers, while its timers keep a virtual clock going) is ended by SIGALRM, so that the test
// fails at once instead of when the test runner gives up on it.
constexpr unsigned kRunTimeLimitS = 120;
Outcome Run(const std::function<long long()> &body, unsigned time_limit_s = kRunTimeLimitS);

// Called from inside a body: carries a line back to the test.
void Note(const std::string &line);
void Note(const std::string &key, long long value);

// Runs a built program with arguments and extra environment; its exit status (or 128 + signal).
int RunProgram(const std::string &path, const std::vector<std::string> &args,
               const std::map<std::string, std::string> &env, std::string *stderr_text = nullptr);

// A fresh, empty directory under the system's temporary directory.
std::string MakeTempDir();

// What a shell command line wrote to its standard output, once it has ended.
std::string ShellOutput(const std::string &command);

} // namespace scenario

// A checked scenario must pass; one that cannot be shown here is skipped.
#define EXPECT_SCENARIO(...)                                                                       \
    do {                                                                                           \
        const int status_ = scenario::RunChecked(__VA_ARGS__);                                     \
        const scenario::End end_ = scenario::Judge(status_);                                       \
        if (end_ == scenario::End::Skipped)                                                        \
            GTEST_SKIP() << "the environment cannot show this";                                    \
        EXPECT_TRUE(end_ == scenario::End::Passed) << "scenario ended with status " << status_;    \
    } while (0)
