// The Wayland driver: the runtime's top-level windows as surfaces of a Wayland compositor
// (the full-screen saver a layer-shell overlay on every output, others xdg-shell windows),
// the monotonic clock, the seat's keyboard and pointer, and changed pixels sent with damage.
#pragma once

#include "drivers/driver.h"

#include <memory>
#include <string>

namespace hostwin::wayland {

// Connects to $WAYLAND_DISPLAY; null with the reason when it cannot.
std::unique_ptr<driver::Driver> OpenDriver(std::string &why);

} // namespace hostwin::wayland
