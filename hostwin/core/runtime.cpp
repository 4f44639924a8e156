#include "core/runtime.h"

#include "core/home_template.h"
#include "core/session_end.h"
#include "kernel/fault.h"

#include <cstdlib>

#include <sys/stat.h>

namespace hostwin::core {

namespace {
StartUp start_up = nullptr;
} // namespace

void SetStartUp(StartUp start) {
    start_up = start;
}

void Init() {
    static bool started = false;
    if (started)
        return;
    started = true;
    InstallSessionEnd();
    if (start_up)
        start_up();
    kernel::InstallFaultGuard();
}

std::string DataDirectoryPath() {
    if (const char *home = std::getenv("HOSTWIN_HOME"); home && *home)
        return home;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "hostwin").string();
    if (const char *user = std::getenv("HOME"); user && *user)
        return (std::filesystem::path(user) / ".local" / "share" / "hostwin").string();
    return {};
}

std::filesystem::path DataDirectory() {
    const std::filesystem::path dir = DataDirectoryPath();
    if (dir.empty())
        return {};
    // Asked for at every file name: one look when the home is there already.
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (!std::filesystem::is_directory(dir, error))
            return {};
    }
    static auto *filled = new std::filesystem::path();
    if (dir != *filled) {
        *filled = dir;
        FillNewHome(dir);
    }
    return dir;
}

} // namespace hostwin::core
