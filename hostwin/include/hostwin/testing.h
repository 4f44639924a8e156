// The runtime's testing API: what a test may set up before the program runs and what it may
// observe afterwards. Program code never includes this header.
#pragma once

#include <windows.h>

#include <cstddef>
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
// RegisterClassA, CreateWindowExA (args: exstyle, style, x, y, w, h, parent), PostMessageA,
// KillTimer, GlobalFree, sndPlaySoundA, DeleteObject and the GDI calls of the loader.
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
// The pixels the driver sent to the display at each send that sent any (none when headless).
std::vector<std::uint64_t> PixelsSentPerFlush();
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
// From now, the nth write of one of the runtime's own files (the window table, the registry,
// profile writes, the mutexes' lock files) fails as on a full file system.
void FailRuntimeWrite(int nth);
// An access violation raised inside the window table's lock, as a table file damaged under a
// running process would raise it.
void FaultInsideRuntimeLock();
// From now, a request for a block larger than `bytes` (0: no ceiling) fails as if the memory
// could not be had: GlobalAlloc and the pixels of bitmaps.
void SetAllocationCeiling(std::size_t bytes);
// Global memory blocks not yet freed, and files opened with _lopen or _lcreat not yet closed.
int LiveGlobalBlocks();
// States the system controls (buttons, edit boxes, lists, combo boxes) hold for their windows.
std::size_t LiveControlStates();
int OpenFiles();

// --- dialogs, message boxes, help, the open-file dialog (user/dialog*, comdlg) ----------

// Journaled as well: DialogBoxParamA (instance, template, owner, proc, param; result: the
// dialog's), EndDialog (dialog, result), WinHelpA (owner, file, command, data) and
// GetOpenFileNameA (the record). The dialog manager makes its windows without a journal entry.

// The topmost visible dialog of this process (with that caption when one is given), or null.
HWND FindDialog(const char *caption = nullptr);
// A dialog's controls in template order, which is also their tab order.
std::vector<HWND> DialogControls(HWND dialog);
// At `at`, the characters of `text` reach the keyboard focus as typed characters (WM_CHAR).
void ScheduleTyping(std::uint64_t at, const std::string &text);
// At `at`, the pointer moves to the middle of the control with that id in the topmost dialog
// and the left button is pressed and released there.
void ScheduleDialogClick(std::uint64_t at, int control_id);

// The answer of the next message box, given at once without showing it: the scripted button
// when it is one of the box's, else the default button, as Enter would give. A box without a
// scripted answer shows and waits for the user (keys, clicks) like any modal dialog.
void ScriptMessageBoxAnswer(int answer);

// WinHelpA has no viewer here and fails; each request is recorded.
struct HelpRequest {
    HWND owner = nullptr;
    std::string file;
    UINT command = 0;
    std::uint64_t data = 0;
};
const std::vector<HelpRequest> &HelpRequests();

// What the user does in the next open-file dialog: confirm `path` with the filter pair
// `filter_index` selected (0: the one the dialog opened on), or cancel. A dialog without a
// scripted answer is cancelled.
struct OpenFileAnswer {
    bool cancel = false;
    std::string path;
    DWORD filter_index = 0;
};
void ScriptOpenFileAnswer(const OpenFileAnswer &answer);
// Each open-file dialog, with the record as the program handed it over and the outcome.
struct OpenFileRequest {
    HWND owner = nullptr;
    DWORD struct_size = 0;
    std::vector<std::string> filters; // description, pattern, description, pattern, ...
    DWORD filter_index = 0;           // as the program left it
    std::string file;                 // the text lpstrFile held
    DWORD max_file = 0;
    DWORD flags = 0;
    bool has_title = false;
    bool has_initial_dir = false;
    BOOL result = FALSE;
    DWORD error = 0;      // CommDlgExtendedError afterwards
    bool refused = false; // the chosen name failed the dialog's checks (then as a cancel)
};
const std::vector<OpenFileRequest> &OpenFileRequests();

} // namespace hostwin::testing

// --- gdi: device bitmaps, palettes and object accounting ----------------------------------
// Also journaled: CreatePalette (logpalette, entries), SelectPalette (hdc, hpal, background),
// RealizePalette (hdc), CreateDIBitmap (hdc, header, init, bits, info, usage), StretchDIBits
// (hdc, xd, yd, wd, hd, xs, ys, ws, hs, bits, info, usage, rop), SetStretchBltMode (hdc, mode),
// LoadBitmapA (instance, name), DeleteObject (handle).

#include <optional>

namespace hostwin::testing {

// A device bitmap's pixels, 0x00RRGGBB, row after row from the top.
struct BitmapImage {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0; // 32, or 1 for a monochrome bitmap (black and white pixels only)
    std::vector<std::uint32_t> pixels;
};
// Nothing for a handle that is not a live bitmap.
std::optional<BitmapImage> ReadBitmap(HBITMAP bitmap);

// GDI objects the program holds, by kind: made and not yet deleted (or deleted while selected
// and not yet let go by the context). Stock objects never count. Window contexts are those of
// GetDC and BeginPaint (a CS_OWNDC window's own one while the window lives).
enum class GdiKind { Bitmap, Palette, Brush, Pen, Font, MemoryContext, WindowContext };
int LiveGdiObjects(GdiKind kind);

// The palette selected in a device context (the stock DEFAULT_PALETTE until another is);
// null for a handle that is not a live context.
HPALETTE SelectedPalette(HDC dc);

// --- registry (advapi) and modules (kernel) ----------------------------------------------

// Writes a value into the registry of this runtime home as RegSetValueExA would, making its key
// when missing. `key` starts with its root: "HKEY_CURRENT_USER\\Control Panel\\Desktop", or
// "HKCU\\...", "HKEY_LOCAL_MACHINE\\...", "HKLM\\...". False for a key that cannot be named.
bool SetRegistryValue(const std::string &key, const std::string &name, DWORD type,
                      const std::vector<BYTE> &data);
bool SetRegistryDword(const std::string &key, const std::string &name, DWORD value);
bool DeleteRegistryValue(const std::string &key, const std::string &name);
// Registry key handles that are open (opened and not yet closed).
int OpenRegistryKeys();

// LoadLibraryA(name) loads the shared object at `path`, ahead of the search of the folders.
void OfferModule(const std::string &name, const std::string &path);
// Every shared object LoadLibraryA loaded in this process, in load order, also those that
// FreeLibrary unloaded since (references 0): the name as asked for, the file and the handle.
struct ModuleRecord {
    std::string requested;
    std::string path;
    HMODULE handle = nullptr;
    int references = 0;
};
std::vector<ModuleRecord> LoadedModules();

} // namespace hostwin::testing
