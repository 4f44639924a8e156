// A full-screen saver on a real X server against the same saver headless: the processor time
// of the saver's process per minute of its run, and the pixels each animation step sends to the
// server against a full frame. The X server is a private Xvfb at 1920 x 1080; the picture is a
// 256 x 256 bitmap at the default 500 ms interval. X11Floor runs the built velmora beside the
// bare X11 floor program, each on a server of its own at the same time, so that both meet the
// same load: their processor time per minute and velmora's memory.
#include <windows.h>

#include <hostwin/testing.h>

#include "private_x_server.h"
#include "saver_home.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include "shell.h"
}

namespace {

// Runs the saver in child processes and reports their processor time per minute, with the pixels
// sent per flush where there are any. Saver prepares a home and an Xvfb, then RunSaver forks one
// saver per iteration and collects its flush sizes through a pipe and its usage through wait4. A
// headless run is ended by keys scheduled on the runtime's clock, an X11 run by a key event the
// parent sends after sleeping for the real time. WakeFloor measures a child that only sleeps.
constexpr int kScreenWidth = 1920, kScreenHeight = 1080, kSide = 256;

// The result of one saver process: user plus system time, and the pixel count of each flush in
// order.
struct Run {
    double cpu_seconds = 0;
    std::vector<std::uint64_t> per_flush;
};

// One saver process for `seconds` of its clock, ended by a key as a user would.
Run RunSaver(const std::string &home, const std::string &display, int seconds) {
    int out[2];
    Run run;
    if (pipe(out) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        setenv("HOSTWIN_HOME", home.c_str(), 1);
        if (display.empty()) {
            setenv("HOSTWIN_DRIVER", "headless", 1);
            setenv("HOSTWIN_SCREEN", "1920x1080", 1);
            hostwin::testing::ScheduleKey(hostwin::testing::Now() + seconds * 1000ull, VK_SPACE,
                                          true);
            hostwin::testing::ScheduleKey(hostwin::testing::Now() + seconds * 1000ull, VK_SPACE,
                                          false);
        } else {
            setenv("HOSTWIN_DRIVER", "x11", 1);
            setenv("DISPLAY", display.c_str(), 1);
        }
        char tail[] = "/s";
        SaverMain(GetModuleHandleA(nullptr), nullptr, tail, SW_SHOWDEFAULT);
        const auto sent = hostwin::testing::PixelsSentPerFlush();
        if (!sent.empty())
            (void)!write(out[1], sent.data(), sent.size() * sizeof sent[0]);
        _exit(0);
    }
    close(out[1]);
    if (!display.empty()) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        if (Display *d = XOpenDisplay(display.c_str())) {
            const KeyCode space = XKeysymToKeycode(d, XStringToKeysym("space"));
            XTestFakeKeyEvent(d, space, True, 0);
            XTestFakeKeyEvent(d, space, False, 0);
            XSync(d, False);
            XCloseDisplay(d);
        }
    }
    std::uint64_t value = 0;
    while (read(out[0], &value, sizeof value) == sizeof value)
        run.per_flush.push_back(value);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.cpu_seconds = bench::CpuSeconds(usage);
    return run;
}

