// The one table through which the runtime's areas reach the outside world: time, the screen,
// top-level windows as the windowing system shows them, input, the pointer and sound. The
// headless driver serves when there is no display; the X11 driver shows windows on one.
#pragma once

#include "drivers/framebuffer.h"
#include "winmm/sound_output.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hostwin::driver {

// The windowing system's id of a window; 0 when it has none.
using NativeWindow = std::uint64_t;

// What the driver is told of a top-level window of the runtime (or of a window whose parent is
// a window of another process).
struct WindowState {
    std::uint32_t handle = 0;
    std::string class_name;
    std::string title;
    DWORD style = 0;
    DWORD exstyle = 0;
    RECT screen{}; // the client area on the screen
    bool visible = false;
    NativeWindow owner = 0;  // the native window of the owner, if it has one
    NativeWindow parent = 0; // the native window of a parent in another process
    POINT in_parent{};       // where the window lies in that parent's client area
};

enum class EventKind {
    Move,   // the pointer is at x, y on the screen
    Key,    // vk went down or up
    Button, // a mouse button went down or up
    Call,   // a scripted action (headless tests)
    Close,  // the window manager's close box of `window`
    Focus,  // the windowing system gave `window` the keyboard
    Placed, // the window manager moved or sized `window` to `rect`
    Posted, // a message posted from another process to `window`
    Gone,   // `window`'s native parent went away
    End,    // the session ends (a signal, or the host's window went away): close and exit
};

struct InputEvent {
    // When it happened: the driver's clock, or for input from a display server its own
    // millisecond clock (only differences between two inputs count).
    std::uint64_t at = 0;
    EventKind kind = EventKind::Call;
    int x = 0, y = 0;             // Move: screen position
    UINT vk = 0;                  // Key
    bool down = false;            // Key, Button
    bool alt = false;             // Key
    bool repeat = false;          // Key: the key was already down (auto-repeat)
    UINT scan = 0;                // Key: the scan code, 0 when the runtime should derive it
    int button = 0;               // Button: 0 left, 1 right, 2 middle
    std::uint32_t window = 0;     // Close, Focus, Placed, Posted, Gone: the runtime's handle
    RECT rect{};                  // Placed
    UINT message = 0;             // Posted
    WPARAM wparam = 0;            // Posted
    LPARAM lparam = 0;            // Posted
    std::function<void()> action; // Call
};

class Driver {
  public:
    virtual ~Driver() = default;
    virtual const char *Name() const = 0;

    // --- time ----------------------------------------------------------------------------
    // Milliseconds of the driver's clock.
    virtual std::uint64_t Now() = 0;
    // Waits until `deadline` (or for ever) unless input comes first. The caller has nothing
    // else to do; `first` is its first wait since it last found something.
    virtual void Wait(std::optional<std::uint64_t> deadline, bool first) = 0;
    // Lets `ms` milliseconds pass without looking at input.
    virtual void Sleep(std::uint64_t ms) = 0;

    // --- input -----------------------------------------------------------------------------
    // The earliest event due at `now`.
    virtual std::optional<InputEvent> TakeDueEvent(std::uint64_t now) = 0;

    // --- the screen ------------------------------------------------------------------------
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;

    // --- top-level windows -----------------------------------------------------------------
    // Makes the native window of a runtime window whose pixels are `pixels` (kept alive by the
    // caller until DestroyWindow). Gives 0 when the driver shows no windows of its own.
    virtual NativeWindow CreateWindow(const WindowState &state, Framebuffer *pixels) = 0;
    virtual void DestroyWindow(NativeWindow window) = 0;
    // Place, size, styles and visibility changed.
    virtual void UpdateWindow(NativeWindow window, const WindowState &state) = 0;
    virtual void SetTitle(NativeWindow window, const std::string &title) = 0;
    // Puts the window above the runtime's others and gives it the keyboard.
    virtual void Activate(NativeWindow window) = 0;
    // Sends every window's changed pixels to the screen.
    virtual void Flush() = 0;
    // The whole screen as the runtime composes it (the desktop and this process's windows),
    // for a driver that draws the screen itself.
    using ScreenComposer = std::function<std::optional<std::vector<std::uint32_t>>()>;
    virtual void SetScreenComposer(ScreenComposer composer) = 0;

    // --- the pointer -----------------------------------------------------------------------
    // Where the pointer is, when the driver knows.
    virtual std::optional<POINT> PointerPosition() = 0;
    virtual void WarpPointer(POINT screen) = 0;
    // The cursor over the runtime's windows is shown or invisible.
    virtual void ShowPointer(bool visible) = 0;

    // --- other processes -------------------------------------------------------------------
    // Posts a message to a window of another runtime process; false when it cannot cross.
    virtual bool PostToOther(NativeWindow window, std::uint32_t handle, UINT message, WPARAM wparam,
                             LPARAM lparam) = 0;
    // The native window exists.
    virtual bool NativeExists(NativeWindow window) = 0;

    // --- the test seam ---------------------------------------------------------------------
    // The runtime keeps its journal of calls for the testing API. Only the headless driver,
    // which tests run on, wants it: a saver left running for days on a display would grow it
    // without end.
    virtual bool KeepsJournal() const {
        return false;
    }

    // --- measurement -----------------------------------------------------------------------
    // Pixels sent to the screen by each Flush that sent any, in order (the first ones at most).
    virtual std::vector<std::uint64_t> PixelsSentPerFlush() const {
        return {};
    }

    // --- sound -----------------------------------------------------------------------------
    virtual winmm::SoundOutput &Sound() = 0;
};

// The driver of this process, chosen on first use from HOSTWIN_DRIVER and DISPLAY.
Driver &Current();

} // namespace hostwin::driver
