// Any command tail gives the exit code its mode letter stands for, and never a crash.
#include <windows.h>

#include <hostwin/testing.h>

#include "fuzz_home.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include "shell.h"
}

namespace {

std::uint32_t ExpectedHandle(const char *text) {
    std::uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    return value;
}

// The mode table, written out again independently of the program. Each job runs in a fresh
// process with no other window, so a preview never finds its parent; the configuration dialog
// is cancelled with Esc.
char ModeLetter(const std::string &tail) {
    std::size_t at = tail.find_first_not_of(" -/");
    return at == std::string::npos ? '\0' : tail[at];
}

// Jobs that make windows keep process-wide state; the others may run in this process.
bool MakesWindows(char mode) {
    return mode == '\0' || mode == 'c' || mode == 'C' || mode == 's' || mode == 'S';
}

long long ExpectedExitCode(const std::string &tail) {
    switch (ModeLetter(tail)) {
    case '\0':
    case 'c':
    case 'C':
    case 's':
    case 'S':
    case 'a':
    case 'A':
        return 0;
    default:
        return -1;
    }
}

// --- window jobs ---------------------------------------------------------------------------
//
// A window job needs a process of its own. Forking the fuzzer itself for each one copies its
// whole address space (its corpus, its sanitizer's bookkeeping) and then faults every page
// either side writes; so a small server, forked once before the fuzzer grows, forks the jobs.
// It keeps one job process forked ahead, waiting for its tail, and takes each job's result
// from a pipe: neither the next fork nor the end of a finished process (the unmapping of a
// sanitized address space takes milliseconds) lies on the way of the next input.

// The code a job ends with: 0 when the program gave the expected exit code.
int WindowJob(const std::string &tail) {
    hostwin::testing::SetScreenSize(64, 48);
    hostwin::testing::ScheduleKey(hostwin::testing::Now() + 5, VK_SPACE, true);
    hostwin::testing::ScheduleKey(hostwin::testing::Now() + 10, VK_ESCAPE, true);
    hostwin::testing::SetIdleHandler([] {
        std::fprintf(stderr,
                     "command_tail_fuzz: the job waits for a message that never comes "
                     "(foreground window %p)\n",
                     static_cast<void *>(GetForegroundWindow()));
        _exit(3);
    });
    std::string line = tail; // the program may write into its command line
    long long result = SaverMain(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOWDEFAULT);
    if (result != ExpectedExitCode(tail)) {
        std::fprintf(stderr, "command_tail_fuzz: the job ended with %lld, not %lld\n", result,
                     ExpectedExitCode(tail));
        return 2;
    }
    return 0;
}

bool ReadAll(int fd, void *data, std::size_t size) {
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void *data, std::size_t size) {
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SendTail(int fd, const std::string &tail) {
    const auto length = static_cast<std::uint32_t>(tail.size());
    return WriteAll(fd, &length, sizeof length) && WriteAll(fd, tail.data(), tail.size());
}

bool ReceiveTail(int fd, std::string &tail) {
    std::uint32_t length = 0;
    if (!ReadAll(fd, &length, sizeof length))
        return false;
    tail.assign(length, '\0');
    return ReadAll(fd, tail.data(), length);
}

// A job process forked ahead: it waits for its tail on `tail_fd` and answers on `result_fd`.
struct JobProcess {
    pid_t pid = -1;
    int tail_fd = -1;
    int result_fd = -1;
};

void Close(JobProcess &job) {
    if (job.tail_fd >= 0)
        close(job.tail_fd);
    if (job.result_fd >= 0)
        close(job.result_fd);
    job.tail_fd = job.result_fd = -1;
}

JobProcess ForkJobProcess() {
    JobProcess job;
    int tails[2];
    int results[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, tails) != 0)
        return job;
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, results) != 0) {
        close(tails[0]);
        close(tails[1]);
        return job;
    }
    pid_t child;
    // A busy machine may refuse a process for a moment; that is no finding.
    while ((child = fork()) < 0 && errno == EAGAIN)
        usleep(1000);
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(tails[0]);
        close(results[0]);
        std::string tail;
        if (!ReceiveTail(tails[1], tail))
            _exit(0); // not needed after all
        const int code = WindowJob(tail);
        WriteAll(results[1], &code, sizeof code);
        _exit(code);
    }
    close(tails[1]);
    close(results[1]);
    if (child < 0) {
        close(tails[0]);
        close(results[0]);
        return job;
    }
    job.pid = child;
    job.tail_fd = tails[0];
    job.result_fd = results[0];
    return job;
}

