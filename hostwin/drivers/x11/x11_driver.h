// The X11 driver: the runtime's top-level windows as X windows on a display, the monotonic
// clock, real input, and only the changed pixels sent.
#pragma once

#include "drivers/driver.h"

#include <memory>
#include <string>

namespace hostwin::x11 {

// Connects to `display_name` (null: $DISPLAY); null with the reason when it cannot.
std::unique_ptr<driver::Driver> OpenDriver(const char *display_name, std::string &why);

} // namespace hostwin::x11
