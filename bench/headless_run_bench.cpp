// A person's saver without a display and without a run length (started over SSH, or by a host
// that has no display yet): the built velmora binary, left running for `seconds`, then ended by
// SIGTERM as a host ends it. Reports its processor time as a share of one core, its resident
// memory at the end and how much it grew after the first second.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

double Seconds(const timeval &t) {
    return t.tv_sec + t.tv_usec / 1e6;
}

void HeadlessRunWithoutEnd(benchmark::State &state) {
    const int seconds = static_cast<int>(state.range(0));
    char home[] = "/tmp/velmora-headless-run-XXXXXX";
    if (!mkdtemp(home)) {
        state.SkipWithError("no temporary home");
        return;
    }
    double cpu_share = 0, growth_kb_per_s = 0, rss_kb = 0;
    int exit_code = -1;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            // Nothing that asks for a test's virtual clock, and no display.
            for (const char *name :
                 {"HOSTWIN_CLOCK", "HOSTWIN_RUN_MS", "HOSTWIN_INPUT", "HOSTWIN_FRAMES_DIR",
                  "HOSTWIN_AUDIO", "DISPLAY", "WAYLAND_DISPLAY", "XSCREENSAVER_WINDOW"})
                unsetenv(name);
            setenv("HOSTWIN_DRIVER", "headless", 1);
            setenv("HOSTWIN_HOME", home, 1);
            execl(VELMORA_BINARY, VELMORA_BINARY, "/s", static_cast<char *>(nullptr));
            _exit(127);
        }
        sleep(1);
        const long first = ResidentKb(child);
        sleep(static_cast<unsigned>(seconds - 1));
        const long last = ResidentKb(child);
        kill(child, SIGTERM);
        int status = 0;
        rusage usage{};
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        cpu_share += (Seconds(usage.ru_utime) + Seconds(usage.ru_stime)) / seconds;
        growth_kb_per_s += static_cast<double>(last - first) / (seconds - 1);
        rss_kb += static_cast<double>(last);
        exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["cpu_percent_of_a_core"] = benchmark::Counter(100 * cpu_share / runs);
    state.counters["rss_growth_kb_per_s"] = benchmark::Counter(growth_kb_per_s / runs);
    state.counters["rss_kb_at_end"] = benchmark::Counter(rss_kb / runs);
    state.counters["exit_code_on_sigterm"] = benchmark::Counter(exit_code);
    std::string remove = std::string("rm -rf '") + home + "'";
    if (std::system(remove.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", home);
}

BENCHMARK(HeadlessRunWithoutEnd)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
