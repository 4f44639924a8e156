// DOS paths on the Linux file system: drive letters are folders of the runtime's home, both
// slashes separate, and every name is matched without regard to case against what exists.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace hostwin::kernel::dos {

// How far a path could be matched against the file system.
enum class Found {
    All,         // every component exists
    LeafMissing, // all but the last exist, and they are directories: the file can be created
    PathMissing, // a directory on the way does not exist
};

struct Resolved {
    std::string linux_path; // the part not found is spelled as given
    Found found = Found::PathMissing;
    DWORD error = 0; // non-zero when the name itself is refused; linux_path is then empty

    bool Refused() const {
        return error != 0;
    }
};

Resolved Resolve(std::string_view dos_path);
// As Resolve("C:\\WINDOWS\\" + name) for a name with no directory in it; the folder is
// made when missing.
Resolved ResolveInWindowsDirectory(std::string_view name);
// Opens C:\WINDOWS\name with `flags` when the name has no directory in it and the file is
// there under that very spelling; -1 otherwise, and the caller resolves the name as usual.
int OpenInWindowsDirectory(std::string_view name, int flags);
// As ResolveInWindowsDirectory, and sooner when the file is there under that very spelling.
Resolved FindInWindowsDirectory(std::string_view name);
// C:\WINDOWS\name on Linux, spelled as given, when the name has no directory in it and the
// folder is there; empty otherwise. Whether the file is there is the caller's to find out, and
// when it is not, ResolveInWindowsDirectory may still find it under another spelling.
std::string InWindowsDirectory(std::string_view name);

// <home>/drive_<letter>, and "/" for drive z:; drive c: is made on first use, other drives
// only exist when made by hand. Empty when the runtime has no home or the letter is no drive
// letter.
std::filesystem::path DriveRoot(char letter);

// C:\WINDOWS on Linux, made on first use; empty when it cannot be had.
std::filesystem::path WindowsDirectory();
inline constexpr std::string_view kWindowsDirectoryName = "C:\\WINDOWS";

// The Win32 error for a failed POSIX call on a resolved name.
DWORD ErrorFromErrno(int error, Found found);

} // namespace hostwin::kernel::dos
