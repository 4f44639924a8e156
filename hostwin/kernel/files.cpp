// _lopen, _lcreat, _lread, _lwrite, _llseek and _lclose over POSIX descriptors.
#include "files.h"

#include "core/runtime.h"
#include "core/unique_fd.h"
#include "hostwin/testing.h"
#include "kernel/dos_path.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::kernel::files {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kFirstHandle = 0x100;
constexpr std::uint32_t kHandleStep = 4;
// Handles run 0x100, 0x104, 0x108 and so on, up to and including this value. All of them are
// positive as an HFILE, so the tests for `file <= 0` turn away no real handle.
constexpr std::uint32_t kLastHandle = 0x7FFFFFF0; // an HFILE is a signed int

// The table's entry owns the descriptor. Lookup hands out copies that carry its number only, so a
// caller must not close it through a copy.
struct OpenFile {
    int fd = -1;
    int access = OF_READ;
    fs::path path; // canonical, for the planted faults
};

// A planted fault fires once, on the nth matching read after it was planted: it either fails that
// read or cuts `missing` bytes from the count asked for.
struct ReadFault {
    fs::path path; // empty: any file
    int nth = 0;
    int seen = 0;
    bool fail = false;
    UINT missing = 0;
};

// `mutex` guards all the other members. `next` only grows, so the value of a closed handle is not
// given out again and a stale one finds nothing.
struct Table {
    std::mutex mutex;
    std::uint32_t next = kFirstHandle;
    std::map<std::uint32_t, OpenFile> open;
    std::vector<ReadFault> faults;
};

// Never destroyed: a program may still close files from its own exit handlers.
Table &Files() {
    static auto *table = new Table();
    return *table;
}

// Links and dots are resolved the same way for opened files and for planted faults, so two
// spellings of one file compare equal. If the file system can't be asked, the path is tidied as
// text alone.
fs::path Canonical(const fs::path &path) {
    std::error_code error;
    fs::path out = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : out;
}

// Returns a copy, so the lock is not held while the caller reads or writes. The last error is left
// for the caller to set.
std::optional<OpenFile> Lookup(HFILE file) {
    if (file <= 0)
        return std::nullopt;
    auto &table = Files();
    std::lock_guard lock(table.mutex);
    auto it = table.open.find(static_cast<std::uint32_t>(file));
    if (it == table.open.end())
        return std::nullopt;
    return it->second;
}

// An open file that may be used for reading or writing: not one opened only for the other
// (`refused`, OF_WRITE for a read, OF_READ for a write). Sets the last error otherwise.
std::optional<OpenFile> LookupFor(HFILE file, int refused) {
    auto open_file = Lookup(file);
    if (!open_file)
        SetLastError(ERROR_INVALID_HANDLE);
    else if (open_file->access == refused) {
        // A file opened with OF_READWRITE equals neither refused value, so it passes for reads and
        // writes alike.
        SetLastError(ERROR_ACCESS_DENIED);
        open_file.reset();
    }
    return open_file;
}

// The fault the next read of `path` meets, if any; every read of it counts.
std::optional<ReadFault> NextReadFault(const fs::path &path) {
    auto &table = Files();
    std::lock_guard lock(table.mutex);
    std::optional<ReadFault> hit;
    for (auto it = table.faults.begin(); it != table.faults.end();) {
        if (!it->path.empty() && it->path != path) {
            ++it;
            continue;
        }
        // Each matching fault counts this read, even after one has hit. With nth 2, the first read
        // makes `seen` 1 and the second fires and removes it. If two fall due together, the one
        // planted first is returned and both are removed.
        if (++it->seen == it->nth) {
            if (!hit)
                hit = *it;
            it = table.faults.erase(it);
        } else {
            ++it;
        }
    }
    return hit;
}

// Takes over `fd`: it is closed here when the handles have run out. NewHandleValue locks the same
// mutex, which is not recursive, so it has to be called before the lock below is taken.
HFILE Register(int fd, int access, const fs::path &path) {
    const std::uint32_t handle = NewHandleValue();
    if (handle == 0) {
        core::CloseFd(fd);
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return HFILE_ERROR;
    }
    auto &table = Files();
    std::lock_guard lock(table.mutex);
    table.open[handle] = OpenFile{fd, access, Canonical(path)};
    return static_cast<HFILE>(handle);
}

