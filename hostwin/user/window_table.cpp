#include "user/window_table.h"

#include "core/runtime.h"
#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::user::table {

namespace {

constexpr std::uint32_t kMagic = 0x4E495748; // "HWIN"
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kFirstHandle = 0x00010010;
constexpr std::size_t kCapacity = 1024;
constexpr std::size_t kClassLength = 128;
constexpr std::size_t kTitleLength = 256;

struct Record {
    std::uint32_t handle;
    std::int32_t pid;
    std::uint32_t parent;
    std::uint32_t style;
    std::uint32_t exstyle;
    std::int32_t left, top, right, bottom;
    std::uint32_t used;
    char class_name[kClassLength];
    char title[kTitleLength];
    std::uint64_t native; // the windowing system's id of the window, 0 when none
};

struct Header {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t next_handle;
    std::uint32_t foreground;
    std::uint32_t capacity;
    std::uint32_t reserved[3];
};

struct Shared {
    Header header;
    Record records[kCapacity];
};

Shared *shared = nullptr;
std::string table_path;
int lock_fd = -1;
pid_t lock_pid = 0;

// The file lock belongs to an open file description, which a forked child shares with its
// parent: each process opens the file for itself.
int LockFd() {
    if (lock_fd >= 0 && lock_pid == getpid())
        return lock_fd;
    if (table_path.empty())
        return -1;
    lock_fd = open(table_path.c_str(), O_RDWR | O_CLOEXEC);
    lock_pid = getpid();
    return lock_fd;
}

void ForgetOwnWindows();

Shared *Map() {
    if (shared)
        return shared;
    // Entries of a process that ended normally go with it (others are ignored by pid).
    std::atexit(ForgetOwnWindows);
    const auto dir = core::DataDirectory();
    if (!dir.empty()) {
        table_path = (dir / "windows.table").string();
        const int fd = open(table_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            flock(fd, LOCK_EX);
            struct stat st {};
            bool ok = fstat(fd, &st) == 0;
            if (ok && static_cast<std::size_t>(st.st_size) < sizeof(Shared))
                ok = ftruncate(fd, sizeof(Shared)) == 0;
            void *p = ok ? mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                         : MAP_FAILED;
            if (p != MAP_FAILED) {
                shared = static_cast<Shared *>(p);
                if (shared->header.magic != kMagic || shared->header.version != kVersion ||
                    shared->header.capacity != kCapacity) {
                    std::memset(shared, 0, sizeof(Shared));
                    shared->header = {kMagic, kVersion, kFirstHandle, 0, kCapacity, {}};
                }
            }
            flock(fd, LOCK_UN);
            lock_fd = fd;
            lock_pid = getpid();
        }
    }
    if (!shared) {
        // No data directory: windows stay private to this process.
        table_path.clear();
        void *p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        shared = static_cast<Shared *>(p);
        shared->header = {kMagic, kVersion, kFirstHandle, 0, kCapacity, {}};
    }
    return shared;
}

class Lock {
  public:
    Lock() : table_(Map()), fd_(table_ ? LockFd() : -1) {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~Lock() {
        if (fd_ >= 0)
            flock(fd_, LOCK_UN);
    }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
    Shared *operator->() const {
        return table_;
    }
    explicit operator bool() const {
        return table_ != nullptr;
    }

  private:
    Shared *table_;
    int fd_;
};

bool ProcessAlive(std::int32_t pid) {
    if (pid <= 0)
        return false;
    if (pid == getpid())
        return true;
    if (kill(pid, 0) != 0 && errno != EPERM)
        return false;
    // A process that ended but was not reaped yet owns no windows any more.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    if (FILE *f = std::fopen(path, "r")) {
        char buffer[512] = {};
        const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        buffer[n] = '\0';
        if (const char *close = std::strrchr(buffer, ')'); close && close[1] == ' ')
            return close[2] != 'Z' && close[2] != 'X';
    }
    return true;
}

bool Live(const Record &r) {
    return r.used && ProcessAlive(r.pid);
}

Record *FindRecord(Shared *t, std::uint32_t handle) {
    if (handle == 0)
        return nullptr;
    for (auto &r : t->records)
        if (r.used && r.handle == handle)
            return &r;
    return nullptr;
}

void CopyText(char *to, std::size_t capacity, const std::string &from) {
    const auto n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

Entry ToEntry(const Record &r) {
    Entry e;
    e.handle = r.handle;
    e.pid = r.pid;
    e.parent = r.parent;
    e.style = r.style;
    e.exstyle = r.exstyle;
    e.screen = {r.left, r.top, r.right, r.bottom};
    e.class_name.assign(r.class_name, strnlen(r.class_name, kClassLength));
    e.title.assign(r.title, strnlen(r.title, kTitleLength));
    e.native = r.native;
    return e;
}

void ForgetOwnWindows() {
    Lock t;
    if (!t)
        return;
    const pid_t self = getpid();
    for (auto &r : t->records)
        if (r.used && r.pid == self)
            r.used = 0;
}

} // namespace

std::uint32_t AllocateHandle() {
    static std::uint32_t private_counter = kFirstHandle;
    Lock t;
    if (!t)
        return private_counter += 2;
    std::uint32_t handle = t->header.next_handle;
    if (handle < kFirstHandle || handle > 0x7FFFFFF0)
        handle = kFirstHandle;
    t->header.next_handle = handle + 2;
    return handle;
}

void Publish(const Entry &e) {
    Lock t;
    if (!t)
        return;
    Record *slot = FindRecord(t.operator->(), e.handle);
    for (std::size_t i = 0; !slot && i < kCapacity; ++i)
        if (!Live(t->records[i]))
            slot = &t->records[i];
    if (!slot)
        return; // full: the window stays private to its process
    slot->used = 1;
    slot->handle = e.handle;
    slot->pid = e.pid;
    slot->parent = e.parent;
    slot->style = e.style;
    slot->exstyle = e.exstyle;
    slot->left = e.screen.left;
    slot->top = e.screen.top;
    slot->right = e.screen.right;
    slot->bottom = e.screen.bottom;
    CopyText(slot->class_name, kClassLength, e.class_name);
    CopyText(slot->title, kTitleLength, e.title);
    slot->native = e.native;
}

void Remove(std::uint32_t handle) {
    Lock t;
    if (!t)
        return;
    if (Record *r = FindRecord(t.operator->(), handle))
        r->used = 0;
    if (t->header.foreground == handle)
        t->header.foreground = 0;
}

void UpdateTitle(std::uint32_t handle, const std::string &title) {
    Lock t;
    if (!t)
        return;
    if (Record *r = FindRecord(t.operator->(), handle))
        CopyText(r->title, kTitleLength, title);
}

void UpdateNative(std::uint32_t handle, std::uint64_t native) {
    Lock t;
    if (!t)
        return;
    if (Record *r = FindRecord(t.operator->(), handle))
        r->native = native;
}

void UpdateGeometry(std::uint32_t handle, DWORD style, DWORD exstyle, const RECT &screen) {
    Lock t;
    if (!t)
        return;
    if (Record *r = FindRecord(t.operator->(), handle)) {
        r->style = style;
        r->exstyle = exstyle;
        r->left = screen.left;
        r->top = screen.top;
        r->right = screen.right;
        r->bottom = screen.bottom;
    }
}

std::optional<Entry> Get(std::uint32_t handle) {
    Lock t;
    if (!t)
        return std::nullopt;
    const Record *r = FindRecord(t.operator->(), handle);
    if (!r || !Live(*r))
        return std::nullopt;
    return ToEntry(*r);
}

std::optional<Entry> FindOther(const char *class_name, const char *title) {
    Lock t;
    if (!t)
        return std::nullopt;
    const pid_t self = getpid();
    for (const auto &r : t->records) {
        if (!r.used || r.pid == self || (r.style & WS_CHILD) || !Live(r))
            continue;
        if (class_name &&
            !core::EqualsNoCase(
                class_name, std::string_view(r.class_name, strnlen(r.class_name, kClassLength))))
            continue;
        if (title &&
            !core::EqualsNoCase(title, std::string_view(r.title, strnlen(r.title, kTitleLength))))
            continue;
        return ToEntry(r);
    }
    return std::nullopt;
}

std::vector<Entry> ChildrenInOthers(std::uint32_t parent) {
    std::vector<Entry> children;
    Lock t;
    if (!t)
        return children;
    const pid_t self = getpid();
    for (const auto &r : t->records)
        if (r.used && r.pid != self && (r.style & WS_CHILD) && r.parent == parent && Live(r))
            children.push_back(ToEntry(r));
    // Handles come from a counter, slots are reused: the handle tells the order of making.
    std::sort(children.begin(), children.end(),
              [](const Entry &a, const Entry &b) { return a.handle < b.handle; });
    return children;
}

void SetForeground(std::uint32_t handle) {
    Lock t;
    if (t)
        t->header.foreground = handle;
}

std::uint32_t Foreground() {
    Lock t;
    if (!t)
        return 0;
    const Record *r = FindRecord(t.operator->(), t->header.foreground);
    return (r && Live(*r)) ? r->handle : 0;
}

} // namespace hostwin::user::table
