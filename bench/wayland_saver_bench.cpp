// A full-screen saver on a Wayland compositor and on an X server, each against a bare program
// that makes the same drawing and the same sends there: the processor time of each process per
// minute of its run. The bare programs are the floor: what any program pays to show the same
// steps through that display's own means. The compositor is a private headless sway with one
// 1920 x 1080 output, the X server a private Xvfb of that size; the picture is a 256 x 256
// bitmap at the default 500 ms interval, as in x11_saver_bench.
#include <windows.h>

#include "bare_floor.h"
#include "bare_x11.h"
#include "private_x_server.h"
#include "saver_home.h"
#include "sway_fixture.h"

#include "layer-shell-client-protocol.h"

#include <benchmark/benchmark.h>

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include "shell.h"
}

namespace {

constexpr int kWidth = bench::kFloorWidth, kHeight = bench::kFloorHeight, kSide = bench::kFloorSide,
              kStepMs = bench::kFloorStepMs;

// Runs `body` in a child for `seconds`, ends it with SIGTERM, and gives its processor time.
// The first number on the line of /proc/PID/status that starts with `key`, in kB.
long StatusKb(pid_t pid, const char *key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    // Reached when the process is gone or its status has no such line.
    return -1;
}

// The child's memory just before its end: peak RSS, and the RSS of memory it shares (its
// buffers with the compositor).
struct Memory {
    // Both stay at -1 until TimeChild has read them.
    long peak_kb = -1;
    long shared_kb = -1;
};

// The body runs in a fork, so whatever it does to the environment or to globals stays out of this
// process. The time comes from wait4 for this one child, so the compositor or X server is not
// counted. With `memory` given, the child's figures are read too.
template <typename Body> double TimeChild(int seconds, Body body, Memory *memory = nullptr) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        // Leaves without running the exit handlers and static destructors copied from the parent,
        // which belong to the benchmark program.
        _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Read before the signal, because an ended process no longer has memory lines in its status.
    if (memory)
        *memory = {StatusKb(child, "VmHWM:"), StatusKb(child, "RssShmem:")};
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return bench::CpuSeconds(usage);
}

// --- the bare Wayland program -------------------------------------------------------------

struct Bare {
    // Filled by the registry listener during the first roundtrip; a global that the compositor
    // does not offer stays null.
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    zwlr_layer_shell_v1 *layers = nullptr;
    wl_output *output = nullptr;
    bool configured = false;
};

// One of two screen-sized buffers shared with the compositor. `busy` holds from the commit until
// the release event, and while it is set the pixels must not be written. `stale` lists the
// rectangles that have changed in the frame since this buffer was last brought up to date.
struct BareBuffer {
    wl_buffer *buffer = nullptr;
    std::uint32_t *pixels = nullptr;
    bool busy = false;
    std::vector<bench::Changed> stale;
};

