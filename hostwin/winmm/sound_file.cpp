// A sound file is read once, whole, when it is asked for: it then plays from the player's
// copy, however the file changes or goes away while it sounds.
#include "winmm/sound_file.h"

#include "kernel/dos_path.h"
#include "winmm/wave.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::winmm {

namespace {

constexpr std::size_t kMaxPath = 260; // MAX_PATH, terminator included
constexpr DWORD kErrorBadFormat = 11; // ERROR_BAD_FORMAT

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const {
        return fd_;
    }

  private:
    int fd_;
};

} // namespace

std::shared_ptr<const std::vector<std::byte>> ReadSoundFile(LPCSTR name, DWORD &error) {
    // The name is read no further than a path can go.
    const std::size_t length = strnlen(name, kMaxPath);
    if (length == 0 || length >= kMaxPath) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    const auto resolved = kernel::dos::Resolve(std::string_view(name, length));
    if (resolved.Refused()) {
        error = resolved.error;
        return nullptr;
    }
    if (resolved.found != kernel::dos::Found::All) {
        error = resolved.found == kernel::dos::Found::PathMissing ? ERROR_PATH_NOT_FOUND
                                                                  : ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    const Descriptor file(open(resolved.linux_path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (file.get() < 0 || fstat(file.get(), &st) != 0) {
        error = kernel::dos::ErrorFromErrno(errno, resolved.found);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxImageBytes) {
        error = kErrorBadFormat;
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<std::byte>>(static_cast<std::size_t>(st.st_size));
    std::size_t filled = 0;
    while (filled < bytes->size()) {
        const ssize_t n = read(file.get(), bytes->data() + filled, bytes->size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the file shrank meanwhile: what was read is the sound
        filled += static_cast<std::size_t>(n);
    }
    bytes->resize(filled);
    error = 0;
    return bytes;
}

} // namespace hostwin::winmm
