// The display drivers, listed in one bootstrap table: each entry names its driver, tells
// whether the environment asks for it, and makes it. The table's order is the order of trial.
#pragma once

#include "drivers/driver.h"

#include <memory>
#include <span>
#include <string>

namespace hostwin::driver {

// What a driver's probe finds in the environment (it looks; it never connects).
enum class Claim {
    None,     // nothing names this driver's display
    Display,  // the environment names its display (WAYLAND_DISPLAY, DISPLAY)
    Host,     // a host's convention names a window of this driver's kind, on a named display
    Fallback, // serves when nothing else does
};

struct Bootstrap {
    const char *name; // as HOSTWIN_DRIVER names it
    Claim (*probe)();
    // Connects; null with the reason (one line, no prefix) when the display cannot be used.
    std::unique_ptr<Driver> (*create)(std::string &why);
};

// Each driver's entry, defined in its own folder.
extern const Bootstrap kHeadlessBootstrap;
extern const Bootstrap kX11Bootstrap;
extern const Bootstrap kWaylandBootstrap;

// The drivers this build has, in the order they are tried.
std::span<const Bootstrap *const> BootstrapTable();

} // namespace hostwin::driver
