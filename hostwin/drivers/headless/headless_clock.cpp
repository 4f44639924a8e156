#include "drivers/headless/headless.h"
#include "headless/headless_frames.h"
#include "drivers/audio/audio.h"

namespace hostwin::backend {

namespace {
constexpr std::uint64_t kStartMs = 60000;
std::uint64_t now_ms = kStartMs;
std::uint64_t start_ms = kStartMs;
} // namespace

std::uint64_t Now() {
    return now_ms;
}

std::uint64_t StartTime() {
    return start_ms;
}

void AdvanceTo(std::uint64_t t) {
    if (t <= now_ms)
        return;
    const auto from = now_ms;
    now_ms = t;
    // A sound reads its samples from the program's memory as the time passes over them.
    audio::TimePassed(t);
    WriteFramesBetween(from, t);
}

void SetNow(std::uint64_t t) {
    now_ms = t;
    RebaseFrames(t);
}

} // namespace hostwin::backend
