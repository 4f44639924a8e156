// Runs QuorvexSCR2 as a user starts it, in a process of its own: its WinMain with a command
// line, the user scripted on the virtual clock, and what the process was like when it ended.
#pragma once

#include <windows.h>

#include <hostwin/testing.h>

#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include "slideshow.h"
}

#include "scenario.h"

namespace slideshow_test {

namespace ht = hostwin::testing;

// The screen every run has unless it says otherwise: room for the whole layout.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The program's start-up code as the runtime's main gives it: the command line with the
// program's name, and WinMain with the tail.
inline long long RunProgram(const std::string &tail) {
    const std::string line = "QuorvexSCR2.scr" + (tail.empty() ? "" : " " + tail);
    ht::SetCommandLine(line.c_str());
    std::string text = tail;
    return WinMain(GetModuleHandleA(nullptr), nullptr, text.data(), SW_SHOWDEFAULT);
}

// A slideshow that nothing ends runs for ever on the virtual clock: after this long a run closes
// its window from outside, so that WinMain returns and the test sees that the input was missed.
constexpr std::uint64_t kGiveUpMs = 60000;
void GiveUpLater(std::uint64_t start);
// A run that loops without waiting at all is ended by a signal after this many real seconds.
void EndByAlarmAfter(unsigned seconds = 30);

// Notes, as the process ends however it ends: "count" (the cursor display count), "at" (the
// virtual time), "phase", and "shows" (ShowCursor(TRUE) calls since the program started).
void NoteAtExit();

// Starts the slideshow at the virtual time it is now, with `script` setting up the user first.
// The outcome of a run that ends through EndScreenSaver has finished false, exit status 0.
scenario::Outcome RunSlideshow(const std::function<void(std::uint64_t start)> &script,
                               int width = kScreenWidth, int height = kScreenHeight);

// A run's outcome says the slideshow ended `after` virtual ms from its start, through
// EndScreenSaver, with the cursor shown again by exactly one ShowCursor call.
void ExpectEndedAt(const scenario::Outcome &outcome, std::uint64_t after);

} // namespace slideshow_test
