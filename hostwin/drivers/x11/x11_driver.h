// The X11 driver: the runtime's top-level windows as X windows on a display, the monotonic
// clock, real input, and only the changed pixels sent.
#pragma once

#include "core/host_conventions.h"
#include "drivers/driver.h"

#include <memory>
#include <string>

namespace hostwin::x11 {

// Connects to `display_name` (null: $DISPLAY) with the windows where a screen-saver host wants
// them: on the screen as usual, inside a window it made (its id), on the root window (or the
// virtual root a host put over it), or inside a window the driver makes for the purpose. Null
// with the reason when it cannot.
std::unique_ptr<driver::Driver> OpenDriver(const char *display_name, const core::HostWindow &host,
                                           std::string &why);

} // namespace hostwin::x11
