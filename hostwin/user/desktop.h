// The desktop this process's windows are on. As the platform runs a screen saver on a desktop
// of its own, each host's window is a desktop of its own: a settings program's preview pane, a
// host's full-screen window on each monitor and the runtime's own screen never see one
// another's windows when they look for a running saver.
#pragma once

#include <cstdint>

namespace hostwin::user {

// 0 for the runtime's own screen; otherwise a number standing for the host's window on its
// display (the root window for -root), the same in every process given that window.
std::uint64_t ThisDesktop();

} // namespace hostwin::user
