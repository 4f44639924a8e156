// Command line, start-up information and the end of the process.
#include "core/runtime.h"
#include "kernel/cmdline.h"
#include "core/host_conventions.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hostwin::kernel {

namespace {

// Allocated once and never destroyed, so the pointer GetCommandLineA gave out outlives static
// destruction at exit.
std::string &CommandLine() {
    static auto *text = new std::string();
    return *text;
}
// A flag of its own, since an empty command line is a valid one and must not be replaced from
// /proc.
bool command_line_set = false;

// Only the program name is quoted, and only when it has a space: {"/a b", "c d"} becomes "/a b" c
// d, with the later arguments joined as they are.
std::string Build(const std::vector<std::string> &args) {
    std::string line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i == 0 && args[0].find(' ') != std::string::npos)
            line += '"' + args[0] + '"';
        else {
            if (i > 0)
                line += ' ';
            line += args[i];
        }
    }
    return line;
}

// Without hostwin's main (a test calling program code directly) the command line is the
// one the process was started with.
void EnsureCommandLine() {
    if (command_line_set)
        return;
    command_line_set = true;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    // Each argument ends in a NUL: for "a\0b\0" start goes 0, 2, 4 and the loop ends. Empty
    // arguments are kept.
    while (start < raw.size()) {
        const auto end = raw.find('\0', start);
        args.push_back(
            raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    CommandLine() = Build(args);
}

} // namespace

void SetCommandLineFromArguments(int argc, char **argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        args.emplace_back(argv[i]);
    // Has to run before Build, which joins args as this call leaves them.
    core::SetRequestedHostWindow(
        core::TakeHostConventions(args, std::getenv("XSCREENSAVER_WINDOW")));
    CommandLine() = Build(args);
    command_line_set = true;
}

void SetCommandLineText(const char *text) {
    CommandLine() = text ? text : "";
    command_line_set = true;
}

} // namespace hostwin::kernel

LPSTR WINAPI GetCommandLineA(void) {
    hostwin::core::Init();
    hostwin::kernel::EnsureCommandLine();
    // Points into the stored string itself, so setting the command line again may invalidate it.
    return hostwin::kernel::CommandLine().data();
}

VOID WINAPI GetStartupInfoA(LPSTARTUPINFOA info) {
    hostwin::core::Init();
    if (!info)
        return;
    std::memset(info, 0, sizeof *info);
    info->cb = sizeof *info;
    if (const char *show = std::getenv("HOSTWIN_SHOW_WINDOW"); show && *show) {
        char *end = nullptr;
        const long value = std::strtol(show, &end, 10);
        // The whole text must be a decimal number that fits a WORD: "3" is taken, while "3x", "-1"
        // and "70000" leave the flag clear and wShowWindow 0.
        if (end && *end == '\0' && value >= 0 && value <= 0xFFFF) {
            info->dwFlags = STARTF_USESHOWWINDOW;
            info->wShowWindow = static_cast<WORD>(value);
        }
    }
}

VOID WINAPI ExitProcess(UINT code) {
    // Runs atexit handlers and static destructors; a waiting parent sees only the low 8 bits, so
    // 256 reads as 0.
    std::exit(static_cast<int>(code));
}

DWORD WINAPI GetCurrentProcessId(void) {
    return static_cast<DWORD>(getpid());
}

DWORD WINAPI GetCurrentThreadId(void) {
    // The kernel's thread number, which in the main thread equals the process id.
    return static_cast<DWORD>(syscall(SYS_gettid));
}
