// The programs as a user of a Wayland desktop meets them: a private headless sway started for
// the test and ended by its process id, the built programs run on it as child processes, keys
// typed with wtype, the pointer moved by the tests' own virtual pointer, and the screen read
// back with grim. The child processes, the runtime's home and the test picture are the X11
// tests' own helpers.
#pragma once

#include "x11_fixture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wayland_test {

using x11_test::Area;
using x11_test::Capture;
using x11_test::Home;
using x11_test::NowMs;
using x11_test::Point;
using x11_test::Process;
using x11_test::WaitUntil;

// One output of the compositor, in device pixels; outputs stand side by side from the left.
struct OutputShape {
    int width = 0, height = 0;
    int scale = 1;
};

class Sway {
  public:
    // `config` is added to the compositor's configuration after the outputs' lines.
    explicit Sway(std::vector<OutputShape> outputs, const std::string &config = "");
    ~Sway();
    Sway(const Sway &) = delete;
    Sway &operator=(const Sway &) = delete;

    bool Ok() const {
        return ready_;
    }
    pid_t Pid() const {
        return pid_;
    }
    // What a client needs to reach this compositor (and nothing of an X display).
    std::map<std::string, std::string> ClientEnvironment() const;
    // An output's name ("HEADLESS-1" for the first) and place in the layout, in layout pixels.
    std::string OutputName(std::size_t index) const;
    Area OutputArea(std::size_t index) const;
    // The whole layout, in layout pixels.
    Area Layout() const;

    // Runs `binary` with `args` against this compositor; its exit code, or none when it did
    // not end within `deadline_ms`. What it wrote is in `output` when asked for.
    std::optional<int> Run(const std::string &binary, const std::vector<std::string> &args,
                           std::string *output = nullptr, std::uint64_t deadline_ms = 10000) const;
    // swaymsg's JSON answer to `-t type` (and a command), empty when it failed.
    std::string Message(const std::string &type, const std::string &command = "") const;

    // What jq's `filter` makes of swaymsg's tree of windows, compact, a value a line.
    std::string Tree(const std::string &filter) const;

    // The screen in layout pixels (grim -s 1), or one output in its own device pixels.
    std::optional<Capture> Screen() const;
    std::optional<Capture> ScreenOfOutput(std::size_t index) const;

    // Types `text` (wtype's plain text) to the focused surface, or presses keys by their names
    // (wtype -k).
    bool Type(const std::string &text) const;
    bool PressKeys(const std::vector<std::string> &names) const;
    // The tests' virtual pointer, one device for the compositor's whole life: actions such as
    // "at X Y W H", "by DX DY", "click left", each taken by the compositor before the next.
    // A click counts only after the device has moved once.
    bool Pointer(const std::vector<std::string> &actions) const;
    bool MoveTo(int x, int y) const;
    bool MoveBy(int dx, int dy) const;
    bool Click(int x, int y, const std::string &button = "left") const;

  private:
    std::vector<OutputShape> outputs_;
    std::string dir_;     // the test's directory: configuration, logs, screenshots
    std::string runtime_; // the compositor's XDG_RUNTIME_DIR
    std::string socket_;  // WAYLAND_DISPLAY
    std::string ipc_;     // SWAYSOCK
    pid_t pid_ = -1;
    bool ready_ = false;
    mutable int runs_ = 0;
    pid_t pointer_pid_ = -1;
    int pointer_in_ = -1, pointer_out_ = -1; // its standard input and output
    bool StartPointer();
    bool PointerAnswer() const;
};

// Runs one of the built programs on `sway` with `home` as its runtime home, and `extra`
// variables (an empty value removes one).
std::unique_ptr<Process> Start(const Sway &sway, const Home &home, const std::string &binary,
                               const std::vector<std::string> &args, const std::string &log_name,
                               const std::map<std::string, std::string> &extra = {});

// Which rectangle of a window the compositor's tree gives: the whole frame it places, or the
// client area inside it where the program draws.
enum class WindowPart { Frame, Client };

// The focused window of `pid` as the compositor places it, or none while it has none.
std::optional<Area> FocusedWindow(const Sway &sway, pid_t pid, WindowPart part);

} // namespace wayland_test