// Connects, binds the globals, makes an overlay surface and waits for its first configure, then
// creates two shared buffers. Each step draws into a private frame, brings a free buffer up to
// date from it, commits that buffer and serves the connection until the next deadline. It returns
// early when the connection, a needed global or a buffer's memory cannot be had.
void BareWayland() {
    bench::CatchEnd();
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return;
    Bare bare;
    // Static, since the library keeps the pointer and not a copy. The lambdas capture nothing, so
    // they convert to C callbacks, and their state arrives through `data`.
    static const wl_registry_listener registry_listener = {
        [](void *data, wl_registry *r, std::uint32_t name, const char *interface, std::uint32_t) {
            // The compositor is bound at version 4 because wl_surface_damage_buffer, used below,
            // needs it. Of several outputs the first announced is kept.
            auto &b = *static_cast<Bare *>(data);
            if (!std::strcmp(interface, wl_compositor_interface.name))
                b.compositor = static_cast<wl_compositor *>(
                    wl_registry_bind(r, name, &wl_compositor_interface, 4));
            else if (!std::strcmp(interface, wl_shm_interface.name))
                b.shm = static_cast<wl_shm *>(wl_registry_bind(r, name, &wl_shm_interface, 1));
            else if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name))
                b.layers = static_cast<zwlr_layer_shell_v1 *>(
                    wl_registry_bind(r, name, &zwlr_layer_shell_v1_interface, 1));
            else if (!std::strcmp(interface, wl_output_interface.name) && !b.output)
                b.output =
                    static_cast<wl_output *>(wl_registry_bind(r, name, &wl_output_interface, 1));
        },
        [](void *, wl_registry *, std::uint32_t) {},
    };
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &bare);
    // Returns once the server has answered, by which time the globals it announced have gone
    // through the listener.
    wl_display_roundtrip(display);
    if (!bare.compositor || !bare.shm || !bare.layers)
        return;
    wl_surface *surface = wl_compositor_create_surface(bare.compositor);
    zwlr_layer_surface_v1 *layer = zwlr_layer_shell_v1_get_layer_surface(
        bare.layers, surface, bare.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "bench");
    static const zwlr_layer_surface_v1_listener layer_listener = {
        [](void *data, zwlr_layer_surface_v1 *l, std::uint32_t serial, std::uint32_t,
           std::uint32_t) {
            zwlr_layer_surface_v1_ack_configure(l, serial);
            static_cast<Bare *>(data)->configured = true;
        },
        [](void *, zwlr_layer_surface_v1 *) {},
    };
    zwlr_layer_surface_v1_add_listener(layer, &layer_listener, &bare);
    // 15 sets all four edge bits (1 + 2 + 4 + 8). With no size requested, the compositor stretches
    // the surface between the edges.
    zwlr_layer_surface_v1_set_anchor(layer, 15);
    // With -1 the surface is not moved aside for space that panels have reserved.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, 1);
    // This commit carries no buffer on purpose: it asks for the configure event, which must be
    // acknowledged before a buffer may be attached.
    wl_surface_commit(surface);
    // Each dispatch blocks until events arrive; a negative result, for a broken connection, ends
    // the wait.
    while (!bare.configured && wl_display_dispatch(display) >= 0) {
    }
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 4;
    BareBuffer buffers[2];
    for (auto &b : buffers) {
        const int fd = memfd_create("bench", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0)
            return;
        b.pixels = static_cast<std::uint32_t *>(
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        wl_shm_pool *pool = wl_shm_create_pool(bare.shm, fd, static_cast<std::int32_t>(bytes));
        b.buffer =
            wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, kWidth * 4, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive and the mapping outlasts its descriptor, so
        // both can go at once.
        wl_shm_pool_destroy(pool);
        close(fd);
        static const wl_buffer_listener release = {
            [](void *data, wl_buffer *) { static_cast<BareBuffer *>(data)->busy = false; }};
        wl_buffer_add_listener(b.buffer, &release, &b);
        // A new buffer is stale all over, so its first use copies the whole frame.
        b.stale.push_back({0, 0, kWidth, kHeight});
    }
    std::vector<std::uint32_t> frame(std::size_t(kWidth) * kHeight, 0);
    auto next = std::chrono::steady_clock::now();
    for (int step = 0; !bench::Ending(); ++step) {
        const bench::Changed changed = bench::Step(frame, step);
        // Both buffers miss the new step, whichever is sent next. If buffer 0 takes step 0 and is
        // still held at step 1, buffer 1 then copies the full screen and both steps' rectangles.
        for (auto &b : buffers)
            b.stale.push_back(changed);
        // With both buffers held this is null: nothing is sent in that step, and the rectangles
        // wait in the stale lists.
        BareBuffer *free_one = !buffers[0].busy   ? &buffers[0]
                               : !buffers[1].busy ? &buffers[1]
                                                  : nullptr;
        if (free_one) {
            for (const bench::Changed &r : free_one->stale)
                for (int y = r.top; y < r.bottom; ++y)
                    std::memcpy(free_one->pixels + y * kWidth + r.left,
                                frame.data() + y * kWidth + r.left,
                                static_cast<std::size_t>(r.right - r.left) * 4);
            free_one->stale.clear();
            wl_surface_attach(surface, free_one->buffer, 0, 0);
            wl_surface_damage_buffer(surface, changed.left, changed.top,
                                     changed.right - changed.left, changed.bottom - changed.top);
            wl_surface_commit(surface);
            // From here the compositor may read the pixels, until its release event clears the
            // flag.
            free_one->busy = true;
        }
        next += std::chrono::milliseconds(kStepMs);
        // Waits for the next step on the connection, answering what the compositor sends.
        for (;;) {
            // Runs the queued callbacks, among them buffer releases; the flush then pushes out the
            // commit before the wait.
            wl_display_dispatch_pending(display);
            wl_display_flush(display);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                next - std::chrono::steady_clock::now());
            // A remainder under one millisecond is cut to 0 and ends the wait slightly early. This
            // does not add up, as `next` moves by fixed amounts.
            if (left.count() <= 0 || bench::Ending())
                break;
            // Fails while events are still queued; going round again dispatches them first.
            if (wl_display_prepare_read(display) != 0)
                continue;
            pollfd fd{wl_display_get_fd(display), POLLIN, 0};
            // A successful prepare must be matched by a read or a cancel. SIGTERM interrupts the
            // poll, which takes the cancel branch, and the check above then ends the loop.
            if (poll(&fd, 1, static_cast<int>(left.count())) > 0)
                wl_display_read_events(display);
            else
                wl_display_cancel_read(display);
        }
    }
}

// --- the saver ------------------------------------------------------------------------------

void Saver(const std::string &home, const std::map<std::string, std::string> &env) {
    // Meant to run in the child of TimeChild, as it changes the environment of the whole process
    // before SaverMain starts.
    setenv("HOSTWIN_HOME", home.c_str(), 1);
    unsetenv("HOSTWIN_SCREEN");
    for (const auto &[key, value] : env) {
        // An empty value means that the variable is to be removed, not set to nothing.
        if (value.empty())
            unsetenv(key.c_str());
        else
            setenv(key.c_str(), value.c_str(), 1);
    }
    // A writable array, because a string literal cannot be passed as a plain char pointer.
    char tail[] = "/s";
    SaverMain(GetModuleHandleA(nullptr), nullptr, tail, SW_SHOWDEFAULT);
}

