// The headless backend: where time, the screen, input and frames come from when no display
// is attached. Time is virtual: it moves only when the program waits or sleeps.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hostwin::backend {

// Reads HOSTWIN_SCREEN, HOSTWIN_INPUT, HOSTWIN_RUN_MS, HOSTWIN_FRAMES_DIR, HOSTWIN_FRAME_MS.
void InitFromEnvironment();

// --- virtual clock -------------------------------------------------------------------------
std::uint64_t Now();
// Moves the clock forward to `t` (never back), writing the frames that fall in between.
void AdvanceTo(std::uint64_t t);
// Places the clock anywhere (used to test the 32-bit wrap); no frames are written.
void SetNow(std::uint64_t t);
// The clock when the runtime started; scripted times in the environment count from here.
std::uint64_t StartTime();

// --- screen ----------------------------------------------------------------------------------
int ScreenWidth();
int ScreenHeight();
void SetScreenSize(int width, int height);

// A top-level window's pixels, 0x00RRGGBB, row after row from the top.
class Framebuffer {
  public:
    Framebuffer(int width, int height);
    void Resize(int width, int height);
    int Width() const {
        return width_;
    }
    int Height() const {
        return height_;
    }
    std::uint32_t *Pixels() {
        return pixels_.data();
    }
    const std::uint32_t *Pixels() const {
        return pixels_.data();
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// What the screen shows, provided by the window manager: nullopt when no top-level window
// exists (then no frame is written).
using ScreenComposer = std::function<std::optional<std::vector<std::uint32_t>>()>;
void SetScreenComposer(ScreenComposer composer);
std::optional<std::vector<std::uint32_t>> ComposeScreen();

// --- scripted input --------------------------------------------------------------------------
enum class EventKind { Move, Key, Button, Call };
struct InputEvent {
    std::uint64_t at = 0;
    EventKind kind = EventKind::Call;
    int x = 0, y = 0;             // Move: screen position
    UINT vk = 0;                  // Key
    bool down = false;            // Key, Button
    bool alt = false;             // Key
    int button = 0;               // Button: 0 left, 1 right, 2 middle
    std::function<void()> action; // Call
};
void Schedule(InputEvent event);
std::optional<std::uint64_t> NextEventTime();
// The earliest event due at `now`, in the order scheduled among equal times.
std::optional<InputEvent> TakeDueEvent(std::uint64_t now);

// --- idle --------------------------------------------------------------------------------------
void SetIdleHandler(std::function<void()> handler);
// The program could only wait for ever: runs the handler, or reports and ends the process.
void Idle();

} // namespace hostwin::backend
