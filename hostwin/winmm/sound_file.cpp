// A sound file is read once, whole, when it is asked for: it then plays from the player's
// copy, however the file changes or goes away while it sounds.
#include "sound_file.h"

#include "core/unique_fd.h"
#include "kernel/dos_path.h"
#include "winmm/wave.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace hostwin::winmm {

namespace {

constexpr std::size_t kMaxPath = 260; // MAX_PATH, terminator included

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
    const core::UniqueFd file(open(resolved.linux_path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!file.Valid() || fstat(file.Get(), &st) != 0) {
        error = kernel::dos::ErrorFromErrno(errno, resolved.found);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxImageBytes) {
        error = ERROR_BAD_FORMAT;
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<std::byte>>(static_cast<std::size_t>(st.st_size));
    // A file that shrank meanwhile: what was read is the sound.
    bytes->resize(core::ReadUpTo(file.Get(), bytes->data(), bytes->size()));
    error = 0;
    return bytes;
}

} // namespace hostwin::winmm
