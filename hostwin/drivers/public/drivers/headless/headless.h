// The headless driver: where time, the screen, input and frames come from when no display
// is attached. Time is virtual: it moves only when the program waits or sleeps.
#pragma once

#include "drivers/driver.h"
#include "drivers/driver_testing.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hostwin::backend {

// Reads HOSTWIN_SCREEN, HOSTWIN_INPUT, HOSTWIN_RUN_MS, HOSTWIN_FRAMES_DIR, HOSTWIN_FRAME_MS.
void InitFromEnvironment();

// The virtual clock is for tests, which ask for it: a run length, a scripted input, frames
// written at set times, HOSTWIN_CLOCK=virtual, or the testing API in the process. A person's
// run without a display keeps the real clock and sleeps between timers.
bool TestAsksForVirtualClock();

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

// What the screen shows, provided by the window manager: nullopt when no top-level window
// exists (then no frame is written).
using ScreenComposer = driver::Testing::ScreenComposer;
void SetScreenComposer(ScreenComposer composer);
std::optional<std::vector<std::uint32_t>> ComposeScreen();

// --- scripted input --------------------------------------------------------------------------
using driver::EventKind;
using driver::InputEvent;
void Schedule(InputEvent event);
// A test's action, run at `at` in its place among the scripted input.
void ScheduleCall(std::uint64_t at, std::function<void()> action);
std::optional<std::uint64_t> NextEventTime();
// The earliest event due at `now`, in the order scheduled among equal times; a due action is
// run here, and gives an event of kind Ran.
std::optional<InputEvent> TakeDueEvent(std::uint64_t now);

// --- idle --------------------------------------------------------------------------------------
void SetIdleHandler(std::function<void()> handler);
// The program could only wait for ever: runs the handler, or reports and ends the process.
void Idle();

} // namespace hostwin::backend
