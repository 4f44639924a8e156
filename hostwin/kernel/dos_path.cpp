#include "kernel/dos_path.h"

#include "core/runtime.h"
#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::kernel::dos {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters no Windows file name may hold; ':' is checked where it stands.
bool IsForbidden(unsigned char c) {
    return c < 32 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*';
}

bool Exists(const fs::path &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const fs::path &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` that `name` means: the exact spelling when it exists, otherwise the first
// case-insensitive match in byte order, so that the choice never depends on directory order.
std::optional<std::string> MatchEntry(const fs::path &dir, const std::string &name) {
    if (Exists(dir / name))
        return name;
    DIR *stream = opendir(dir.c_str());
    if (!stream)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent *entry = readdir(stream)) {
        const std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (core::EqualsNoCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    closedir(stream);
    return best;
}

// Windows drops trailing dots and blanks of each name ("file.txt. " is "file.txt").
std::string Trimmed(std::string_view name) {
    if (name == "." || name == "..")
        return std::string(name);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    return std::string(name);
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
        const std::string name = Trimmed(rest.substr(i, end - i));
        i = end;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        stack.push_back(name);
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

} // namespace

fs::path DriveRoot(char letter) {
    if (!IsDriveLetter(letter))
        return {};
    // Drive z: is the whole Linux file system, so any file can be named.
    if (core::AsciiLower(letter) == 'z')
        return "/";
    const fs::path home = core::DataDirectory();
    if (home.empty())
        return {};
    const char lower = core::AsciiLower(letter);
    fs::path root = home / (std::string("drive_") + lower);
    if (lower == 'c') {
        std::error_code error;
        fs::create_directories(root, error);
    }
    return root;
}

fs::path WindowsDirectory() {
    Resolved r = Resolve(kWindowsDirectoryName);
    if (r.Refused())
        return {};
    if (r.found != Found::All) {
        // Made in lower case, as the documented layout has it; any case found is used.
        r.linux_path = DriveRoot('c') / "windows";
        std::error_code error;
        fs::create_directories(r.linux_path, error);
    }
    return IsDirectory(r.linux_path) ? r.linux_path : fs::path();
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
    fs::path base;
    std::vector<std::string> stack;
    if (has_drive) {
        const char drive = core::AsciiLower(path[0]);
        rest.remove_prefix(2);
        base = DriveRoot(drive);
        // "d:name" is relative to the drive's current directory: the working directory when
        // it lies on that drive, the drive's root otherwise.
        if (!(rest.size() > 0 && IsSeparator(rest[0])) && wd().on_drive && wd().drive == drive)
            stack = wd().components;
    } else if (IsSeparator(rest[0])) {
        base = DriveRoot(wd().drive);
    } else if (wd().on_drive) {
        base = DriveRoot(wd().drive);
        stack = wd().components;
    } else {
        base = "/";
        stack = wd().components;
    }
    if (base.empty()) {
        out.error = ERROR_PATH_NOT_FOUND; // no home, so no drives
        return out;
    }
    Push(stack, rest);
    if (!IsDirectory(base)) {
        // A drive whose folder was never made: nothing on it exists yet.
        out.found = Found::PathMissing;
        out.linux_path = base;
        for (const auto &name : stack)
            out.linux_path /= name;
        return out;
    }

    fs::path current = base;
    out.found = Found::All;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const bool last = i + 1 == stack.size();
        std::optional<std::string> match;
        if (out.found == Found::All && IsDirectory(current))
            match = MatchEntry(current, stack[i]);
        if (match) {
            current /= *match;
        } else {
            if (out.found == Found::All)
                out.found = last && IsDirectory(current) ? Found::LeafMissing : Found::PathMissing;
            current /= stack[i];
        }
    }
    out.linux_path = current;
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
