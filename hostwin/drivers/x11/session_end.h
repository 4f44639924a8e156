// The end of the session that a host's SIGTERM (or a terminal's SIGINT) asks for, as the X11
// driver's parts that wait on their own clock see it.
#pragma once

namespace hostwin::x11 {

// True from the moment the signal came; it stays true until the process ends.
bool SessionEnding();

} // namespace hostwin::x11