void Saver(benchmark::State &state, bool x11) {
    const int seconds = static_cast<int>(state.range(0));
    const bench::SaverHome made("x11", kSide, "Sound=1\r\nWavFile=C:\\none.wav\r\n");
    const std::string &home = made.Path();
    const private_x::Server server(kScreenWidth, kScreenHeight);
    if (x11 && !server.Ok()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    double cpu = 0;
    std::vector<std::uint64_t> steps;
    for (auto _ : state) {
        Run run = RunSaver(home, x11 ? server.Name() : std::string(), seconds);
        cpu += run.cpu_seconds;
        // The first sends are the whole screen coming up; the rest are steps.
        if (run.per_flush.size() > 2)
            steps.insert(steps.end(), run.per_flush.begin() + 2, run.per_flush.end());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_minute"] = cpu * 1000.0 * 60.0 / seconds / iterations;
    if (!steps.empty()) {
        std::sort(steps.begin(), steps.end());
        state.counters["step_pixels_max"] = static_cast<double>(steps.back());
        state.counters["step_pixels_median"] = static_cast<double>(steps[steps.size() / 2]);
        state.counters["step_limit"] = (kSide + 2.0) * (kSide + 2.0);
        state.counters["full_frame"] = double(kScreenWidth) * kScreenHeight;
    }
}

// What waking twice a second costs a process that does nothing else: the floor of any saver on
// a real clock, which the headless driver's virtual clock does not pay.
void WakeFloor(benchmark::State &state) {
    const int seconds = static_cast<int>(state.range(0));
    double cpu = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            for (int i = 0; i < seconds * 2; ++i)
                poll(nullptr, 0, 500);
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        cpu += bench::CpuSeconds(usage);
    }
    state.counters["cpu_ms_per_minute"] =
        cpu * 1000.0 * 60.0 / seconds / static_cast<double>(state.iterations());
}

// A program started on `display` with `args`, ended by SIGTERM after `seconds`, as a host ends a
// saver; its memory is read just before.
struct Program {
    pid_t pid = -1;
    double cpu_seconds = 0;
    long rss_peak_kb = -1; // VmHWM
    long pss_kb = -1;
};

Program Start(const char *path, const char *arg, const std::string &display,
              const std::string &home) {
    Program program;
    program.pid = fork();
    if (program.pid == 0) {
        for (const char *name :
             {"HOSTWIN_CLOCK", "HOSTWIN_RUN_MS", "HOSTWIN_INPUT", "HOSTWIN_FRAMES_DIR",
              "HOSTWIN_AUDIO", "HOSTWIN_SCREEN", "WAYLAND_DISPLAY", "XSCREENSAVER_WINDOW"})
            unsetenv(name);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOSTWIN_DRIVER", "x11", 1);
        setenv("HOSTWIN_HOME", home.c_str(), 1);
        execl(path, path, arg, static_cast<char *>(nullptr));
        _exit(127);
    }
    return program;
}

// The first number on the line of /proc/PID/`file` that starts with `key`.
long ProcKb(pid_t pid, const char *file, const char *key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    return -1;
}

void End(Program &program) {
    if (program.pid <= 0)
        return;
    program.rss_peak_kb = ProcKb(program.pid, "status", "VmHWM:");
    program.pss_kb = ProcKb(program.pid, "smaps_rollup", "Pss:");
    kill(program.pid, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(program.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    program.cpu_seconds = bench::CpuSeconds(usage);
}

void X11Floor(benchmark::State &state) {
    const int seconds = static_cast<int>(state.range(0));
    const bench::SaverHome made("x11", kSide, "Sound=1\r\nWavFile=C:\\none.wav\r\n");
    const std::string &home = made.Path();
    const private_x::Server velmora_server(kScreenWidth, kScreenHeight);
    const private_x::Server floor_server(kScreenWidth, kScreenHeight);
    if (home.empty() || !velmora_server.Ok() || !floor_server.Ok()) {
        state.SkipWithError("no home or Xvfb did not start");
        return;
    }
    Program velmora, floor;
    for (auto _ : state) {
        velmora = Start(VELMORA_BINARY, "/s", velmora_server.Name(), home);
        floor = Start(BARE_X11_FLOOR, floor_server.Name().c_str(), floor_server.Name(), home);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        End(velmora);
        End(floor);
    }
    const double per_minute = 1000.0 * 60.0 / seconds;
    state.counters["velmora_cpu_ms_per_minute"] = velmora.cpu_seconds * per_minute;
    state.counters["floor_cpu_ms_per_minute"] = floor.cpu_seconds * per_minute;
    state.counters["velmora_over_floor"] =
        floor.cpu_seconds > 0 ? velmora.cpu_seconds / floor.cpu_seconds : 0;
    state.counters["velmora_rss_peak_mb"] = velmora.rss_peak_kb / 1024.0;
    state.counters["velmora_pss_mb"] = velmora.pss_kb / 1024.0;
    state.counters["floor_rss_peak_mb"] = floor.rss_peak_kb / 1024.0;
    state.counters["floor_pss_mb"] = floor.pss_kb / 1024.0;
}

// velmora's memory over a minute by itself: peak RSS, and at the end its RSS and the part of it
// that is the frame shared with the server. Arguments: the step interval in ms (10: the picture
// walks over the whole screen in the minute) and whether the installed chime plays (its first
// sound comes 30 s in, and loads the sound library).
void X11Memory(benchmark::State &state) {
    const int speed = static_cast<int>(state.range(0));
    const bool chime = state.range(1) != 0;
    const bench::SaverHome made("x11", kSide, "");
    const std::string &home = made.Path();
    const private_x::Server server(kScreenWidth, kScreenHeight);
    if (home.empty() || !server.Ok()) {
        state.SkipWithError("no home or Xvfb did not start");
        return;
    }
    if (chime)
        std::filesystem::copy_file(CHIME_WAV, home + "/drive_c/chime.wav");
    std::ofstream(home + "/drive_c/windows/velmora.ini", std::ios::binary | std::ios::trunc)
        << "[Velmora Screen Saver]\r\nSpeed=" << speed
        << "\r\nBitFile=C:\\bench.bmp\r\nSound=1\r\nWavFile=C:\\"
        << (chime ? "chime.wav" : "none.wav") << "\r\n";
    Program velmora;
    long rss_end_kb = -1, shared_end_kb = -1;
    for (auto _ : state) {
        velmora = Start(VELMORA_BINARY, "/s", server.Name(), home);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        rss_end_kb = ProcKb(velmora.pid, "status", "VmRSS:");
        shared_end_kb = ProcKb(velmora.pid, "status", "RssShmem:");
        End(velmora);
    }
    state.counters["cpu_ms_per_minute"] = velmora.cpu_seconds * 1000.0;
    state.counters["rss_peak_mb"] = velmora.rss_peak_kb / 1024.0;
    state.counters["rss_end_mb"] = rss_end_kb / 1024.0;
    state.counters["shared_frame_end_mb"] = shared_end_kb / 1024.0;
}

void Headless(benchmark::State &state) {
    Saver(state, false);
}

void X11(benchmark::State &state) {
    Saver(state, true);
}

} // namespace

BENCHMARK(WakeFloor)->Arg(10)->Arg(60)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Headless)->Arg(10)->Arg(60)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(X11)->Arg(10)->Arg(60)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(X11Memory)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({10, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(X11Floor)
    ->Arg(60)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
