// Each scenario of the program runs in a process of its own: the program keeps its state
// process-wide, as a screen saver that does one job per process does.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scenario {

struct Outcome {
    bool finished = false;                          // the body returned (no signal, no early exit)
    long long result = 0;                           // what the body returned
    int exit_status = -1;                           // the child's exit status when it exited
    int signal = 0;                                 // the signal that ended it, if any
    std::vector<std::string> notes;                 // what the body noted, in order
    std::string Note(const std::string &key) const; // value of the last "key=value" note
};

// Runs `body` in a forked child with its own runtime home and gathers the outcome.
Outcome Run(const std::function<long long()> &body);

// Called from inside a body: carries a line back to the test.
void Note(const std::string &line);
void Note(const std::string &key, long long value);

// Runs a built program with arguments and extra environment; its exit status (or 128 + signal).
int RunProgram(const std::string &path, const std::vector<std::string> &args,
               const std::map<std::string, std::string> &env, std::string *stderr_text = nullptr);

// A fresh, empty directory under the system's temporary directory.
std::string MakeTempDir();

} // namespace scenario
