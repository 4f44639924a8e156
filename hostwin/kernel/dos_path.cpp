#include "kernel/dos_path.h"

#include "core/private_files.h"
#include "core/runtime.h"
#include "core/text.h"
#include "dos_listing.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::kernel::dos {
namespace {

namespace fs = std::filesystem;

constexpr bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters no Windows file name may hold; ':' is checked where it stands.
constexpr bool IsForbidden(unsigned char c) {
    return c < 32 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*';
}

bool StatDirectory(const std::string &path, struct stat &st) {
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// As std::filesystem's operator/ joins, without its parse of every component.
void Append(std::string &path, const std::string &name) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
}

// Windows drops trailing dots and blanks of each name ("file.txt. " is "file.txt").
std::string_view Trimmed(std::string_view name) {
    if (name == "." || name == "..")
        return name;
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    return name;
}

// Applies the components of `rest` to `stack`: "." stays, ".." climbs but never above the
// start of the stack's root.
void Push(std::vector<std::string> &stack, std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSeparator(rest[i]))
            ++i;
        std::size_t end = i;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::string_view name = Trimmed(rest.substr(i, end - i));
        i = end;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        stack.emplace_back(name);
    }
}

// Where the process stands: its Linux working directory, seen as a drive and the names
// below its root when it lies inside one of the home's drive folders.
struct WorkingDirectory {
    char drive = 'c'; // the current drive
    bool on_drive = false;
    std::vector<std::string> components; // below the drive root, or below "/" otherwise
};

WorkingDirectory CurrentWorkingDirectory() {
    WorkingDirectory wd;
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    if (error)
        return wd;
    std::vector<std::string> parts;
    for (const auto &part : cwd.relative_path())
        if (!part.empty())
            parts.push_back(part.string());
    const fs::path home = core::DataDirectory();
    if (!home.empty()) {
        const fs::path real_home = fs::weakly_canonical(home, error);
        if (!error) {
            const fs::path inside = cwd.lexically_relative(real_home);
            auto it = inside.begin();
            if (!inside.empty() && it != inside.end()) {
                const std::string first = it->string();
                if (first.size() == 7 && first.compare(0, 6, "drive_") == 0 && first[6] >= 'a' &&
                    first[6] <= 'z') {
                    wd.drive = first[6];
                    wd.on_drive = true;
                    for (++it; it != inside.end(); ++it)
                        if (!it->empty() && *it != ".")
                            wd.components.push_back(it->string());
                    return wd;
                }
            }
        }
    }
    wd.components = std::move(parts);
    return wd;
}

// The folder of a drive, made or not; the home is looked at once a process, to refuse one that
// others could change. `room` is reserved for names the caller will append.
std::string DriveFolder(char letter, std::size_t room = 0) {
    if (!IsDriveLetter(letter))
        return {};
    // Drive z: is the whole Linux file system, so any file can be named.
    if (core::AsciiLower(letter) == 'z')
        return "/";
    std::string folder = core::UsableDataDirectoryPath();
    if (folder.empty())
        return {};
    folder.reserve(folder.size() + 9 + room);
    if (folder.back() != '/')
        folder += '/';
    folder += "drive_";
    folder += core::AsciiLower(letter);
    return folder;
}

bool IsDriveC(char letter) {
    return core::AsciiLower(letter) == 'c';
}

// C:\WINDOWS made when missing, with what stat() says of it.
std::string WindowsDirectory(struct stat &status) {
    Resolved r = Resolve(kWindowsDirectoryName);
    if (r.Refused())
        return {};
    if (r.found != Found::All) {
        // Made in lower case, as the documented layout has it; any case found is used.
        r.linux_path = (DriveRoot('c') / "windows").string();
        core::MakePrivateFolders(r.linux_path);
    }
    return StatDirectory(r.linux_path, status) ? std::move(r.linux_path) : std::string();
}

// A name that C:\WINDOWS\name takes as it stands: one file name, nothing Resolve would trim,
// refuse or climb with, and short enough.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || Trimmed(name) != name ||
        kWindowsDirectoryName.size() + 1 + name.size() >= MAX_PATH)
        return false;
    // A table, as this runs for every name a profile call gives.
    static constexpr auto kRefused = [] {
        std::array<bool, 256> refused{};
        for (int c = 0; c < 256; ++c)
            refused[static_cast<std::size_t>(c)] = IsForbidden(static_cast<unsigned char>(c)) ||
                                                   IsSeparator(static_cast<char>(c)) || c == ':';
        return refused;
    }();
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return kRefused[static_cast<unsigned char>(c)]; });
}

} // namespace

fs::path DriveRoot(char letter) {
    if (IsDriveLetter(letter) && core::AsciiLower(letter) != 'z' && core::DataDirectory().empty())
        return {};
    fs::path root = DriveFolder(letter);
    if (!root.empty() && IsDriveC(letter))
        core::MakePrivateFolders(root);
    return root;
}

fs::path WindowsDirectory() {
    struct stat status;
    return WindowsDirectory(status);
}

