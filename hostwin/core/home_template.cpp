#include "home_template.h"

#include "core/private_files.h"

#include <string>

#include <unistd.h>

namespace hostwin::core {

namespace fs = std::filesystem;

fs::path DriveTemplate() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return {};
    const fs::path folder = program.parent_path();
    // A program in /opt/x/libexec/app needs two steps up to reach /opt/x; one in /opt/x/bin needs
    // one.
    for (const fs::path &prefix : {folder.parent_path().parent_path(), folder.parent_path()}) {
        const fs::path candidate = prefix / "share" / "hostwin" / "drive_c";
        if (fs::is_directory(candidate, error))
            return candidate;
    }
    return {};
}

void FillNewHome(const fs::path &home) {
    std::error_code error;
    const fs::path drive = home / "drive_c";
    if (fs::exists(fs::symlink_status(drive, error)))
        return;
    const fs::path source = DriveTemplate();
    if (source.empty())
        return;
    const fs::path aside = home / (".drive_c." + std::to_string(getpid()));
    fs::remove_all(aside, error);
    fs::copy(source, aside, fs::copy_options::recursive, error);
    // The copy carries the installed modes; in the home everything is private.
    if (!error)
        MakeTreePrivate(aside);
    if (!error)
        fs::rename(aside, drive, error);
    // Another process made drive c: first, or the copy failed: the home goes on without it.
    if (error)
        fs::remove_all(aside, error);
}

} // namespace hostwin::core
