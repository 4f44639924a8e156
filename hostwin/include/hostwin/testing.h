// The runtime's testing API: what a test may set up before the program runs and what it may
// observe afterwards. Program code never includes this header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hostwin::testing {

// --- set-up -------------------------------------------------------------------------------

// Screen size reported by GetSystemMetrics and used for the screen surface (default 640 x 480).
void SetScreenSize(int width, int height);

// The virtual clock, in milliseconds; GetTickCount gives its low 32 bits.
std::uint64_t Now();
void SetNow(std::uint64_t ms); // only forwards; used to place the clock near the 32-bit wrap

// Scripted input, delivered when the virtual clock reaches `at` (absolute ms). A move sets the
// cursor position and sends WM_SETCURSOR then posts WM_MOUSEMOVE to the window under the cursor;
// keys go to the focus window (the foreground window when none has the focus). A second down
// click within the double-click time on a CS_DBLCLKS class gives the double-click message.
enum class Button { Left, Right, Middle };
void ScheduleMouseMove(std::uint64_t at, int x, int y);
void ScheduleKey(std::uint64_t at, UINT vk, bool down, bool alt = false);
void ScheduleButton(std::uint64_t at, Button button, bool down);
// Runs `action` on the program's thread, from inside GetMessageA/PeekMessageA, at time `at`.
void ScheduleCall(std::uint64_t at, std::function<void()> action);

// What happens when GetMessageA could only wait for ever (no message, timer or scripted event
// left). By default the runtime reports it on stderr and ends the process with code 124.
void SetIdleHandler(std::function<void()> handler);

// IMM32.DLL counts as already loaded (GetModuleHandleA finds the built-in module) when present.
void SetImm32Present(bool present);
// The input context currently associated with a window by the built-in IMM32, or null.
HANDLE InputContextOf(HWND window);
// The context every window gets at creation from the built-in IMM32.
HANDLE DefaultInputContext();

// The answer the platform's own report gives in UnhandledExceptionFilter
// (default EXCEPTION_EXECUTE_HANDLER, as after the user dismissed the report).
void SetUnhandledExceptionAnswer(LONG answer);

// --- observation --------------------------------------------------------------------------

// Platform calls that matter to checks, in order. `name` is the API name; `args` its arguments
// as integers (handles and pointers as their values); `result` what it returned.
struct Call {
    std::string name;
    std::vector<std::uint64_t> args;
    std::uint64_t result = 0;
    std::uint64_t at = 0; // virtual time
};
// Journaled: SystemParametersInfoA, SetCursor, ShowCursor, ImmAssociateContext,
// SetForegroundWindow, Sleep, DefWindowProcA (args: hwnd, msg, wParam, lParam),
// RegisterClassA, CreateWindowExA (args: exstyle, style, x, y, w, h, parent), PostMessageA.
const std::vector<Call> &Calls();
std::vector<Call> CallsNamed(const std::string &name);
void ClearCalls();

// The cursor handle last set with SetCursor, and the ShowCursor display count.
HCURSOR CurrentCursor();
int CursorDisplayCount();

// Pixel of a window's client area (0x00RRGGBB), read from its top-level window's framebuffer.
std::uint32_t PixelAt(HWND window, int x, int y);
// The whole screen as it would show: top-level windows composited in z-order over black.
std::vector<std::uint32_t> ScreenPixels();
bool WriteScreenPng(const std::string &path);

// --- additions ----------------------------------------------------------------------------

// The text GetCommandLineA gives, for a test that calls the program's WinMain itself
// (hostwin's main builds it from argv otherwise).
void SetCommandLine(const char *command_line);

// Message boxes shown so far, with the answer the headless runtime gave.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;
};
const std::vector<MessageBoxRecord> &MessageBoxes();

// --- sound (winmm) ------------------------------------------------------------------------

// What sndPlaySoundA started, in order: each sound it played, and the default sound where a
// sound could not be played without SND_NODEFAULT. A sound's samples are read from the
// program's memory as the virtual clock passes over them (a sound of F frames at R Hz has played
// floor(t * R / 1000) frames t ms after its start) and not after it ended or was stopped.
enum class SoundSource { Memory, File, Default };
struct SoundPlay {
    std::uint64_t at = 0; // virtual start time
    UINT flags = 0;
    SoundSource source = SoundSource::Memory;
    WORD format_tag = 0; // 1 for PCM; the default sound has no format
    DWORD rate = 0;      // frames per second
    WORD channels = 0;
    WORD bits = 0;
    std::uint64_t frames = 0;        // in the image
    std::uint64_t duration_ms = 0;   // of one pass, rounded up to whole ms
    std::uint64_t frames_played = 0; // so far, across the passes of a loop
    // FNV-1a (64 bits) over the sample bytes of the frames played so far, in order; a loop
    // adds its first pass only.
    std::uint64_t checksum = 0;
    bool sounding = false;
    bool stopped_early = false; // by a null sound or by the next play
    std::uint64_t stopped_at = 0;
};
// Both bring the record up to the clock first.
std::vector<SoundPlay> SoundPlays();
bool SoundPlaying();
// Forgets the plays recorded so far, except one still sounding.
void ClearSoundPlays();

// --- kernel: files, global memory ---------------------------------------------------------

// The Linux path a DOS path names, matched against what exists as the file calls match it;
// the part that does not exist yet is spelled as given. Empty when the name is refused.
std::string LinuxPathOf(const char *dos_path);
// The Linux path of the Windows directory (C:\WINDOWS), made if missing.
std::string WindowsDirectoryPath();
// Faults in the reads of the file a DOS path names (null: of any file), counted from now over
// every handle opened on it: its nth _lread gives HFILE_ERROR, or delivers `missing` bytes
// fewer than it otherwise would.
void FailFileRead(const char *dos_path, int nth);
void ShortenFileRead(const char *dos_path, int nth, UINT missing);
// The nth GlobalAlloc from now fails as if the memory could not be had.
void FailGlobalAlloc(int nth);

} // namespace hostwin::testing
