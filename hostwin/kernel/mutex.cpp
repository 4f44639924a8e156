// Mutexes, and CloseHandle for every kernel object. A named mutex is visible to every process
// of the same runtime home: each process that holds a handle to it holds a shared flock on a
// lock file named after it, so the name exists exactly while some living process holds it
// (the system drops the lock of a process that ends, however it ends). Ownership through
// WaitForSingleObject and ReleaseMutex is among the threads of one process only.
#include "core/handle.h"
#include "core/file_faults.h"
#include "core/held_lock.h"
#include "core/private_files.h"
#include "core/runtime.h"
#include "core/unique_fd.h"
#include "files.h"

#include <windows.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hostwin::kernel::mutex {
namespace {

namespace fs = std::filesystem;

struct Mutex {
    std::string name;
    core::UniqueFd lock_fd;
    int handles = 0;
    std::thread::id owner;
    unsigned recursion = 0;
};

struct Objects {
    std::mutex lock;
    std::condition_variable released;
    std::map<std::uint32_t, std::shared_ptr<Mutex>> by_handle;
    std::map<std::string, std::shared_ptr<Mutex>> by_name;
};

Objects &TheObjects() {
    static auto *objects = new Objects();
    return *objects;
}

// A file name for any object name: plain characters stay, others are escaped, and a name too
// long to be a file name goes by a hash of itself.
std::string LockFileName(const std::string &name) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.size() > 200) {
        std::uint64_t h = 14695981039346656037ull; // FNV-1a
        for (const unsigned char c : name)
            h = (h ^ c) * 1099511628211ull;
        out = "long-";
        for (int shift = 60; shift >= 0; shift -= 4)
            out += hex[(h >> shift) & 15];
    }
    return out + ".lock";
}

// Takes this process's shared hold on the name; tells whether another process held it
// already. The directory lock makes the test and the hold one step for every process.
core::UniqueFd HoldName(const std::string &name, bool &existed) {
    existed = false;
    const fs::path home = core::DataDirectory();
    if (home.empty())
        return {}; // without a home the name is known to this process only
    const fs::path dir = home / "mutexes";
    core::MakePrivateFolders(dir);
    // Counted from before the directory lock until after it is let go.
    const core::HeldLock held;
    const core::UniqueFd dir_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_fd.Valid())
        return {};
    core::Lock(dir_fd.Get(), LOCK_EX);
    const fs::path file = dir / LockFileName(name);
    core::UniqueFd fd(open(file.c_str(), O_RDWR | O_CLOEXEC));
    // Without its file the name stays known to this process only, and the program runs on.
    if (!fd.Valid() && errno == ENOENT && !core::WriteFaultDue())
        fd.Reset(core::OpenPrivateFile(file, O_RDWR | O_CREAT));
    if (fd.Valid()) {
        if (!core::Lock(fd.Get(), LOCK_EX | LOCK_NB))
            existed = errno == EWOULDBLOCK;
        core::Lock(fd.Get(), LOCK_SH);
    }
    return fd;
}

std::shared_ptr<Mutex> Lookup(Objects &objects, HANDLE handle) {
    auto it = objects.by_handle.find(core::HandleValue(handle));
    return it == objects.by_handle.end() ? nullptr : it->second;
}

} // namespace
} // namespace hostwin::kernel::mutex

using namespace hostwin;
using namespace hostwin::kernel::mutex;

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name) {
    core::Init();
    const std::string object_name = name ? name : "";
    if (object_name.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    const std::uint32_t handle = hostwin::kernel::files::NewHandleValue();
    if (handle == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto &objects = TheObjects();
    std::unique_lock lock(objects.lock);
    std::shared_ptr<Mutex> mutex;
    bool existed = false;
    if (!object_name.empty()) {
        if (auto it = objects.by_name.find(object_name); it != objects.by_name.end()) {
            mutex = it->second;
            existed = true;
        }
    }
    if (!mutex) {
        mutex = std::make_shared<Mutex>();
        mutex->name = object_name;
        if (!object_name.empty()) {
            mutex->lock_fd = HoldName(object_name, existed);
            objects.by_name[object_name] = mutex;
        }
        // The creator may take it at once; whoever opens an existing one may not.
        if (initial_owner && !existed) {
            mutex->owner = std::this_thread::get_id();
            mutex->recursion = 1;
        }
    }
    ++mutex->handles;
    objects.by_handle[handle] = mutex;
    SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
    return core::MakeHandle<HANDLE>(handle);
}

BOOL WINAPI ReleaseMutex(HANDLE handle) {
    core::Init();
    auto &objects = TheObjects();
    std::unique_lock lock(objects.lock);
    auto mutex = Lookup(objects, handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (mutex->recursion == 0 || mutex->owner != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--mutex->recursion == 0) {
        mutex->owner = {};
        objects.released.notify_all();
    }
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    core::Init();
    auto &objects = TheObjects();
    std::unique_lock lock(objects.lock);
    auto mutex = Lookup(objects, handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const auto me = std::this_thread::get_id();
    auto free_for_me = [&] { return mutex->recursion == 0 || mutex->owner == me; };
    if (milliseconds == INFINITE)
        objects.released.wait(lock, free_for_me);
    else if (!objects.released.wait_for(lock, std::chrono::milliseconds(milliseconds), free_for_me))
        return WAIT_TIMEOUT;
    mutex->owner = me;
    ++mutex->recursion;
    return WAIT_OBJECT_0;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
    core::Init();
    const std::uint32_t value = core::HandleValue(handle);
    {
        auto &objects = TheObjects();
        std::unique_lock lock(objects.lock);
        if (auto it = objects.by_handle.find(value); it != objects.by_handle.end()) {
            auto mutex = it->second;
            objects.by_handle.erase(it);
            if (--mutex->handles == 0) {
                if (!mutex->name.empty())
                    objects.by_name.erase(mutex->name);
                mutex->lock_fd.Reset(); // the name is gone once no process holds it
                mutex->recursion = 0;
                objects.released.notify_all();
            }
            return TRUE;
        }
    }
    if (value != 0 && hostwin::kernel::files::Close(value))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
