// The command-line conventions of the Linux desktop's screen-saver hosts: the window a host
// hands the program to draw in, read before the program sees its command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostwin::core {

struct HostWindow {
    enum class Kind {
        None,      // no host: the runtime's own screen
        Root,      // -root: the display's root window
        Window,    // -window-id ID or XSCREENSAVER_WINDOW: a window the host made
        OwnWindow, // -window: a window of the runtime's own, to try the program out
    };
    Kind kind = Kind::None;
    std::uint64_t id = 0; // the X window id for Kind::Window, else 0
};

// What the process was started with; None until the start-up code has read the command line.
const HostWindow &RequestedHostWindow();

// Takes the conventions out of `args` (args[0], the program, stays) and gives the window they
// ask for; `environment_window` is XSCREENSAVER_WINDOW (null when unset), which wins over the
// command line. With a convention given and no argument left, the job is the full-screen run:
// "/s" is added. Unreadable window ids are reported on stderr and ignored.
HostWindow TakeHostConventions(std::vector<std::string> &args, const char *environment_window);

// Records the window the start-up code found, for RequestedHostWindow.
void SetRequestedHostWindow(const HostWindow &window);

} // namespace hostwin::core
