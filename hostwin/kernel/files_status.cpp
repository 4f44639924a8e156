// A file's status by name, without opening it: GetFileAttributesA and GetFileAttributesExA.
#include "core/runtime.h"
#include "kernel/dos_path.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace hostwin::kernel;

// Seconds between 1601-01-01, where FILETIME counts from, and the Unix epoch.
constexpr std::int64_t kEpochDifference = 11644473600;

// FILETIME counts steps of 100 ns, split into two halves. Unix time 0 becomes 11644473600 *
// 10000000 = 116444736000000000 ticks, high 0x019DB1DE and low 0xD53E8000. Nanoseconds are rounded
// down, so 150 adds 1 tick. A time before 1601 gives zero.
FILETIME ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds) {
    FILETIME out{};
    const std::int64_t since_1601 = seconds + kEpochDifference;
    if (since_1601 < 0)
        return out;
    const auto ticks = static_cast<std::uint64_t>(since_1601) * 10000000u + nanoseconds / 100;
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return out;
}

// Read-only when all write bits are off, as for opening: a 0444 file is archive and read-only, a
// 0755 directory is just a directory.
DWORD AttributesOf(mode_t mode) {
    if (S_ISDIR(mode))
        return FILE_ATTRIBUTE_DIRECTORY | ((mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : 0);
    // A file as Windows leaves it after a write: due for backup.
    return FILE_ATTRIBUTE_ARCHIVE | ((mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : 0);
}

// The status of what the path names; sets the last error and gives false when there is none.
bool StatusOf(LPCSTR path, struct statx &st) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const dos::Resolved r = dos::Resolve(path);
    if (r.Refused()) {
        SetLastError(r.error);
        return false;
    }
    // A name with a missing part is not refused by Resolve; it fails here, and `found` goes along
    // to choose the error. Flags of 0 follow symbolic links, so the target is described.
    if (statx(AT_FDCWD, r.linux_path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        SetLastError(dos::ErrorFromErrno(errno, r.found));
        return false;
    }
    return true;
}

} // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR path) {
    hostwin::core::Init();
    struct statx st;
    if (!StatusOf(path, st))
        return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(st.stx_mode);
}

BOOL WINAPI GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
    hostwin::core::Init();
    if (level != GetFileExInfoStandard || !information) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct statx st;
    if (!StatusOf(path, st))
        return FALSE;
    // Filled in locally and copied at the end, so the caller's memory is untouched on failure and
    // need not be aligned for the structure.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    data.dwFileAttributes = AttributesOf(st.stx_mode);
    const auto &written = st.stx_mtime;
    // Not every file system records a creation time. The mask tells whether this one did; if not,
    // the last write stands in for it.
    const auto &born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : written;
    data.ftCreationTime = ToFileTime(born.tv_sec, born.tv_nsec);
    data.ftLastAccessTime = ToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
    data.ftLastWriteTime = ToFileTime(written.tv_sec, written.tv_nsec);
    // A directory keeps size 0, whatever Linux gives for it. A file of 5 GiB, 0x140000000 bytes,
    // is split into high 1 and low 0x40000000.
    if (!S_ISDIR(st.stx_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(st.stx_size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.stx_size & 0xFFFFFFFFu);
    }
    std::memcpy(information, &data, sizeof data);
    return TRUE;
}