Resolved ResolveInWindowsDirectory(std::string_view name) {
    struct stat status;
    std::string linux_path = WindowsDirectory(status);
    // A plain name needs no walk down from the drive's root: its folder was just found.
    if (linux_path.empty() || !IsPlainName(name))
        return Resolve(std::string(kWindowsDirectoryName) + "\\" + std::string(name));
    Resolved out;
    const std::string leaf(name);
    const auto match = MatchEntry(linux_path, status, leaf);
    linux_path.reserve(linux_path.size() + 1 + leaf.size());
    Append(linux_path, match ? *match : leaf);
    out.found = match ? Found::All : Found::LeafMissing;
    out.linux_path = std::move(linux_path);
    return out;
}

std::string InWindowsDirectory(std::string_view name) {
    if (!IsPlainName(name))
        return {};
    std::string path = DriveFolder('c', kWindowsDirectoryName.size() + 1 + name.size());
    struct stat status;
    if (path.empty() || !StatDirectory(path, status))
        return {};
    const auto folder = MatchEntry(path, status, std::string(kWindowsDirectoryName.substr(3)));
    if (!folder)
        return {};
    Append(path, *folder);
    Append(path, std::string(name));
    return path;
}

int OpenInWindowsDirectory(std::string_view name, int flags) {
    const std::string path = InWindowsDirectory(name);
    return path.empty() ? -1 : open(path.c_str(), flags);
}

Resolved FindInWindowsDirectory(std::string_view name) {
    // Under its own spelling the file is one look away; the folder's other names need not be
    // read, nor the folder found again from the drive's root.
    std::string path = InWindowsDirectory(name);
    struct stat status;
    if (path.empty() || lstat(path.c_str(), &status) != 0)
        return ResolveInWindowsDirectory(name);
    Resolved out;
    out.linux_path = std::move(path);
    out.found = Found::All;
    return out;
}

Resolved Resolve(std::string_view path) {
    Resolved out;
    if (path.empty()) {
        out.error = ERROR_PATH_NOT_FOUND;
        return out;
    }
    if (path.size() >= MAX_PATH) {
        out.error = ERROR_FILENAME_EXCED_RANGE;
        return out;
    }
    const bool has_drive = path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0]);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (IsForbidden(c) || (c == ':' && !(has_drive && i == 1))) {
            out.error = ERROR_INVALID_NAME;
            return out;
        }
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        out.error = ERROR_BAD_NETPATH; // \\server\share: no network here
        return out;
    }

    // Where the process stands is looked up only for a name that depends on it: a full path
    // (c:\WINDOWS\...) is by far the most common, and the lookup costs a dozen system calls.
    std::optional<WorkingDirectory> known_wd;
    const auto wd = [&known_wd]() -> const WorkingDirectory & {
        if (!known_wd)
            known_wd = CurrentWorkingDirectory();
        return *known_wd;
    };
    std::string_view rest = path;
    std::string base;
    char drive_letter = 'c';
    std::vector<std::string> stack;
    if (has_drive) {
        const char drive = core::AsciiLower(path[0]);
        rest.remove_prefix(2);
        drive_letter = drive;
        base = DriveFolder(drive, path.size());
        // "d:name" is relative to the drive's current directory: the working directory when
        // it lies on that drive, the drive's root otherwise.
        if (!(rest.size() > 0 && IsSeparator(rest[0])) && wd().on_drive && wd().drive == drive)
            stack = wd().components;
    } else if (IsSeparator(rest[0])) {
        drive_letter = wd().drive;
        base = DriveFolder(drive_letter, path.size());
    } else if (wd().on_drive) {
        drive_letter = wd().drive;
        base = DriveFolder(drive_letter, path.size() + 64);
        stack = wd().components;
    } else {
        drive_letter = 'z';
        base = "/";
        stack = wd().components;
    }
    if (base.empty()) {
        out.error = ERROR_PATH_NOT_FOUND; // no home, so no drives
        return out;
    }
    Push(stack, rest);
    std::string current = std::move(base);
    struct stat current_status {};
    bool current_is_directory = StatDirectory(current, current_status);
    if (!current_is_directory && drive_letter != 'z') {
        // A home that is missing or new is made (and given its drive c:) by the first lookup.
        if (core::DataDirectory().empty()) {
            out.error = ERROR_PATH_NOT_FOUND; // no home, so no drives
            return out;
        }
        if (IsDriveC(drive_letter)) {
            DriveRoot('c');
            current_is_directory = StatDirectory(current, current_status);
        }
    }
    if (!current_is_directory) {
        // A drive whose folder was never made: nothing on it exists yet.
        out.found = Found::PathMissing;
        for (const auto &name : stack)
            Append(current, name);
        out.linux_path = std::move(current);
        return out;
    }
    out.found = Found::All;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const bool last = i + 1 == stack.size();
        std::optional<std::string> match;
        if (out.found == Found::All && current_is_directory)
            match = MatchEntry(current, current_status, stack[i]);
        if (match) {
            Append(current, *match);
        } else {
            if (out.found == Found::All)
                out.found = last && current_is_directory ? Found::LeafMissing : Found::PathMissing;
            Append(current, stack[i]);
        }
        if (!last && out.found == Found::All)
            current_is_directory = StatDirectory(current, current_status);
    }
    out.linux_path = std::move(current);
    return out;
}

DWORD ErrorFromErrno(int error, Found found) {
    switch (error) {
    case ENOENT:
        return found == Found::PathMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
        return ERROR_WRITE_FAULT;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default: // EACCES, EPERM, EROFS, EISDIR, ETXTBSY and the rest: the system says no
        return ERROR_ACCESS_DENIED;
    }
}

} // namespace hostwin::kernel::dos
