#include "core/runtime.h"

#include "home_template.h"
#include "core/private_files.h"
#include "core/session_end.h"
#include "kernel/fault.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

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
    if (start_up)
        start_up();
    // Only once the driver is up: a signal while it connects ends the process at once, as the
    // default action does, rather than after it has shown its first window.
    InstallSessionEnd();
    kernel::InstallFaultGuard();
}

std::string DataDirectoryPath() {
    // A variable set to empty text counts as unset, and the next one is tried.
    if (const char *home = std::getenv("HOSTWIN_HOME"); home && *home)
        return home;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "hostwin").string();
    if (const char *user = std::getenv("HOME"); user && *user)
        return (std::filesystem::path(user) / ".local" / "share" / "hostwin").string();
    return {};
}

namespace {

// The home last found usable, and the one last refused: a home is judged once a process, as
// one of ours stays ours and no other user can change its mode.
struct Verdicts {
    std::mutex mutex;
    std::string accepted, refused;
};

Verdicts &TheVerdicts() {
    static auto *verdicts = new Verdicts();
    return *verdicts;
}

// Whether the home `dir`, found as `st`, may be used; a refusal is told once, on stderr, since
// the program has no way to say it.
bool Usable(const std::string &dir, const struct stat &st) {
    auto &v = TheVerdicts();
    std::lock_guard lock(v.mutex);
    if (dir == v.accepted)
        return true;
    // Another user could replace the registry or the settings in such a home.
    if (const char *why = HomeRefusal(st)) {
        if (dir != v.refused)
            std::fprintf(stderr,
                         "hostwin: settings are not saved: the folder %s is not used, since %s\n",
                         dir.c_str(), why);
        v.refused = dir;
        return false;
    }
    v.accepted = dir;
    return true;
}

bool Judged(const std::string &dir) {
    auto &v = TheVerdicts();
    std::lock_guard lock(v.mutex);
    return dir == v.accepted;
}

} // namespace

std::string UsableDataDirectoryPath() {
    std::string dir = DataDirectoryPath();
    if (dir.empty() || Judged(dir))
        return dir;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
        return dir; // made, and judged, by the first lookup that needs it
    return Usable(dir, st) ? dir : std::string();
}

std::filesystem::path DataDirectory() {
    const std::filesystem::path dir = DataDirectoryPath();
    if (dir.empty())
        return {};
    // Asked for at every file name: one look when the home is there already.
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (!MakePrivateFolders(dir) || stat(dir.c_str(), &st) != 0)
            return {};
    }
    if (!Usable(dir.string(), st))
        return {};
    static auto *filled = new std::filesystem::path();
    if (dir != *filled) {
        *filled = dir;
        FillNewHome(dir);
    }
    return dir;
}

} // namespace hostwin::core
