// An idle saver at the default interval: the loop blocks between ticks, so the processor time it
// takes is the time of the ticks themselves. Reported per minute of the saver's own clock.
#include <windows.h>

#include <hostwin/testing.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include "shell.h"
}

namespace {

double CpuSecondsOfChildren() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each run is a fresh saver process that runs `minutes` of its clock at the default 500 ms.
void IdleSaver(benchmark::State &state) {
    const int minutes = static_cast<int>(state.range(0));
    char home[] = "/tmp/velmora-idle-XXXXXX";
    mkdtemp(home);
    double cpu = 0;
    for (auto _ : state) {
        const double before = CpuSecondsOfChildren();
        pid_t child = fork();
        if (child == 0) {
            setenv("HOSTWIN_HOME", home, 1);
            hostwin::testing::ScheduleKey(hostwin::testing::Now() + minutes * 60000ull, VK_SPACE,
                                          true);
            char tail[] = "/s";
            _exit(SaverMain(GetModuleHandleA(nullptr), nullptr, tail, SW_SHOWDEFAULT));
        }
        int status = 0;
        waitpid(child, &status, 0);
        cpu += CpuSecondsOfChildren() - before;
    }
    state.counters["cpu_ms_per_saver_minute"] =
        benchmark::Counter(cpu * 1000 / minutes / static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(IdleSaver)->Arg(60)->Iterations(3)->Unit(benchmark::kMillisecond);