bool ReadOnlyAttribute(const struct stat &st) {
    return (st.st_mode & 0222) == 0;
}

// Opens a resolved regular file. Anything else (directory, device, pipe) is refused before
// an open could block on it.
HFILE OpenResolved(const dos::Resolved &r, int flags, int access, mode_t mode) {
    core::UniqueFd fd(open(r.linux_path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
    if (!fd.Valid()) {
        SetLastError(dos::ErrorFromErrno(errno, r.found));
        return HFILE_ERROR;
    }
    struct stat st;
    // The type is asked of the open descriptor rather than the path, so the answer holds for the
    // very file that was opened.
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    // O_NONBLOCK was wanted only for the open itself; the other status flags are kept.
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return Register(fd.Release(), access, r.linux_path);
}

} // namespace

// Returns 0 when the values have run out, which is no valid handle as they start at 0x100. The
// value is only reserved; nothing is entered in the table.
std::uint32_t NewHandleValue() {
    auto &table = Files();
    std::lock_guard lock(table.mutex);
    if (table.next > kLastHandle)
        return 0;
    const std::uint32_t value = table.next;
    table.next += kHandleStep;
    return value;
}

bool Close(std::uint32_t handle) {
    int fd = -1;
    {
        auto &table = Files();
        std::lock_guard lock(table.mutex);
        auto it = table.open.find(handle);
        if (it == table.open.end())
            return false;
        fd = it->second.fd;
        // The entry goes while the lock is held, so a second close of the same handle finds
        // nothing and the descriptor is closed only once.
        table.open.erase(it);
    }
    core::CloseFd(fd);
    return true;
}

void PlantReadFault(const fs::path &linux_path, int nth, bool fail, UINT missing) {
    // Reads are counted from 1, so a fault with a smaller `nth` could never fire.
    if (nth <= 0)
        return;
    auto &table = Files();
    std::lock_guard lock(table.mutex);
    table.faults.push_back(
        ReadFault{linux_path.empty() ? fs::path() : Canonical(linux_path), nth, 0, fail, missing});
}

} // namespace hostwin::kernel::files

using namespace hostwin::kernel;

