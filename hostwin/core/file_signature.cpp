#include "core/file_signature.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

#include <linux/magic.h>
#include <sys/utsname.h>
#include <sys/vfs.h>

namespace hostwin::core {
namespace {

// Past this, a change stamped in the step of an earlier look is over with that step.
constexpr time_t kSettledSeconds = 3;

std::int64_t Nanoseconds(const timespec &time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool KernelStampsFinely() {
    static const bool fine = [] {
        utsname name{};
        int major = 0, minor = 0;
        return uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
               (major > 6 || (major == 6 && minor >= 13));
    }();
    return fine;
}

// Per device: a file system's kind does not change while it is mounted.
bool DeviceStampsFinely(const char *path, dev_t device) {
    static std::mutex lock;
    static std::unordered_map<dev_t, bool> known;
    const std::lock_guard<std::mutex> hold(lock);
    if (const auto it = known.find(device); it != known.end())
        return it->second;
    struct statfs info {};
    if (statfs(path, &info) != 0)
        return false; // not known: asked again next time
    bool fine = false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC:
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
        fine = true;
        break;
    default:
        break;
    }
    known.emplace(device, fine);
    return fine;
}

} // namespace

FileSignature SignatureOf(const struct stat &status) {
    return FileSignature{status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim),
                         Nanoseconds(status.st_ctim)};
}

bool Settled(const struct stat &status, const timespec &now) {
    return status.st_ctim.tv_sec + kSettledSeconds < now.tv_sec &&
           status.st_mtim.tv_sec + kSettledSeconds < now.tv_sec;
}

bool ChangesAlwaysShow(const char *path, const struct stat &status, const timespec &now) {
    if (Settled(status, now))
        return true;
    return KernelStampsFinely() && DeviceStampsFinely(path, status.st_dev);
}

} // namespace hostwin::core
