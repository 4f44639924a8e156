// The registry functions over the registry file. Key handles name a key by its path, so a
// handle stays good while other processes replace the file; one whose key has gone reports
// ERROR_KEY_DELETED. The functions give their error code as their result and leave the
// thread's last error alone, as Windows does.
#include "advapi/registry_file.h"
#include "registry_keys.h"

#include "core/handle.h"
#include "core/journal.h"
#include "core/runtime.h"

#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace hostwin::advapi {

namespace {

// Handle values count up as 0x104, 0x108, 0x10C and so on. A closed value is not handed out again
// until the 32-bit counter wraps, so a stale handle fails to resolve instead of reaching some
// other key.
constexpr std::uint32_t kFirstKeyHandle = 0x00000104;
constexpr std::uint32_t kHandleStep = 4;
constexpr REGSAM kAllRights = KEY_ALL_ACCESS;

struct OpenKey {
    std::string path;
    REGSAM rights = 0;
};

// The map is never destroyed, so calls made during process exit still find it. A std::map keeps
// its entries in place while others are added or erased, which is what lets Resolve hand out a
// pointer to one.
std::map<std::uint32_t, OpenKey> &Table() {
    static auto *table = new std::map<std::uint32_t, OpenKey>();
    return *table;
}

struct PredefinedKey {
    HKEY handle;
    const char *path; // null: a root this runtime does not keep
};

// Roots is built from this table index by index, and Resolve uses one index for both.
const PredefinedKey kPredefined[] = {
    {HKEY_CLASSES_ROOT, nullptr},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, nullptr},
};

// The roots this runtime keeps, as open keys, in the order of kPredefined.
const std::vector<OpenKey> &Roots() {
    // A root that is not kept gets an entry with an empty path, only to keep the indexes aligned;
    // Resolve answers null for it before looking here.
    static const auto *roots = [] {
        auto *made = new std::vector<OpenKey>();
        for (const auto &p : kPredefined)
            made->push_back(OpenKey{p.path ? p.path : "", kAllRights});
        return made;
    }();
    return *roots;
}

// What a handle names: the key's path and the rights it was opened with; null for none. Found
// where it is kept, without a copy of the path: every call on a key starts here. Good until the
// handle is closed.
const OpenKey *Resolve(HKEY key) {
    // Predefined handles are matched before the table. One without a path gives null, so callers
    // report ERROR_INVALID_HANDLE for HKEY_USERS just as for an unknown handle.
    for (std::size_t i = 0; i < std::size(kPredefined); ++i)
        if (key == kPredefined[i].handle)
            return kPredefined[i].path ? &Roots()[i] : nullptr;
    const auto it = Table().find(core::HandleValue(key));
    if (!key || it == Table().end())
        return nullptr;
    return &it->second;
}

bool IsPredefined(HKEY key) {
    for (const auto &p : kPredefined)
        if (key == p.handle)
            return true;
    return false;
}

// Turns a requested mask into the specific rights later calls test. Generic bits are expanded and
// bits outside KEY_ALL_ACCESS dropped: GENERIC_READ alone becomes KEY_READ, so SetValue refuses
// that handle. A request of 0 opens a handle that can neither query nor set.
REGSAM MapRights(REGSAM desired) {
    REGSAM rights = desired & kAllRights;
    if (desired & (MAXIMUM_ALLOWED | GENERIC_ALL))
        rights |= kAllRights;
    if (desired & (GENERIC_READ | GENERIC_EXECUTE))
        rights |= KEY_READ;
    if (desired & GENERIC_WRITE)
        rights |= KEY_WRITE;
    return rights;
}

// The full path of `sub` below `base`; nullopt for a malformed one.
std::optional<std::string> Below(const OpenKey &base, LPCSTR sub) {
    // No sub key means the base key itself. Otherwise "HKEY_CURRENT_USER" with "Software\Fuzz"
    // gives "HKEY_CURRENT_USER\Software\Fuzz"; a leading backslash is refused.
    if (!sub || !*sub)
        return base.path;
    if (*sub == '\\')
        return std::nullopt;
    std::string path = base.path;
    if (!AppendPath(path, sub))
        return std::nullopt;
    return path;
}

