#include "advapi/registry_file.h"

#include "core/file_faults.h"
#include "core/file_signature.h"
#include "core/held_lock.h"
#include "core/private_files.h"
#include "core/process_identity.h"
#include "core/runtime.h"
#include "core/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::advapi {

namespace {

constexpr const char kFileName[] = "registry.txt";
constexpr const char kLockName[] = "registry.lock";
constexpr const char kSettingsVariable[] = "HOSTWIN_REGISTRY_SET";

// Which file the cached contents came from: a replaced file has a new inode, a file written in
// place a new size or time, and one whose rights changed (which may no longer open) a new
// change time.
using core::FileSignature;

struct Cache {
    Store store;
    std::optional<FileSignature> signature; // nullopt: no file was read yet, or there is none
    bool started = false;
    // The home the file was last read from, and the file's path in it.
    std::string home;
    std::filesystem::path file;
};

Cache &State() {
    static auto *cache = new Cache();
    return *cache;
}

std::filesystem::path FilePath() {
    const auto dir = core::DataDirectory();
    return dir.empty() ? dir : dir / kFileName;
}

std::optional<FileSignature> SignatureOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    return core::SignatureOf(st);
}

std::optional<FileSignature> SignatureOf(const std::filesystem::path &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return core::SignatureOf(st);
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = core::ReadSome(fd, buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Brings the cache up to the file at `path`; a missing file is an empty registry. Unless the
// caller has just seen the file differ from the one read, a file that is still the one read is
// known by its status alone; what is read is known by the status of the open file, which
// another process may have replaced since.
void Refresh(Cache &cache, const std::filesystem::path &path, bool seen_changed = false) {
    if (!seen_changed) {
        if (const auto seen = SignatureOf(path);
            seen && cache.signature && *seen == *cache.signature)
            return;
    }
    const core::UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) {
        if (cache.signature) {
            cache.store = Store();
            cache.signature.reset();
        }
        return;
    }
    const auto signature = SignatureOf(file.Get());
    if (signature && cache.signature && *signature == *cache.signature)
        return;
    cache.store = Store::Parse(ReadAll(file.Get()));
    cache.signature = signature;
    cache.home = core::DataDirectoryPath();
    cache.file = path;
}

// Whether the contents are those of the file as it was read, in the home as it was: every
// registry call asks, and a file that has not changed needs neither the home looked up again
// nor a path made for it, only one look at the file.
bool Unchanged(const Cache &cache) {
    if (!cache.signature || cache.file.empty() || core::DataDirectoryPath() != cache.home)
        return false;
    const auto seen = SignatureOf(cache.file);
    return seen && *seen == *cache.signature;
}

// Replaces the file at `path` with `store`; the file stays as it was when that fails.
bool Save(const Store &store, const std::filesystem::path &path) {
    auto temp = path;
    temp += "." + std::to_string(core::Me().pid) + ".tmp";
    core::UniqueFd file(core::OpenPrivateFile(temp, O_WRONLY | O_CREAT | O_TRUNC));
    if (!file.Valid())
        return false;
    const std::string text = store.Serialize();
    const bool written = !core::WriteFaultDue() &&
                         core::WriteAll(file.Get(), text.data(), text.size()) &&
                         fsync(file.Get()) == 0;
    if (!file.Close() || !written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Serialises read-modify-write between processes of the same home.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path &dir) {
        if (dir.empty())
            return;
        fd_.Reset(core::OpenPrivateFile(dir / kLockName, O_RDWR | O_CREAT));
        if (fd_.Valid())
            core::Lock(fd_.Get(), LOCK_EX);
    }

  private:
    core::HeldLock held_;
    core::UniqueFd fd_;
};

bool ModifyNow(Cache &cache, const std::function<bool(Store &)> &change) {
    const auto dir = core::DataDirectory();
    FileLock lock(dir);
    if (dir.empty()) {
        // No data directory: the registry lives as long as the process.
        Store copy = cache.store;
        if (!change(copy))
            return false;
        cache.store = std::move(copy);
        return true;
    }
    const auto path = dir / kFileName;
    Refresh(cache, path);
    // Contents that came from the file are changed where they are: should the write fail,
    // the file, which a failed write leaves alone, gives them back. Contents no file holds
    // (no file yet, or values this process kept while it had no home) need a copy for that.
    const bool from_file = cache.signature.has_value();
    std::optional<Store> copy;
    if (!from_file)
        copy = cache.store;
    Store &changed = from_file ? cache.store : *copy;
    if (!change(changed))
        return false;
    if (!Save(changed, path)) {
        if (from_file) {
            cache.store = Store();
            cache.signature.reset();
            Refresh(cache, path);
        }
        return false;
    }
    if (!from_file)
        cache.store = std::move(*copy);
    cache.signature = SignatureOf(path);
    cache.home = core::DataDirectoryPath();
    cache.file = path;
    return true;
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
    if (Unchanged(cache))
        return cache.store;
    // The file was just seen to differ from the one read, or none was read: a second look
    // would tell nothing the open file does not.
    if (const auto path = FilePath(); !path.empty())
        Refresh(cache, path, true);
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
