// The X11 driver's entry in the bootstrap table (apart from Xlib, whose None hides a kind of
// host window).
#include "core/host_conventions.h"
#include "bootstrap.h"
#include "x11/x11_driver.h"

#include <cstdlib>

namespace hostwin::driver {

const Bootstrap kX11Bootstrap = {
    "x11",
    []() -> Claim {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            return Claim::None;
        // A host hands the program an X window: only X can show in it.
        return core::RequestedHostWindow().kind != core::HostWindow::Kind::None ? Claim::Host
                                                                                : Claim::Display;
    },
    [](std::string &why) { return x11::OpenDriver(nullptr, core::RequestedHostWindow(), why); },
};

} // namespace hostwin::driver
