#include "window_table.h"

#include "desktop.h"

#include "core/file_faults.h"
#include "core/held_lock.h"
#include "core/process_identity.h"
#include "core/runtime.h"
#include "core/text.h"
#include "core/unique_fd.h"
#include "hostwin/testing.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::user::table {

namespace {

constexpr std::uint32_t kMagic = 0x4E495748; // "HWIN"
constexpr std::uint32_t kVersion = 4;
constexpr std::uint32_t kFirstHandle = 0x00010010;
constexpr std::size_t kCapacity = 1024;
constexpr std::size_t kClassLength = 128;
constexpr std::size_t kTitleLength = 256;

struct Record {
    std::uint32_t handle;
    std::int32_t pid;
    std::uint64_t start; // the owner's start time, in clock ticks after boot
    std::uint64_t native;
    std::uint64_t desktop; // see desktop.h
    std::uint32_t parent;
    std::uint32_t style;
    std::uint32_t exstyle;
    std::int32_t left, top, right, bottom;
    std::uint32_t used;
    char class_name[kClassLength];
    char title[kTitleLength];
};

struct Header {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t next_handle;
    std::uint32_t foreground;
    std::uint32_t capacity;
    std::uint32_t record_size;
    // Records at this index and after are not in use, whatever their bytes hold: a new table
    // needs no clearing, and a search stops there.
    std::uint32_t slots_used;
    std::uint32_t reserved;
    // Moves with every change, under the lock: a process whose copy was taken at the current
    // generation answers from it without the lock. A new table starts at a random one, so that a
    // table made again in the same file never matches a copy of the old.
    std::uint64_t generation;
    // Drawn anew whenever the table is made or mended after records were lost (the file cut
    // short): a process whose records went into another one puts them back at its next use.
    std::uint64_t instance;
};

struct Shared {
    Header header;
    Record records[kCapacity];
};

std::uint64_t Random() {
    std::uint64_t value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value)
        value =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return value;
}

Header FreshHeader() {
    return {kMagic, kVersion, kFirstHandle, 0, kCapacity, sizeof(Record), 0, 0, Random(), Random()};
}

std::atomic_ref<std::uint64_t> Generation(Shared &table) {
    return std::atomic_ref<std::uint64_t>(table.header.generation);
}

// The slots a search looks at; a damaged count is taken as all of them.
std::span<Record> InUse(Shared &table) {
    return {table.records, std::min<std::size_t>(table.header.slots_used, kCapacity)};
}

// A slot for a new record: a free one among those in use, else the next one; null when full.
template <typename Free> Record *FreeSlot(Shared &table, Free free) {
    for (Record &r : InUse(table))
        if (free(r))
            return &r;
    if (table.header.slots_used >= kCapacity)
        return nullptr;
    return &table.records[table.header.slots_used++];
}

bool Mine(const Record &r) {
    const core::Self &me = core::Me();
    return r.pid == me.pid && r.start == me.start;
}

// Where the table lives and which process mapped it. A forked child inherits the parent's
// mapping and open file description (whose lock it would share), so it opens its own.
struct State {
    Shared *table = nullptr;
    bool in_file = false;
    std::string path;
    core::UniqueFd fd;
    pid_t mapped_by = 0;
    dev_t device = 0;
    ino_t inode = 0;
    // This process's records, to put back when the file was cut short or replaced.
    std::map<std::uint32_t, Record> own;
    std::uint32_t private_counter = kFirstHandle;
    std::uint64_t instance = 0; // of the table this process's records were last put into
    // The records in use and the foreground window as of `seen`, for lookups between changes.
    std::vector<Record> copy;
    std::uint32_t foreground = 0;
    std::optional<std::uint64_t> seen;
};

State &TheState() {
    static auto *state = new State();
    return *state;
}

// Makes the file's pages exist on disk: a page of a shared mapping that the file system cannot
// supply later would stop the process with a bus error at the first write.
bool Reserve(int fd) {
    if (core::WriteFaultDue())
        return false;
    return core::Allocate(fd, sizeof(Shared)) == 0;
}

void Forget(State &s) {
    if (s.table)
        munmap(s.table, sizeof(Shared));
    s.fd.Reset();
    s.table = nullptr;
    s.in_file = false;
    s.seen.reset();
}

