#include "core/private_files.h"

#include "core/unique_fd.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::core {

namespace fs = std::filesystem;

bool MakePrivateFolders(const fs::path &dir) {
    if (dir.empty())
        return false;
    // The folders that are missing, nearest to the root last, made from the top down.
    std::vector<fs::path> missing;
    struct stat st;
    for (fs::path at = dir; !at.empty(); at = at.parent_path()) {
        if (stat(at.c_str(), &st) == 0)
            break;
        if (errno != ENOENT)
            return false;
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (mkdir(it->c_str(), kPrivateFolderMode) != 0) {
            if (errno != EEXIST) // made by another process meanwhile, with its own mode
                return false;
            continue;
        }
        // The umask may have taken bits even from 0700 (a umask of 0277 leaves 0500).
        chmod(it->c_str(), kPrivateFolderMode);
    }
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenPrivateFile(const fs::path &file, int flags) {
    const int fd =
        RetryInterrupted([&] { return open(file.c_str(), flags | O_CLOEXEC, kPrivateFileMode); });
    if (fd < 0 || !(flags & O_CREAT))
        return fd;
    // The umask may have taken bits from a file just made, and a file an earlier version made
    // may carry the umask's 0644: either way the file is ours and becomes 0600.
    struct stat st;
    if (fstat(fd, &st) == 0 && (st.st_mode & 07777) != kPrivateFileMode && st.st_uid == geteuid())
        fchmod(fd, kPrivateFileMode);
    return fd;
}

void MakeTreePrivate(const fs::path &top) {
    std::error_code error;
    chmod(top.c_str(), kPrivateFolderMode);
    for (fs::recursive_directory_iterator it(top, error), end; !error && it != end;
         it.increment(error)) {
        const auto type = it->symlink_status(error).type();
        if (type == fs::file_type::directory)
            chmod(it->path().c_str(), kPrivateFolderMode);
        else if (type == fs::file_type::regular)
            chmod(it->path().c_str(), kPrivateFileMode);
    }
}

const char *HomeRefusal(const struct stat &home) {
    if (!S_ISDIR(home.st_mode))
        return "it is not a directory";
    if (home.st_uid != geteuid())
        return "another user owns it";
    if (home.st_mode & (S_IWGRP | S_IWOTH))
        return "others can write to it";
    return nullptr;
}

} // namespace hostwin::core
