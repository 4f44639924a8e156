// The table through which the runtime's areas reach a display: time, the screen, top-level
// windows as the windowing system shows them, input and the pointer. Every entry but the name
// has the null driver's behaviour (a real clock, no windows of its own, no input), so a driver
// supplies only what its windowing system does. Sound has a table of its own (drivers/audio),
// and what only tests need is apart (drivers/driver_testing.h).
#pragma once

#include "drivers/framebuffer.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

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
    Wheel,  // the mouse wheel turned by `wheel`
    Close,  // the window manager's close box of `window`
    Focus,  // the windowing system gave `window` the keyboard
    Placed, // the window manager moved or sized `window` to `rect`
    Posted, // a program of the windowing system (not of the runtime) posted to `window`
    Gone,   // `window`'s native parent went away
    End,    // the host's window went away: close and exit
    Ran,    // the driver did something of its own (a test's scripted call): look again
    Screen, // the screen (a host's window) changed size from `rect` to x by y
};

// What a key press types in the user's layout, as the windowing system's keyboard has it.
struct Typed {
    // Up to two characters, 0 for none: the accent of a dead key that found nothing to go on,
    // then the key's own.
    char32_t characters[2] = {};
    bool dead = false; // characters[0] is a dead key's accent, kept for the next key
};

struct InputEvent {
    // When it happened: the driver's clock, or for input from a display server its own
    // millisecond clock (only differences between two inputs count).
    std::uint64_t at = 0;
    EventKind kind = EventKind::Ran;
    int x = 0, y = 0;         // Move: screen position; Screen: its new size
    UINT vk = 0;              // Key
    bool down = false;        // Key, Button
    bool alt = false;         // Key
    bool repeat = false;      // Key: the key was already down (auto-repeat)
    UINT scan = 0;            // Key: the scan code, 0 when the runtime should derive it
    int button = 0;           // Button: 0 left, 1 right, 2 middle
    int wheel = 0;            // Wheel: WHEEL_DELTA a notch, positive away from the user
    std::uint32_t window = 0; // Close, Focus, Placed, Posted, Gone: the runtime's handle
    RECT rect{};              // Placed; Screen: the screen before
    UINT message = 0;         // Posted
    WPARAM wparam = 0;        // Posted
    LPARAM lparam = 0;        // Posted
    // Key, a press: what the layout types with it; none where the driver has no layout (a
    // script's keys), and the runtime types as a US keyboard does.
    std::optional<Typed> typed;
};

class Driver {
  public:
    virtual ~Driver() = default;
    virtual const char *Name() const = 0;

    // --- time ----------------------------------------------------------------------------
    // Milliseconds of the driver's clock.
    virtual std::uint64_t Now();
    // The clock moves only when the program waits or sleeps (sound is then consumed on it).
    virtual bool ClockIsVirtual() const {
        return false;
    }
    // Waits until `deadline` (or for ever) unless input comes first, or the runtime is woken
    // from outside (core/wake.h). The caller has nothing else to do; `first` is its first wait
    // since it last found something.
    virtual void Wait(std::optional<std::uint64_t> deadline, bool first);
    // Lets `ms` milliseconds pass without looking at input.
    virtual void Sleep(std::uint64_t ms);

    // --- input -----------------------------------------------------------------------------
    // The earliest event due at `now`.
    virtual std::optional<InputEvent> TakeDueEvent(std::uint64_t now) {
        return std::nullopt;
    }

    // --- the screen ------------------------------------------------------------------------
    virtual int ScreenWidth() {
        return 640;
    }
    virtual int ScreenHeight() {
        return 480;
    }

    // --- top-level windows -----------------------------------------------------------------
    // Makes the native window of a runtime window whose pixels are `pixels` (kept alive by the
    // caller until DestroyWindow). Gives 0 when the driver shows no windows of its own.
    virtual NativeWindow CreateWindow(const WindowState &state, Framebuffer *pixels) {
        return 0;
    }
    // The runtime window is being destroyed: its pixels need not be kept.
    virtual void DestroyWindow(NativeWindow window) {}
    // Place, size, styles and visibility changed.
    virtual void UpdateWindow(NativeWindow window, const WindowState &state) {}
    virtual void SetTitle(NativeWindow window, const std::string &title) {}
    // Puts the window above the runtime's others and gives it the keyboard.
    virtual void Activate(NativeWindow window) {}
    // Sends every window's changed pixels to the screen.
    virtual void Flush() {}

    // --- the pointer -----------------------------------------------------------------------
    // Where the pointer is, when the driver knows.
    virtual std::optional<POINT> PointerPosition() {
        return std::nullopt;
    }
    virtual void WarpPointer(POINT screen) {}
    // The cursor over the runtime's windows is shown or invisible.
    virtual void ShowPointer(bool visible) {}

    // --- other programs' windows -----------------------------------------------------------
    // The native window (of another program, such as a host's) exists.
    virtual bool NativeExists(NativeWindow window) {
        return false;
    }
};

// The driver of this process, chosen on first use from the bootstrap table (bootstrap.h).
Driver &Current();

} // namespace hostwin::driver
