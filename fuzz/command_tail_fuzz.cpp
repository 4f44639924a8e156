// Any command tail gives the exit code its mode letter stands for, and never a crash.
#include <windows.h>

#include <hostwin/testing.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char home[] = "/tmp/velmora-fuzz-XXXXXX";
    if (mkdtemp(home) != nullptr)
        setenv("HOSTWIN_HOME", home, 1);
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

    // The program keeps its window state process-wide: those jobs get a process of their own.
    // A busy machine may refuse a process for a moment; that is no finding.
    pid_t child;
    while ((child = fork()) < 0 && errno == EAGAIN)
        usleep(1000);
    if (child == 0) {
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
        long long result =
            SaverMain(GetModuleHandleA(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT);
        if (result != ExpectedExitCode(tail)) {
            std::fprintf(stderr, "command_tail_fuzz: the job ended with %lld, not %lld\n", result,
                         ExpectedExitCode(tail));
            _exit(2);
        }
        _exit(0);
    }
    // libFuzzer's own timer signal may interrupt the wait: it is not the job's end.
    int status = 0;
    pid_t waited = -1;
    if (child > 0)
        while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
    if (child < 0 || waited != child) {
        std::fprintf(stderr, "command_tail_fuzz: no job process (%s)\n", std::strerror(errno));
        std::abort();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "command_tail_fuzz: the job's process ended with status 0x%x\n",
                     static_cast<unsigned>(status));
        std::abort();
    }
    return 0;
}
