// What a stat says of a file that moves whenever the file does: a copy of what the file held
// (its text, its parsed contents, a folder's names) stays good while a new stat gives the same.
#pragma once

#include <cstdint>
#include <ctime>

#include <sys/stat.h>

namespace hostwin::core {

struct FileSignature {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtime_ns = 0; // the last change to the bytes
    std::int64_t ctime_ns = 0; // the last change to the bytes or the entry
    bool operator==(const FileSignature &) const = default;
};

FileSignature SignatureOf(const struct stat &status);

// Whether the file last changed (bytes or entry) at least a few seconds before `now`: a step
// of the file system's clock ago, whatever the file system.
bool Settled(const struct stat &status, const timespec &now);

// Whether every later change to the file is sure to give it another signature. The times move
// only in steps of the file system's clock, so a change in the step of an earlier look could
// pass unseen: unless the file system stamps a change finely once its time has been looked at
// (tmpfs, ext4, xfs and btrfs from Linux 6.13 on), or the file is Settled. `status` is what a stat
// of `path` gave.
bool ChangesAlwaysShow(const char *path, const struct stat &status, const timespec &now);

} // namespace hostwin::core
