#include "desktop.h"

#include "core/host_conventions.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace hostwin::user {

namespace {

// FNV-1a, never 0: 0 is the runtime's own screen.
std::uint64_t Hash(const std::string &text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    return hash ? hash : 1;
}

std::uint64_t Compute() {
    const auto &host = core::RequestedHostWindow();
    const char *display = std::getenv("DISPLAY");
    const std::string on = display ? display : "";
    switch (host.kind) {
    case core::HostWindow::Kind::None:
        return 0;
    case core::HostWindow::Kind::Root:
        return Hash(on + "|root");
    case core::HostWindow::Kind::Window:
        return Hash(on + "|window " + std::to_string(host.id));
    case core::HostWindow::Kind::OwnWindow:
        // A window of the process's own: no other process is given it.
        return Hash(on + "|own " + std::to_string(getpid()));
    }
    return 0;
}

} // namespace

std::uint64_t ThisDesktop() {
    static const std::uint64_t desktop = Compute();
    return desktop;
}

} // namespace hostwin::user
