/*
 * Writes the composed screen as numbered PNG files at a fixed period of clock time.
 * ConfigureFrames sets the directory, the period and the first due time, and RebaseFrames restarts
 * the count from a new origin. WriteFramesBetween then writes what falls due in one step of the
 * clock. An empty directory turns the output off.
 */
#include "headless/headless_frames.h"

#include "drivers/headless/headless.h"
#include "drivers/headless/png.h"

#include <cstdio>
#include <filesystem>

namespace hostwin::backend {

namespace {
std::string frames_dir;
std::uint64_t period = 500;
std::uint64_t next_frame = 0;
unsigned frame_number = 0;
// A jump of the clock over hours would otherwise write the same picture thousands of times.
constexpr std::uint64_t kMaxFramesPerJump = 1000;
} // namespace

void ConfigureFrames(const std::string &directory, std::uint64_t period_ms, std::uint64_t origin) {
    frames_dir = directory;
    period = period_ms == 0 ? 500 : period_ms;
    next_frame = origin + period;
    if (!frames_dir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(frames_dir, ignored);
    }
}

void RebaseFrames(std::uint64_t origin) {
    next_frame = origin + period;
}

void WriteFramesBetween(std::uint64_t from, std::uint64_t to) {
    if (frames_dir.empty() || next_frame > to)
        return;
    // Frames due at or before `from` are not made up for; the next one moves to just after it.
    if (next_frame <= from)
        next_frame = from + 1;
    std::uint64_t written = 0;
    std::optional<std::vector<std::uint32_t>> screen;
    bool composed = false;
    while (next_frame <= to) {
        if (written < kMaxFramesPerJump) {
            // The screen cannot change while the clock jumps: compose it once.
            if (!composed) {
                screen = ComposeScreen();
                composed = true;
            }
            if (screen) {
                char name[32];
                std::snprintf(name, sizeof name, "frame-%04u.png", frame_number++);
                WritePng((std::filesystem::path(frames_dir) / name).string(), ScreenWidth(),
                         ScreenHeight(), *screen);
                ++written;
            }
        }
        // Advances even past the cap or without a screen, so the loop ends: with period 500, a due
        // time of 500 and `to` 1600, frames fall at 500, 1000 and 1500, leaving 2000.
        next_frame += period;
    }
}

} // namespace hostwin::backend
