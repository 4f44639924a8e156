/*
 * Runs test bodies and programs in forked children, so that their crashes, hangs and changed
 * globals stay out of the test program. Run gets notes and a result back as text lines through a
 * pipe and parses them into an Outcome. RunChecked gets only a wait status, which Judge sorts into
 * passed, skipped or failed, and RunProgram executes another binary and collects its stderr. Run
 * and RunChecked point HOSTWIN_HOME at a home folder for the child, and a body that returns is
 * followed by EndChild.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scenario {
namespace {

// Set only in a child made by Run; while it is -1, Note writes nothing.
int report_fd = -1;

void WriteAll(int fd, const std::string &text) {
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text, so the loop goes on from where it stopped. Any
        // error but EINTR drops the rest.
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        // The end comes only when every copy of the write end is closed, including those inherited
        // by the child's own children.
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// The folders made here, each with the process that made it: that process removes them when
// it ends (a run of the suite left thousands behind), and a forked child that ends through
// exit() leaves its parent's alone.
struct MadeFolder {
    pid_t owner;
    std::string path;
};

std::vector<MadeFolder> &MadeFolders() {
    // Never deleted, so the list still exists when the exit handler walks it.
    static auto *folders = new std::vector<MadeFolder>();
    return *folders;
}

void RemoveMadeFolders() {
    for (const auto &folder : MadeFolders()) {
        // A forked child inherits the list, but its pid matches only the folders it made itself.
        if (folder.owner != getpid())
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(folder.path, ignored);
    }
}

// Whatever a scenario made read-only must not keep its home from going.
void RemoveHome(const std::string &home) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(
             home, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    // An error ends the walk over the permissions, yet the removal is still tried.
    error.clear();
    fs::remove_all(home, error);
}

// The child's last step: it must never return into the test program it is a copy of.
[[noreturn]] void EndChild(int status) {
    // _exit does not flush stdio, so without this the failure messages printed in the child could
    // be lost.
    std::fflush(nullptr);
    RemoveMadeFolders(); // _exit runs no exit handler
    _exit(status);
}

} // namespace

int Wait(pid_t child) {
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, 0) == child)
            return status;
        // -1 means there is no status to decode; callers test for it before using the wait macros.
        if (errno != EINTR)
            return -1;
    }
}

int RunChecked(const std::function<void()> &body, const Checked &how) {
    const std::string home = how.home.empty() ? MakeTempDir() : how.home;
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // SIGALRM ends the child by default, which Judge counts as failed. A limit of 0 sets no
        // alarm.
        if (how.time_limit_s)
            alarm(how.time_limit_s);
        setenv("HOSTWIN_HOME", home.c_str(), 1);
        if (how.in_work_folder) {
            const std::string work = home + "/work";
            std::error_code ignored;
            std::filesystem::create_directories(work, ignored);
            if (chdir(work.c_str()) != 0)
                EndChild(1);
        }
        // An exception that got past here would unwind into the child's copy of the test runner.
        try {
            body();
        } catch (const std::exception &e) {
            std::printf("scenario threw: %s\n", e.what());
            EndChild(1);
        } catch (...) {
            std::printf("scenario threw\n");
            EndChild(1);
        }
        // Failures recorded in the child never reach the parent's memory, so the exit status
        // carries them. Failures the current test had before the fork were copied and count too.
        EndChild(::testing::Test::HasFailure() ? 1 : 0);
    }
    if (child < 0)
        ADD_FAILURE() << "fork: " << std::strerror(errno);
    const int status = child > 0 ? Wait(child) : -1;
    // Only a home made here is removed; the caller keeps its own and can look into it afterwards.
    if (how.home.empty())
        RemoveHome(home);
    return status;
}

End Judge(int wait_status) {
    // The skip code is one particular exit status. Another nonzero status, a signal or a failed
    // wait comes out as Failed.
    if (wait_status != -1 && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == kSkipped)
        return End::Skipped;
    if (wait_status != -1 && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0)
        return End::Passed;
    return End::Failed;
}

void Skip(const std::string &why) {
    std::printf("skipped: %s\n", why.c_str());
    // This ends the whole process, so call Skip only from a body running in a child.
    EndChild(kSkipped);
}

std::string MakeTempDir() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return pattern;
    }
    // The static registers the handler once, however many folders are made. Forked children
    // inherit the registration.
    static const bool registered = std::atexit(RemoveMadeFolders) == 0;
    (void)registered;
    MadeFolders().push_back({getpid(), pattern});
    return pattern;
}

std::string ShellOutput(const std::string &command) {
    std::string out;
    // Only stdout is collected. The command's exit status is dropped, and a failed popen gives an
    // empty string.
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

std::string Outcome::Note(const std::string &key) const {
    std::string found;
    // The last match wins: after "count=1" and "count=2" the answer is "2". "counts=3" does not
    // match "count", because '=' must follow the key. A missing key gives an empty string.
    for (const auto &line : notes)
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == '=')
            found = line.substr(key.size() + 1);
    return found;
}

void Note(const std::string &line) {
    // The newline ends the record, so a note must not contain one itself.
    if (report_fd >= 0)
        WriteAll(report_fd, "note " + line + "\n");
}

void Note(const std::string &key, long long value) {
    Note(key + "=" + std::to_string(value));
}

Outcome Run(const std::function<long long()> &body, unsigned time_limit_s) {
    Outcome outcome;
    std::string home = MakeTempDir();
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return outcome;
    }
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        report_fd = fds[1];
        setenv("HOSTWIN_HOME", home.c_str(), 1);
        alarm(time_limit_s);
        long long result = body();
        // Only a body that returns gets here. One that exits or dies by a signal leaves its notes
        // but no result, so `finished` keeps its initial value.
        WriteAll(report_fd, "result " + std::to_string(result) + "\n");
        EndChild(0);
    }
    // ReadAll would wait for ever if the parent kept its own write end open.
    close(fds[1]);
    // Reading comes before waiting: a child that filled the pipe would block in write and never
    // end.
    std::string text = ReadAll(fds[0]);
    close(fds[0]);
    const int status = child > 0 ? Wait(child) : -1;
    // The scenario's home is its own: a run of the suite would otherwise leave thousands.
    RemoveHome(home);
    if (status == -1)
        return outcome;
    if (WIFEXITED(status))
        outcome.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);

    size_t start = 0;
    // "note at=2000" adds the note "at=2000" and "result 7" sets the result to 7; lines with
    // neither prefix are ignored.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.rfind("note ", 0) == 0)
            outcome.notes.push_back(line.substr(5));
        else if (line.rfind("result ", 0) == 0) {
            outcome.finished = true;
            outcome.result = std::stoll(line.substr(7));
        }
        start = end + 1;
    }
    return outcome;
}

int RunProgram(const std::string &path, const std::vector<std::string> &args,
               const std::map<std::string, std::string> &env, std::string *stderr_text) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // Only stderr goes into the pipe; stdout stays the one the test program has.
        dup2(fds[1], 2);
        for (const auto &[key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(path.c_str()));
        for (const auto &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    // Read even when the caller wants no text, so that a program with much to say does not block
    // on a full pipe.
    std::string text = ReadAll(fds[0]);
    close(fds[0]);
    if (stderr_text)
        *stderr_text = text;
    const int status = child > 0 ? Wait(child) : -1;
    // -1 means the program could not be forked or waited for; a failed exec shows as 127 instead.
    if (status == -1)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A program ended by SIGSEGV (11) gives 139.
    return 128 + WTERMSIG(status);
}

} // namespace scenario