HFILE WINAPI _lopen(LPCSTR path, int mode) {
    hostwin::core::Init();
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    // The sharing bits ask for locks that only matter between programs of one machine;
    // nothing here shares files, so they are accepted and not enforced.
    const int access = mode & 3;
    // The two low bits give the access: 0 reads, 1 writes, 2 does both, and 3 has no meaning. A
    // mode of 0x42 gives 2, its sharing bits dropped.
    if (access == 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    const dos::Resolved r = dos::Resolve(path);
    if (r.Refused()) {
        SetLastError(r.error);
        return HFILE_ERROR;
    }
    // Tested here because a privileged process may open a file for writing whatever its permission
    // bits say. When stat fails, the open below reports the reason.
    if (access != OF_READ) {
        struct stat st;
        if (stat(r.linux_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            (st.st_mode & 0222) == 0) {
            SetLastError(ERROR_ACCESS_DENIED); // the read-only attribute
            return HFILE_ERROR;
        }
    }
    const int flags = access == OF_WRITE ? O_WRONLY : access == OF_READWRITE ? O_RDWR : O_RDONLY;
    return files::OpenResolved(r, flags, access, 0);
}

HFILE WINAPI _lcreat(LPCSTR path, int attribute) {
    hostwin::core::Init();
    if (!path || (attribute & ~7) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    const dos::Resolved r = dos::Resolve(path);
    if (r.Refused()) {
        SetLastError(r.error);
        return HFILE_ERROR;
    }
    if (r.found == dos::Found::PathMissing) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return HFILE_ERROR;
    }
    // This has to come before the open, whose O_TRUNC would already have emptied a read-only file.
    struct stat st;
    if (stat(r.linux_path.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || files::ReadOnlyAttribute(st))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    // A read-only attribute applies to later opens; this handle may still write.
    const mode_t mode = (attribute & 1) ? 0444 : 0666;
    return files::OpenResolved(r, O_RDWR | O_CREAT | O_TRUNC, OF_READWRITE, mode);
}

UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT count) {
    hostwin::core::Init();
    const auto open_file = files::LookupFor(file, OF_WRITE);
    if (!open_file)
        return static_cast<UINT>(HFILE_ERROR);
    // The fault is looked up before the count is tested, so a read of zero bytes counts as well.
    if (const auto fault = files::NextReadFault(open_file->path)) {
        if (fault->fail) {
            SetLastError(ERROR_READ_FAULT);
            return static_cast<UINT>(HFILE_ERROR);
        }
        // Asked for 100 bytes with 30 missing, the call reads 70. With 100 or more missing it
        // returns 0, as at the end of the file; the test keeps the unsigned subtraction from
        // wrapping.
        count = count > fault->missing ? count - fault->missing : 0;
    }
    if (count == 0)
        return 0;
    if (!buffer) {
        SetLastError(ERROR_NOACCESS);
        return static_cast<UINT>(HFILE_ERROR);
    }
    auto *to = static_cast<unsigned char *>(buffer);
    UINT got = 0;
    while (got < count) {
        const ssize_t n = hostwin::core::ReadSome(open_file->fd, to + got, count - got);
        if (n < 0) {
            // Bytes already read are returned as a short count, since the file position has moved
            // past them.
            if (got > 0)
                break;
            SetLastError(errno == EFAULT ? ERROR_NOACCESS : ERROR_READ_FAULT);
            return static_cast<UINT>(HFILE_ERROR);
        }
        if (n == 0)
            break; // end of file
        got += static_cast<UINT>(n);
    }
    return got;
}

UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT count) {
    hostwin::core::Init();
    const auto open_file = files::LookupFor(file, OF_READ);
    if (!open_file)
        return static_cast<UINT>(HFILE_ERROR);
    if (count == 0) {
        // Writing nothing cuts the file at the current position, as the DOS call did.
        const off_t here = lseek(open_file->fd, 0, SEEK_CUR);
        // At position 10 of a 50-byte file this leaves 10 bytes; a position beyond the end
        // lengthens the file instead.
        if (here < 0 || ftruncate(open_file->fd, here) != 0) {
            SetLastError(dos::ErrorFromErrno(errno, dos::Found::All));
            return static_cast<UINT>(HFILE_ERROR);
        }
        return 0;
    }
    if (!buffer) {
        SetLastError(ERROR_NOACCESS);
        return static_cast<UINT>(HFILE_ERROR);
    }
    UINT done = 0;
    while (done < count) {
        const ssize_t n = hostwin::core::WriteSome(open_file->fd, buffer + done, count - done);
        // A write that takes nothing is reported as a full disk, as trying again could loop for
        // ever.
        if (n <= 0) {
            SetLastError(n < 0 ? dos::ErrorFromErrno(errno, dos::Found::All) : ERROR_DISK_FULL);
            return static_cast<UINT>(HFILE_ERROR);
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

LONG WINAPI _llseek(HFILE file, LONG offset, int origin) {
    hostwin::core::Init();
    // Seeking is allowed whatever the access, so plain Lookup serves and the error is set here.
    const auto open_file = files::Lookup(file);
    if (!open_file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    int whence;
    switch (origin) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    const off_t at = lseek(open_file->fd, static_cast<off_t>(offset), whence);
    if (at < 0) {
        // `whence` was checked above, so EINVAL here means a position before the start, such as
        // offset -10 from FILE_BEGIN.
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    // The position's low 32 bits, as the call has no room for more.
    return static_cast<LONG>(static_cast<std::uint32_t>(at));
}

HFILE WINAPI _lclose(HFILE file) {
    hostwin::core::Init();
    // The sign is tested before the cast, which would turn HFILE_ERROR into a large positive
    // value.
    if (file <= 0 || !files::Close(static_cast<std::uint32_t>(file))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    return 0;
}

// Counts the table's entries, that is, files registered and not yet closed.
int hostwin::testing::OpenFiles() {
    auto &files = hostwin::kernel::files::Files();
    std::lock_guard lock(files.mutex);
    return static_cast<int>(files.open.size());
}
