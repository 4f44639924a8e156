/*
 * Starts programs with fork and exec, polls for their end against a monotonic deadline and stops
 * them by process id. Process prepares arguments and environment before the fork, and Running
 * stores the exit code at the moment it reaps the child, since a child can be reaped only once.
 * WaitExit and the destructor both go through Running, so neither waits for a child already reaped
 * there.
 */
#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace child_process {

namespace {

void SleepMs(std::uint64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int ExitCode(int status) {
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::uint64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

bool WaitUntil(const std::function<bool()> &condition, std::uint64_t deadline_ms) {
    const std::uint64_t until = NowMs() + deadline_ms;
    for (;;) {
        // The condition is tested before the clock, so even a deadline of 0 tests it once.
        if (condition())
            return true;
        if (NowMs() >= until)
            return false;
        SleepMs(10);
    }
}

bool Reap(pid_t pid, int &status, std::uint64_t deadline_ms) {
    const std::uint64_t until = NowMs() + deadline_ms;
    for (;;) {
        // With WNOHANG, 0 means the child still runs. An error other than EINTR, such as no such
        // child, ends the wait with false at once.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return r == pid;
        if (NowMs() >= until)
            return false;
        SleepMs(5);
    }
}

void EndChild(pid_t pid) {
    // kill() takes 0 as the caller's process group and -1 as nearly every process, so a pid from a
    // failed start must stop here.
    if (pid <= 0)
        return;
    int status = 0;
    kill(pid, SIGTERM);
    // SIGTERM can be caught or ignored; SIGKILL cannot. The second Reap collects the child so that
    // no zombie stays behind.
    if (!Reap(pid, status, 3000)) {
        kill(pid, SIGKILL);
        Reap(pid, status, 10000);
    }
}

Process::Process(const std::string &binary, const std::vector<std::string> &args,
                 const std::map<std::string, std::string> &env, const std::string &log_path)
    : log_path_(log_path) {
    std::vector<std::string> environment;
    // Inherited variables named in `env` are dropped here, so a new value does not stand beside
    // the old one and an empty value simply leaves the name out.
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (!env.count(key))
            environment.push_back(entry);
    }
    for (const auto &[key, value] : env)
        if (!value.empty())
            environment.push_back(key + "=" + value);
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    // These hold pointers into the strings above, so `argv` and `environment` must not change from
    // here to the exec.
    std::vector<char *> argp, envp;
    for (auto &a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (in >= 0)
            dup2(in, 0);
        if (binary.find('/') == std::string::npos)
            execvpe(binary.c_str(), argp.data(), envp.data());
        else
            execve(binary.c_str(), argp.data(), envp.data());
        // _exit keeps the child from running the test program's exit handlers and from flushing
        // its copied buffers. 127 is the shell's code for a command not found.
        _exit(127);
    }
}

Process::~Process() {
    if (Running())
        EndChild(pid_);
}

bool Process::Running() {
    if (pid_ <= 0 || status_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Once reaped, the pid may be given to another process; the stored status keeps later
        // calls from using it.
        status_ = ExitCode(status);
        return false;
    }
    return true;
}

std::optional<int> Process::WaitExit(std::uint64_t deadline_ms) {
    WaitUntil([this] { return !Running(); }, deadline_ms);
    // Empty when the deadline passed first; a later call can still get the code.
    return status_;
}

std::string Process::Log() const {
    std::ifstream in(log_path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace child_process