// The job's wait status (an exit code of 0 when it passed); -1 when no process could be had.
int RunJob(JobProcess &spare, const std::string &tail) {
    JobProcess job = spare.pid > 0 ? spare : ForkJobProcess();
    spare = JobProcess();
    if (job.pid <= 0)
        return -1;
    const bool sent = SendTail(job.tail_fd, tail);
    spare = ForkJobProcess(); // while the job runs
    int code = 0;
    int status = -1;
    if (sent && ReadAll(job.result_fd, &code, sizeof code)) {
        status = code << 8; // as waitpid gives an exit code; the process ends on its own
    } else {
        // No answer: the process died, and how is the finding.
        while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Close(job);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return status;
}

// Fonts are found and loaded once, in the server, instead of in every job: that is most of
// what a dialog costs the first time. Nothing else of the runtime is touched before a job,
// and the fuzzer's own process never holds them (its leak check would count the font
// library's caches).
void LoadFonts() {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                             "MS Shell Dlg");
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size;
    GetTextExtentPoint32A(dc, "Aa", 2, &size);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
}

// The server: a tail in, the job's wait status out. It ends when the fuzzer does.
[[noreturn]] void ServeJobs(int channel) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    LoadFonts();
    JobProcess spare = ForkJobProcess();
    std::string tail;
    for (;;) {
        if (!ReceiveTail(channel, tail))
            _exit(0);
        const int status = RunJob(spare, tail);
        if (!WriteAll(channel, &status, sizeof status))
            _exit(0);
    }
}

int job_server = -1;

// Where the compiler keeps the coverage counters the fuzzer reads.
extern "C" std::uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern "C" std::uint8_t __stop___sancov_cntrs[] __attribute__((weak));

// The job processes count their coverage where the fuzzer reads it: the counters' pages are
// made shared before the server is forked, so a window job guides the fuzzer as an in-process
// job does. (A counter on a page the section shares with other data stays private.)
void ShareCoverageCounters() {
    if (!__start___sancov_cntrs || !__stop___sancov_cntrs)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(__start___sancov_cntrs) + page - 1) & ~(page - 1);
    const std::uintptr_t end =
        reinterpret_cast<std::uintptr_t>(__stop___sancov_cntrs) & ~(page - 1);
    if (end <= begin)
        return;
    const std::size_t size = end - begin;
    void *shared = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return;
    std::memcpy(shared, reinterpret_cast<void *>(begin), size);
    if (mremap(shared, size, size, MREMAP_MAYMOVE | MREMAP_FIXED,
               reinterpret_cast<void *>(begin)) == MAP_FAILED)
        munmap(shared, size);
}

void StartJobServer() {
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        std::perror("command_tail_fuzz: socketpair");
        std::abort();
    }
    const pid_t server = fork();
    if (server < 0) {
        std::perror("command_tail_fuzz: fork");
        std::abort();
    }
    if (server == 0) {
        close(channel[0]);
        ServeJobs(channel[1]);
    }
    close(channel[1]);
    job_server = channel[0];
}

int RunWindowJobInServer(const std::string &tail) {
    int status = 0;
    if (!SendTail(job_server, tail) || !ReadAll(job_server, &status, sizeof status)) {
        std::fprintf(stderr, "command_tail_fuzz: the job server is gone\n");
        std::abort();
    }
    return status;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_home::Make("command-tail");
    // The jobs are scripted through the headless machine, whatever display the run has.
    setenv("HOSTWIN_DRIVER", "headless", 1);
    ShareCoverageCounters();
    StartJobServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string tail(reinterpret_cast<const char *>(data), size);
    tail.resize(tail.find('\0') == std::string::npos ? tail.size() : tail.find('\0'));

    if (reinterpret_cast<std::uintptr_t>(ParseWindowHandle(tail.c_str())) !=
        ExpectedHandle(tail.c_str()))
        std::abort();

    if (!MakesWindows(ModeLetter(tail))) {
        if (SaverMain(GetModuleHandleA(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT) !=
            ExpectedExitCode(tail))
            std::abort();
        // One process runs these inputs: keep its records from growing.
        hostwin::testing::ClearCalls();
        return 0;
    }

    const int status = RunWindowJobInServer(tail);
    if (status == -1) {
        std::fprintf(stderr, "command_tail_fuzz: no job process\n");
        std::abort();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "command_tail_fuzz: the job's process ended with status 0x%x\n",
                     static_cast<unsigned>(status));
        std::abort();
    }
    return 0;
}