bool Valid(const Header &h) {
    return h.magic == kMagic && h.version == kVersion && h.capacity == kCapacity &&
           h.record_size == sizeof(Record) && h.slots_used <= kCapacity;
}

void PutBackOwn(State &s) {
    for (const auto &[handle, record] : s.own) {
        Record *slot = nullptr;
        for (auto &r : InUse(*s.table))
            if (r.used && r.handle == handle)
                slot = &r;
        if (!slot)
            slot = FreeSlot(*s.table, [](const Record &r) { return !r.used; });
        if (!slot)
            break;
        *slot = record;
    }
    if (s.table->header.next_handle <= s.private_counter)
        s.table->header.next_handle = s.private_counter + 2;
    s.instance = s.table->header.instance;
}

// Opens and maps the file with its lock held by the caller; false leaves nothing mapped.
bool MapFile(State &s) {
    core::UniqueFd fd(open(s.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.Valid())
        return false;
    core::Lock(fd.Get(), LOCK_EX);
    struct stat st {};
    void *p = MAP_FAILED;
    const bool regular = fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
    const bool whole = regular && static_cast<std::uint64_t>(st.st_size) >= sizeof(Shared);
    if (regular && (whole || Reserve(fd.Get())))
        p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (p == MAP_FAILED) {
        flock(fd.Get(), LOCK_UN);
        return false;
    }
    s.table = static_cast<Shared *>(p);
    s.in_file = true;
    s.fd = std::move(fd);
    s.mapped_by = core::Me().pid;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    if (!Valid(s.table->header))
        s.table->header = FreshHeader();
    else if (!whole)
        s.table->header.instance = Random(); // the records past the cut are gone
    PutBackOwn(s);
    Generation(*s.table).fetch_add(1, std::memory_order_release);
    flock(s.fd.Get(), LOCK_UN);
    return true;
}

void MapPrivate(State &s) {
    void *p =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return;
    s.table = static_cast<Shared *>(p);
    s.in_file = false;
    s.mapped_by = core::Me().pid;
    s.table->header = FreshHeader();
    PutBackOwn(s);
}

void ForgetOwnWindows();

// The table of this process, mapped on first use.
Shared *Map(State &s) {
    if (s.table && s.mapped_by == core::Me().pid)
        return s.table;
    static bool exit_handler = false;
    if (!exit_handler) {
        exit_handler = true;
        // Records of a process that ended normally go with it; others die with their process.
        std::atexit(ForgetOwnWindows);
    }
    if (s.table) {
        // Inherited through fork: the parent's records are not this process's.
        s.own.clear();
        Forget(s);
    }
    const auto dir = core::DataDirectory();
    s.path = dir.empty() ? std::string() : (dir / "windows.table").string();
    if (s.path.empty() || !MapFile(s))
        MapPrivate(s);
    return s.table;
}

// The file is still the one mapped, and whole; after the lock is taken.
bool StillWhole(const State &s) {
    struct stat st {};
    if (fstat(s.fd.Get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < sizeof(Shared))
        return false;
    struct stat named {};
    return stat(s.path.c_str(), &named) == 0 && named.st_dev == s.device && named.st_ino == s.inode;
}

// The table, with the lock of its file held for the lifetime of the object. A file that was
// cut short or replaced meanwhile is mapped again (its own records put back) before any page
// of it is touched; where that fails, the process goes on with a table of its own. A lock taken
// to change the table moves its generation when it ends, and so does one that found the table
// to mend.
class Lock {
  public:
    enum Access { kRead, kWrite };
    explicit Lock(Access access) : held_(), state_(TheState()), changes_(access == kWrite) {
        Map(state_);
        if (!state_.table || !state_.in_file)
            return;
        core::Lock(state_.fd.Get(), LOCK_EX);
        if (StillWhole(state_)) {
            locked_ = true;
            if (!Valid(state_.table->header))
                state_.table->header = FreshHeader();
            if (state_.table->header.instance != state_.instance) {
                // Made again by someone else since this process last put its records in.
                PutBackOwn(state_);
                changes_ = true;
            }
            return;
        }
        flock(state_.fd.Get(), LOCK_UN);
        Forget(state_);
        if (!MapFile(state_))
            MapPrivate(state_);
        if (state_.table && state_.in_file) {
            core::Lock(state_.fd.Get(), LOCK_EX);
            locked_ = true;
        }
    }
    ~Lock() {
        if (changes_ && state_.table)
            Generation(*state_.table).fetch_add(1, std::memory_order_release);
        if (locked_)
            flock(state_.fd.Get(), LOCK_UN);
    }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
    Shared *operator->() const {
        return state_.table;
    }
    explicit operator bool() const {
        return state_.table != nullptr;
    }
    State &state() const {
        return state_;
    }
    // The generation the table has once this lock ends.
    std::uint64_t GenerationAfter() const {
        return Generation(*state_.table).load(std::memory_order_relaxed) + (changes_ ? 1 : 0);
    }

  private:
    core::HeldLock held_; // first made, last gone: it covers the mapping as well
    State &state_;
    bool changes_;
    bool locked_ = false;
};

// The mapped file can be read: whole, and still the file of the table's name as far as its
// link count tells (a file replaced by rename or removed has none). One call, against the
// three of taking the lock: a table cut short under the process is never touched.
bool Readable(const State &s) {
    if (!s.in_file)
        return true;
    struct stat st {};
    return fstat(s.fd.Get(), &st) == 0 && st.st_nlink > 0 &&
           static_cast<std::uint64_t>(st.st_size) >= sizeof(Shared);
}

struct Copy {
    const std::vector<Record> &records;
    std::uint32_t foreground;
};

// The records in use and the foreground window, as this process last copied them when the
// generation is still the one of that copy; otherwise copied again under the lock.
std::optional<Copy> Current() {
    State &s = TheState();
    Map(s);
    if (!s.table)
        return std::nullopt;
    if (s.seen && Readable(s) && Generation(*s.table).load(std::memory_order_acquire) == *s.seen)
        return Copy{s.copy, s.foreground};
    Lock t(Lock::kRead);
    if (!t)
        return std::nullopt;
    s.copy.clear();
    for (const Record &r : InUse(*t.operator->()))
        if (r.used)
            s.copy.push_back(r);
    s.foreground = t->header.foreground;
    s.seen = t.GenerationAfter();
    return Copy{s.copy, s.foreground};
}

bool Live(const Record &r) {
    if (!r.used)
        return false;
    if (Mine(r))
        return true;
    const core::ProcessState owner = core::StateOf(r.pid);
    return owner.running && owner.start == r.start;
}

Record *FindRecord(Shared *t, std::uint32_t handle) {
    if (handle == 0)
        return nullptr;
    for (auto &r : InUse(*t))
        if (r.used && r.handle == handle)
            return &r;
    return nullptr;
}

const Record *FindRecord(const std::vector<Record> &records, std::uint32_t handle) {
    if (handle == 0)
        return nullptr;
    for (const auto &r : records)
        if (r.handle == handle)
            return &r;
    return nullptr;
}

void CopyText(char *to, std::size_t capacity, const std::string &from) {
    const auto n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    std::memset(to + n, 0, capacity - n);
}

Entry ToEntry(const Record &r) {
    Entry e;
    e.handle = r.handle;
    e.pid = r.pid;
    e.start = r.start;
    e.parent = r.parent;
    e.style = r.style;
    e.exstyle = r.exstyle;
    e.screen = {r.left, r.top, r.right, r.bottom};
    e.class_name.assign(r.class_name, strnlen(r.class_name, kClassLength));
    e.title.assign(r.title, strnlen(r.title, kTitleLength));
    e.native = r.native;
    return e;
}

// A change to one of this process's records, made in the table and in the copy it keeps.
template <typename Change> void ChangeOwn(std::uint32_t handle, Change change) {
    Lock t(Lock::kWrite);
    if (!t)
        return;
    auto own = t.state().own.find(handle);
    if (own == t.state().own.end())
        return;
    change(own->second);
    if (Record *r = FindRecord(t.operator->(), handle); r && Mine(*r))
        change(*r);
}

// Slots in use at the end that are free again are no longer searched.
void Shrink(Shared &table) {
    auto &used = table.header.slots_used;
    used = std::min<std::uint32_t>(used, kCapacity);
    while (used > 0 && !table.records[used - 1].used)
        --used;
}

void ForgetOwnWindows() {
    Lock t(Lock::kWrite);
    if (!t)
        return;
    for (auto &r : InUse(*t.operator->()))
        if (r.used && Mine(r))
            r.used = 0;
    Shrink(*t.operator->());
    t.state().own.clear();
}

} // namespace

std::uint32_t AllocateHandle() {
    Lock t(Lock::kWrite);
    if (!t)
        return TheState().private_counter += 2;
    std::uint32_t handle = t->header.next_handle;
    if (handle < kFirstHandle || handle > 0x7FFFFFF0)
        handle = kFirstHandle;
    t->header.next_handle = handle + 2;
    // Remembered, so that a table made again after a fault never hands this one out again.
    t.state().private_counter = std::max(t.state().private_counter, handle);
    return handle;
}

void Publish(const Entry &e) {
    Lock t(Lock::kWrite);
    if (!t)
        return;
    Record record{};
    record.used = 1;
    record.handle = e.handle;
    record.pid = core::Me().pid;
    record.start = core::Me().start;
    record.desktop = ThisDesktop();
    record.parent = e.parent;
    record.style = e.style;
    record.exstyle = e.exstyle;
    record.left = e.screen.left;
    record.top = e.screen.top;
    record.right = e.screen.right;
    record.bottom = e.screen.bottom;
    CopyText(record.class_name, kClassLength, e.class_name);
    CopyText(record.title, kTitleLength, e.title);
    auto &own = t.state().own;
    if (auto known = own.find(e.handle); known != own.end())
        record.native = known->second.native;
    own[e.handle] = record;
    Record *slot = FindRecord(t.operator->(), e.handle);
    if (!slot)
        slot = FreeSlot(*t.operator->(), [](const Record &r) { return !Live(r); });
    if (slot)
        *slot = record; // when full, the window stays private to its process
}

void Remove(std::uint32_t handle) {
    Lock t(Lock::kWrite);
    if (!t)
        return;
    t.state().own.erase(handle);
    if (Record *r = FindRecord(t.operator->(), handle))
        r->used = 0;
    Shrink(*t.operator->());
    if (t->header.foreground == handle)
        t->header.foreground = 0;
}

void UpdateTitle(std::uint32_t handle, const std::string &title) {
    ChangeOwn(handle, [&](Record &r) { CopyText(r.title, kTitleLength, title); });
}

void UpdateGeometry(std::uint32_t handle, DWORD style, DWORD exstyle, const RECT &screen) {
    ChangeOwn(handle, [&](Record &r) {
        r.style = style;
        r.exstyle = exstyle;
        r.left = screen.left;
        r.top = screen.top;
        r.right = screen.right;
        r.bottom = screen.bottom;
    });
}

void SetNative(std::uint32_t handle, std::uint64_t native) {
    ChangeOwn(handle, [&](Record &r) { r.native = native; });
}

std::uint64_t Native(std::uint32_t handle) {
    const auto entry = Get(handle);
    return entry ? entry->native : 0;
}

std::optional<Entry> Get(std::uint32_t handle) {
    const auto table = Current();
    if (!table)
        return std::nullopt;
    const Record *r = FindRecord(table->records, handle);
    if (!r || !Live(*r))
        return std::nullopt;
    return ToEntry(*r);
}

std::optional<Entry> FindOther(const char *class_name, const char *title) {
    const auto table = Current();
    if (!table)
        return std::nullopt;
    for (const auto &r : table->records) {
        if (Mine(r) || (r.style & WS_CHILD) || !Live(r) || r.desktop != ThisDesktop())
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
    const auto table = Current();
    if (!table)
        return children;
    const pid_t self = core::Me().pid;
    for (const auto &r : table->records)
        if (r.pid != self && (r.style & WS_CHILD) && r.parent == parent && Live(r))
            children.push_back(ToEntry(r));
    // Handles come from a counter, slots are reused: the handle tells the order of making.
    std::sort(children.begin(), children.end(),
              [](const Entry &a, const Entry &b) { return a.handle < b.handle; });
    return children;
}

void SetForeground(std::uint32_t handle) {
    Lock t(Lock::kWrite);
    if (t)
        t->header.foreground = handle;
}

std::uint32_t Foreground() {
    const auto table = Current();
    if (!table)
        return 0;
    const Record *r = FindRecord(table->records, table->foreground);
    return (r && Live(*r)) ? r->handle : 0;
}

} // namespace hostwin::user::table

void hostwin::testing::FaultInsideRuntimeLock() {
    hostwin::user::table::Lock t(hostwin::user::table::Lock::kWrite);
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}
