// Which driver a process runs on: HOSTWIN_DRIVER names one; unset, a display that accepts a
// connection means X11, anything else headless.
#include "drivers/driver.h"
#include "drivers/headless/headless.h"
#include "drivers/x11/x11_driver.h"
#include "kernel/host_conventions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hostwin::driver {

namespace {

[[noreturn]] void Refuse(const std::string &why) {
    std::fprintf(stderr, "hostwin: %s\n", why.c_str());
    std::fflush(stderr);
    std::exit(2);
}

// The window a screen-saver host handed the program, read from its command line at start-up.
x11::HostWindow RequestedHost() {
    const kernel::HostWindow &asked = kernel::RequestedHostWindow();
    x11::HostWindow host;
    host.id = static_cast<unsigned long>(asked.id);
    switch (asked.kind) {
    case kernel::HostWindow::Kind::None:
        break;
    case kernel::HostWindow::Kind::Root:
        host.kind = x11::HostWindow::Kind::Root;
        break;
    case kernel::HostWindow::Kind::Window:
        host.kind = x11::HostWindow::Kind::Window;
        break;
    case kernel::HostWindow::Kind::OwnWindow:
        host.kind = x11::HostWindow::Kind::OwnWindow;
        break;
    }
    return host;
}

Driver &Headless() {
    backend::InitFromEnvironment();
    return backend::HeadlessDriverInstance();
}

Driver &Choose() {
    const char *chosen = std::getenv("HOSTWIN_DRIVER");
    std::string why;
    if (chosen && std::strcmp(chosen, "headless") == 0)
        return Headless();
    if (chosen && std::strcmp(chosen, "x11") == 0) {
        auto x11 = x11::OpenDriver(nullptr, RequestedHost(), why);
        if (!x11)
            Refuse("HOSTWIN_DRIVER=x11, but " + why);
        return *x11.release();
    }
    if (chosen && *chosen)
        Refuse(std::string("unknown HOSTWIN_DRIVER \"") + chosen + "\" (x11 or headless)");
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return Headless();
    if (auto x11 = x11::OpenDriver(nullptr, RequestedHost(), why))
        return *x11.release();
    std::fprintf(stderr, "hostwin: %s; running headless\n", why.c_str());
    return Headless();
}

} // namespace

Driver &Current() {
    // Never destroyed: windows and sounds may still be used by exit handlers.
    static Driver &current = Choose();
    return current;
}

} // namespace hostwin::driver