// Every open makes its own entry, even for a path already open, so each handle has its own rights
// and needs its own close.
HKEY NewHandle(std::string path, REGSAM rights) {
    static std::uint32_t next = kFirstKeyHandle;
    const std::uint32_t value = next;
    next += kHandleStep;
    Table()[value] = OpenKey{std::move(path), rights};
    return core::MakeHandle<HKEY>(value);
}

// A null name and an empty one both select the key's default value, which the store keeps under an
// empty name.
std::string_view NameOf(LPCSTR name) {
    return name ? std::string_view(name) : std::string_view();
}

} // namespace

// Shared by the open and create calls. Once `result` is known to be non-null it is cleared, so
// every later failure leaves a null handle there.
LSTATUS OpenKeyAt(HKEY base, LPCSTR sub, REGSAM desired, bool create, PHKEY result,
                  LPDWORD disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const auto open = Resolve(base);
    if (!open)
        return ERROR_INVALID_HANDLE;
    const auto path = Below(*open, sub);
    if (!path)
        return ERROR_BAD_PATHNAME;
    const REGSAM rights = MapRights(desired);
    if (!create) {
        if (!Current().Find(*path))
            return ERROR_FILE_NOT_FOUND;
        *result = NewHandle(*path, rights);
        return ERROR_SUCCESS;
    }
    // The right is asked for whenever a sub key is named, even if that key already exists. Naming
    // the base itself needs none.
    if (*path != open->path && !(open->rights & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    bool created = false;
    // An existing key is found without writing the file. Otherwise Modify looks at the latest
    // contents under the lock, where another process may have made the key meanwhile; `created`
    // then stays false and the disposition reports an existing key.
    if (!Current().Find(*path) && !Modify([&](Store &store) {
            store.Create(*path, &created);
            return true;
        }))
        return ERROR_ACCESS_DENIED;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(*path, rights);
    return ERROR_SUCCESS;
}

LSTATUS QueryValue(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD size) {
    const auto open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    if (!(open->rights & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    // The key and value pointers lead into the cached store, which a later registry call may
    // replace, so the data is copied out before returning.
    const Key *k = Current().Find(open->path);
    if (!k)
        return ERROR_KEY_DELETED;
    const Value *v = k->Find(NameOf(name));
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    // Filled in before the size checks, so the caller learns the type even when the answer is
    // ERROR_MORE_DATA.
    if (type)
        *type = v->type;
    const auto needed = static_cast<DWORD>(v->data.size());
    if (!size)
        return ERROR_SUCCESS;
    // The caller's room is saved before the needed size overwrites it. With room 4 and a 10-byte
    // value, `*size` becomes 10, the buffer stays untouched and the result is ERROR_MORE_DATA;
    // with null data the same size comes back with success.
    const DWORD room = *size;
    *size = needed;
    if (!data)
        return ERROR_SUCCESS;
    if (room < needed)
        return ERROR_MORE_DATA;
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (needed > 0)
        std::memcpy(data, v->data.data(), needed);
    return ERROR_SUCCESS;
}

LSTATUS SetValue(HKEY key, LPCSTR name, DWORD type, const BYTE *data, DWORD size) {
    const auto open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!data && size > 0)
        return ERROR_NOACCESS;
    if (!(open->rights & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    Value value;
    value.name = std::string(NameOf(name));
    value.type = type;
    if (size > 0)
        value.data.assign(data, data + size);
    // Modify returns false both for a refused change and for a failed write; this flag tells them
    // apart.
    bool key_gone = false;
    const bool saved = Modify([&](Store &store) {
        Key *k = store.Find(open->path);
        if (!k) {
            key_gone = true;
            return false;
        }
        k->Set(std::move(value));
        return true;
    });
    if (key_gone)
        return ERROR_KEY_DELETED;
    return saved ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS DeleteValue(HKEY key, LPCSTR name) {
    const auto open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->rights & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    // Set inside the change: a missing key or value refuses it, so nothing is written, and the
    // reason outlives Modify's plain false.
    LSTATUS status = ERROR_SUCCESS;
    const bool saved = Modify([&](Store &store) {
        Key *k = store.Find(open->path);
        if (!k)
            status = ERROR_KEY_DELETED;
        else if (!k->Erase(NameOf(name)))
            status = ERROR_FILE_NOT_FOUND;
        return status == ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    return saved ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Closing a predefined key succeeds and changes nothing, so it stays usable. Closing an ordinary
// handle twice gives ERROR_INVALID_HANDLE the second time.
LSTATUS CloseKey(HKEY key) {
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    if (!key || Table().erase(core::HandleValue(key)) == 0)
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

// Counts handles not yet closed; predefined keys are not in the table and do not count.
int OpenKeyCount() {
    return static_cast<int>(Table().size());
}

} // namespace hostwin::advapi

using namespace hostwin;

namespace {

// Records a finished call and passes its status through, so wrappers can return it directly.
LSTATUS Journaled(const char *name, HKEY key, std::uint64_t detail, LSTATUS status) {
    core::Journal(name, {core::Arg(key), detail}, core::Arg(status));
    return status;
}

std::uint64_t Opened(PHKEY result) {
    return core::Arg(result ? *result : nullptr);
}

} // namespace

LSTATUS WINAPI RegOpenKeyA(HKEY key, LPCSTR sub, PHKEY result) {
    core::Init();
    // An empty sub key gives back the handle itself, as documented for this older call.
    if (result && (!sub || !*sub) && advapi::Resolve(key)) {
        *result = key;
        // No table entry is made here: the result is the same handle, and closing it closes `key`
        // too unless that is predefined.
        return Journaled("RegOpenKeyA", key, Opened(result), ERROR_SUCCESS);
    }
    // The status is computed in its own statement because Opened reads `*result`; as arguments of
    // one call, the two could run in either order.
    const auto status = advapi::OpenKeyAt(key, sub, MAXIMUM_ALLOWED, false, result, nullptr);
    return Journaled("RegOpenKeyA", key, Opened(result), status);
}

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD options, REGSAM desired, PHKEY result) {
    core::Init();
    const auto status = advapi::OpenKeyAt(key, sub, desired, false, result, nullptr);
    return Journaled("RegOpenKeyExA", key, Opened(result), status);
}

LSTATUS WINAPI RegCreateKeyA(HKEY key, LPCSTR sub, PHKEY result) {
    core::Init();
    const auto status = advapi::OpenKeyAt(key, sub, MAXIMUM_ALLOWED, true, result, nullptr);
    return Journaled("RegCreateKeyA", key, Opened(result), status);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR sub, DWORD reserved, LPSTR key_class, DWORD options,
                               REGSAM desired, struct _SECURITY_ATTRIBUTES *security, PHKEY result,
                               LPDWORD disposition) {
    core::Init();
    const auto status = advapi::OpenKeyAt(key, sub, desired, true, result, disposition);
    return Journaled("RegCreateKeyExA", key, Opened(result), status);
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD size) {
    core::Init();
    const auto status = advapi::QueryValue(key, name, reserved, type, data, size);
    // Read after the query, so once a value is found this is its full size, not the room the
    // caller offered.
    return Journaled("RegQueryValueExA", key, size ? *size : 0, status);
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE *data,
                              DWORD size) {
    core::Init();
    const auto status = advapi::SetValue(key, name, type, data, size);
    return Journaled("RegSetValueExA", key, type, status);
}

LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR name) {
    core::Init();
    return Journaled("RegDeleteValueA", key, 0, advapi::DeleteValue(key, name));
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
    core::Init();
    return Journaled("RegCloseKey", key, 0, advapi::CloseKey(key));
}
