// The Wayland driver's entry in the bootstrap table.
#include "core/host_conventions.h"
#include "bootstrap.h"
#include "wayland/wayland_driver.h"

#include <cstdlib>

namespace hostwin::driver {

const Bootstrap kWaylandBootstrap = {
    "wayland",
    []() -> Claim {
        const char *display = std::getenv("WAYLAND_DISPLAY");
        if (!display || !*display)
            return Claim::None;
        // A host's X window is shown in only by X, through XWayland when it runs.
        return core::RequestedHostWindow().kind != core::HostWindow::Kind::None ? Claim::None
                                                                                : Claim::Display;
    },
    [](std::string &why) { return wayland::OpenDriver(why); },
};

} // namespace hostwin::driver
