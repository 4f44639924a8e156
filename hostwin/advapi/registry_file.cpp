#include "advapi/registry_file.h"

#include "core/file_faults.h"
#include "core/held_lock.h"
#include "core/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::advapi {

namespace {

constexpr const char kFileName[] = "registry.txt";
constexpr const char kLockName[] = "registry.lock";
constexpr const char kSettingsVariable[] = "HOSTWIN_REGISTRY_SET";

// Which file the cached contents came from: a replaced file has a new inode.
struct Signature {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const Signature &) const = default;
};

struct Cache {
    Store store;
    std::optional<Signature> signature; // nullopt: no file was read yet, or there is none
    bool started = false;
};

Cache &State() {
    static auto *cache = new Cache();
    return *cache;
}

std::filesystem::path FilePath() {
    const auto dir = core::DataDirectory();
    return dir.empty() ? dir : dir / kFileName;
}

std::optional<Signature> SignatureOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    return Signature{st.st_dev, st.st_ino, st.st_size,
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                         st.st_mtim.tv_nsec};
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Brings the cache up to the file; a missing file is an empty registry.
void Refresh(Cache &cache) {
    const auto path = FilePath();
    if (path.empty())
        return;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (cache.signature) {
            cache.store = Store();
            cache.signature.reset();
        }
        return;
    }
    const auto signature = SignatureOf(fd);
    if (signature && cache.signature && *signature == *cache.signature) {
        close(fd);
        return;
    }
    cache.store = Store::Parse(ReadAll(fd));
    cache.signature = signature;
    close(fd);
}

bool WriteAll(int fd, const std::string &text) {
    const char *p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Save(Cache &cache, const Store &store) {
    const auto path = FilePath();
    if (path.empty()) {
        // No data directory: the registry lives as long as the process.
        cache.store = store;
        return true;
    }
    auto temp = path;
    temp += "." + std::to_string(getpid()) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        !core::WriteFaultDue() && WriteAll(fd, store.Serialize()) && fsync(fd) == 0;
    if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    cache.store = store;
    cache.signature.reset();
    if (const int check = open(path.c_str(), O_RDONLY | O_CLOEXEC); check >= 0) {
        cache.signature = SignatureOf(check);
        close(check);
    }
    return true;
}

// Serialises read-modify-write between processes of the same home.
class FileLock {
  public:
    FileLock() {
        const auto dir = core::DataDirectory();
        if (dir.empty())
            return;
        fd_ = open((dir / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FileLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

  private:
    core::HeldLock held_;
    int fd_ = -1;
};

bool ModifyNow(Cache &cache, const std::function<bool(Store &)> &change) {
    FileLock lock;
    Refresh(cache);
    Store copy = cache.store;
    if (!change(copy))
        return false;
    return Save(cache, copy);
}

void Start(Cache &cache) {
    if (cache.started)
        return;
    cache.started = true;
    if (const char *entries = std::getenv(kSettingsVariable); entries && *entries)
        ApplySettings(entries);
}

void Complain(std::string_view entry) {
    std::fprintf(stderr, "hostwin: %s: cannot read entry '%.*s'\n", kSettingsVariable,
                 static_cast<int>(entry.size()), entry.data());
}

void ApplyOne(std::string_view entry) {
    const auto equals = entry.find('=');
    const auto slash = entry.substr(0, equals).rfind('\\');
    if (equals == std::string_view::npos || slash == std::string_view::npos) {
        Complain(entry);
        return;
    }
    const auto key = FullPath(entry.substr(0, slash));
    const std::string name(entry.substr(slash + 1, equals - slash - 1));
    const auto data = entry.substr(equals + 1);
    Value value;
    value.name = name;
    const bool remove = data == "-";
    if (!key || (!remove && !ParseTypedData(data, value.type, value.data))) {
        Complain(entry);
        return;
    }
    ModifyNow(State(), [&](Store &store) {
        if (remove) {
            Key *k = store.Find(*key);
            return k && k->Erase(name);
        }
        store.Create(*key).Set(value);
        return true;
    });
}

} // namespace

const Store &Current() {
    auto &cache = State();
    Start(cache);
    Refresh(cache);
    return cache.store;
}

bool Modify(const std::function<bool(Store &)> &change) {
    auto &cache = State();
    Start(cache);
    return ModifyNow(cache, change);
}

void ApplySettings(std::string_view entries) {
    State().started = true;
    while (!entries.empty()) {
        const auto end = entries.find_first_of(";\n");
        auto entry = entries.substr(0, end);
        entries.remove_prefix(end == std::string_view::npos ? entries.size() : end + 1);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\r'))
            entry.remove_suffix(1);
        if (!entry.empty())
            ApplyOne(entry);
    }
}

} // namespace hostwin::advapi
