// Which driver a process runs on. HOSTWIN_DRIVER names one. Unset: a host's convention that
// names an X window (-root, -window-id, XSCREENSAVER_WINDOW) means the drivers that can show
// inside one, as hosts of X run on XWayland inside a Wayland session too; otherwise the first
// driver whose display the environment names and that connects; else the fallback.
#include "bootstrap.h"

#include "core/host_conventions.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "drivers/driver_testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace hostwin::driver {

namespace {

constexpr const Bootstrap *kTable[] = {
#if HOSTWIN_WITH_WAYLAND
    &kWaylandBootstrap,
#endif
#if HOSTWIN_WITH_X11
    &kX11Bootstrap,
#endif
    &kHeadlessBootstrap,
};

[[noreturn]] void Refuse(const std::string &why) {
    std::fprintf(stderr, "hostwin: %s\n", why.c_str());
    std::fflush(stderr);
    std::exit(2);
}

std::string Names() {
    std::string names;
    for (const Bootstrap *entry : kTable)
        names += std::string(names.empty() ? "" : ", ") + entry->name;
    return names;
}

std::unique_ptr<Driver> Named(const char *chosen) {
    for (const Bootstrap *entry : kTable) {
        if (std::strcmp(entry->name, chosen) != 0)
            continue;
        std::string why;
        auto driver = entry->create(why);
        if (!driver)
            Refuse(std::string("HOSTWIN_DRIVER=") + chosen + ", but " + why);
        return driver;
    }
    Refuse(std::string("unknown HOSTWIN_DRIVER \"") + chosen + "\" (" + Names() + ")");
}

std::unique_ptr<Driver> Probed() {
    const bool host_asked = core::RequestedHostWindow().kind != core::HostWindow::Kind::None;
    const Claim wanted = host_asked ? Claim::Host : Claim::Display;
    std::string failures;
    for (const Bootstrap *entry : kTable) {
        if (entry->probe() != wanted)
            continue;
        std::string why;
        if (auto driver = entry->create(why)) {
            if (!failures.empty())
                std::fprintf(stderr, "hostwin: %s; running on %s\n", failures.c_str(), entry->name);
            return driver;
        }
        failures += (failures.empty() ? "" : "; ") + why;
    }
    for (const Bootstrap *entry : kTable) {
        if (entry->probe() != Claim::Fallback)
            continue;
        std::string why;
        if (auto driver = entry->create(why)) {
            // A display was named but could not be used: said once, then the run goes on.
            if (!failures.empty())
                std::fprintf(stderr, "hostwin: %s; running %s\n", failures.c_str(), entry->name);
            return driver;
        }
    }
    Refuse("no driver can run here");
}

Driver &Choose() {
    const char *chosen = std::getenv("HOSTWIN_DRIVER");
    Driver &driver = *(chosen && *chosen ? Named(chosen) : Probed()).release();
    if (const Testing *testing = dynamic_cast<const Testing *>(&driver);
        testing && testing->KeepsJournal())
        core::KeepJournal([] { return Current().Now(); });
    return driver;
}

// The driver comes up with the runtime (core::Init), before the program's first call.
[[maybe_unused]] const bool kStartsWithRuntime = (core::SetStartUp([] { Current(); }), true);

} // namespace

std::span<const Bootstrap *const> BootstrapTable() {
    return kTable;
}

Driver &Current() {
    // Never destroyed: windows and sounds may still be used by exit handlers.
    static Driver &current = Choose();
    return current;
}

Testing *CurrentTesting() {
    return dynamic_cast<Testing *>(&Current());
}

} // namespace hostwin::driver