// Scales the total to one minute and one round: 0.2 s of processor time over 30 s gives 400 ms.
void Report(benchmark::State &state, double cpu, int seconds) {
    state.counters["cpu_ms_per_minute"] =
        cpu * 1000.0 * 60.0 / seconds / static_cast<double>(state.iterations());
}

// The saver's environment on `sway`; false, with the case skipped, when sway did not start.
bool SaverEnvironment(benchmark::State &state, const wayland_test::Sway &sway,
                      std::map<std::string, std::string> &env) {
    if (!sway.Ok()) {
        state.SkipWithError("sway did not start");
        return false;
    }
    env = sway.ClientEnvironment();
    env["HOSTWIN_DRIVER"] = "wayland";
    return true;
}

// The home and the compositor are made once, outside the loop, and live until the function
// returns, after the last child has been waited for.
void WaylandSaver(benchmark::State &state) {
    const int seconds = static_cast<int>(state.range(0));
    const bench::SaverHome made("wayland", kSide, "Sound=0\r\n");
    const std::string &home = made.Path();
    wayland_test::Sway sway({{kWidth, kHeight}});
    std::map<std::string, std::string> env;
    if (!SaverEnvironment(state, sway, env))
        return;
    double cpu = 0;
    for (auto _ : state)
        cpu += TimeChild(seconds, [&] { Saver(home, env); });
    Report(state, cpu, seconds);
}

// The saver at a 10 ms step, at which its picture walks over the whole screen within the
// minute: what its memory comes to (the process is a fork of this one, so its RSS holds this
// program's pages too; the shared part is the buffers alone).
void WaylandMemory(benchmark::State &state) {
    const bench::SaverHome made("wayland", kSide, "");
    const std::string &home = made.Path();
    // Replaces the settings that SaverHome wrote, since those fix Speed at 500.
    std::ofstream(home + "/drive_c/windows/velmora.ini", std::ios::binary | std::ios::trunc)
        << "[Velmora Screen Saver]\r\nSpeed=10\r\nBitFile=C:\\bench.bmp\r\nSound=0\r\n";
    wayland_test::Sway sway({{kWidth, kHeight}});
    std::map<std::string, std::string> env;
    if (!SaverEnvironment(state, sway, env))
        return;
    Memory memory;
    double cpu = 0;
    for (auto _ : state)
        cpu += TimeChild(
            60, [&] { Saver(home, env); }, &memory);
    Report(state, cpu, 60);
    // The status file counts in kB, so dividing by 1024 gives MB.
    state.counters["rss_peak_mb"] = memory.peak_kb / 1024.0;
    state.counters["shared_end_mb"] = memory.shared_kb / 1024.0;
}

void WaylandFloor(benchmark::State &state) {
    const int seconds = static_cast<int>(state.range(0));
    wayland_test::Sway sway({{kWidth, kHeight}});
    if (!sway.Ok()) {
        state.SkipWithError("sway did not start");
        return;
    }
    const auto env = sway.ClientEnvironment();
    double cpu = 0;
    for (auto _ : state)
        cpu += TimeChild(seconds, [&] {
            // Set in the child, so that wl_display_connect(nullptr) finds this sway through the
            // environment and the benchmark process keeps its own.
            for (const auto &[key, value] : env)
                value.empty() ? unsetenv(key.c_str()) : setenv(key.c_str(), value.c_str(), 1);
            BareWayland();
        });
    Report(state, cpu, seconds);
}

void X11Saver(benchmark::State &state) {
    const int seconds = static_cast<int>(state.range(0));
    const bench::SaverHome made("wayland", kSide, "Sound=0\r\n");
    const std::string &home = made.Path();
    const private_x::Server server(kWidth, kHeight);
    if (!server.Ok()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // The empty WAYLAND_DISPLAY makes Saver unset it, so the child is left with just the X
    // display.
    const std::map<std::string, std::string> env{
        {"HOSTWIN_DRIVER", "x11"}, {"DISPLAY", server.Name()}, {"WAYLAND_DISPLAY", ""}};
    double cpu = 0;
    for (auto _ : state)
        cpu += TimeChild(seconds, [&] { Saver(home, env); });
    Report(state, cpu, seconds);
}

void X11Floor(benchmark::State &state) {
    const int seconds = static_cast<int>(state.range(0));
    const private_x::Server server(kWidth, kHeight);
    if (!server.Ok()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    double cpu = 0;
    // The server's name goes straight to XOpenDisplay, so this child needs no change to its
    // environment.
    for (auto _ : state)
        cpu += TimeChild(seconds, [&] { bench::BareX11(server.Name()); });
    Report(state, cpu, seconds);
}

} // namespace

// The parent sleeps while the child runs, so real time is the sensible clock here; the result
// itself is in the counters. One iteration already lasts the 60 seconds given as the argument.
BENCHMARK(WaylandFloor)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaylandSaver)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaylandMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(X11Floor)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(X11Saver)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
