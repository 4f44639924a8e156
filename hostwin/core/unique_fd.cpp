/*
 * Owns a file descriptor, with a negative value meaning none, and wraps the system calls made on
 * one. Ownership moves through Release and Reset, so a descriptor has one closer. ReadUpTo and
 * WriteAll loop over the single-call wrappers until the count is met or a call makes no progress.
 */
#include "core/unique_fd.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hostwin::core {

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
    if (this != &other)
        Reset(other.Release());
    return *this;
}

UniqueFd::~UniqueFd() {
    Reset();
}

int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset(int fd) {
    // Resetting to the descriptor already held must not close it, or fd_ would name a closed one.
    if (fd_ >= 0 && fd_ != fd)
        CloseFd(fd_);
    fd_ = fd;
}

bool UniqueFd::Close() {
    // Released first, so that the destructor does not close it again if this close fails.
    const int fd = Release();
    return fd < 0 || CloseFd(fd);
}

ssize_t ReadSome(int fd, void *to, std::size_t count) {
    return RetryInterrupted([&] { return read(fd, to, count); });
}

ssize_t ReadSomeAt(int fd, void *to, std::size_t count, off_t offset) {
    return RetryInterrupted([&] { return pread(fd, to, count, offset); });
}

ssize_t WriteSome(int fd, const void *from, std::size_t count) {
    return RetryInterrupted([&] { return write(fd, from, count); });
}

// A short count means end of file or an error: asked for 100, reads of 60 and then 0 return 60.
std::size_t ReadUpTo(int fd, void *to, std::size_t count) {
    auto *p = static_cast<char *>(to);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ReadSome(fd, p + got, count - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool WriteAll(int fd, const void *from, std::size_t count) {
    const auto *p = static_cast<const char *>(from);
    while (count > 0) {
        const ssize_t n = WriteSome(fd, p, count);
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Lock(int fd, int operation) {
    return RetryInterrupted([&] { return flock(fd, operation); }) == 0;
}

int Allocate(int fd, off_t length) {
    // posix_fallocate returns its error number instead of setting errno, so it has its own retry
    // loop.
    int error;
    do
        error = posix_fallocate(fd, 0, length);
    while (error == EINTR);
    return error;
}

bool CloseFd(int fd) {
    // Linux has freed the descriptor even on EINTR; closing again could hit one just opened by
    // another thread.
    return close(fd) == 0 || errno == EINTR;
}

} // namespace hostwin::core
