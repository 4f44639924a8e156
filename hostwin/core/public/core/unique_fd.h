// One owner for a file descriptor, and the system calls on descriptors retried when a signal
// interrupts them (the runtime takes signals: SIGTERM from a host, the fault guard's), so that
// no caller writes that loop again.
#pragma once

#include <cerrno>
#include <cstddef>

#include <sys/types.h>

namespace hostwin::core {

// Closes its descriptor once, when it goes; moved, never copied.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.Release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd();

    int Get() const {
        return fd_;
    }
    bool Valid() const {
        return fd_ >= 0;
    }
    // Gives the descriptor up without closing it.
    int Release();
    // Closes the one held and holds `fd` instead.
    void Reset(int fd = -1);
    // Closes it now; false (errno set) when the close reported an error, as a write the
    // system deferred can.
    bool Close();

  private:
    int fd_ = -1;
};

// Calls `call` again for as long as it fails (-1) with EINTR; its last result. For the calls
// that have no wrapper here.
template <typename Call> auto RetryInterrupted(Call &&call) {
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

// read(2), pread(2) and write(2), retried on EINTR; otherwise as the system call answers.
ssize_t ReadSome(int fd, void *to, std::size_t count);
ssize_t ReadSomeAt(int fd, void *to, std::size_t count, off_t offset);
ssize_t WriteSome(int fd, const void *from, std::size_t count);

// Reads until `count` bytes, the end of the file or an error; how many it read.
std::size_t ReadUpTo(int fd, void *to, std::size_t count);

// Writes all `count` bytes; false with errno set on an error, ENOSPC when the system took none.
bool WriteAll(int fd, const void *from, std::size_t count);

// flock(2) retried on EINTR; false with errno set when it fails otherwise (or would block,
// with LOCK_NB).
bool Lock(int fd, int operation);

// posix_fallocate(3) retried on EINTR; its error number, 0 when it succeeded.
int Allocate(int fd, off_t length);

// close(2) once: never retried, since the descriptor is gone even when it reports EINTR.
bool CloseFd(int fd);

} // namespace hostwin::core
