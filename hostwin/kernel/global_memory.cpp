// GlobalAlloc and friends: fixed blocks, whose handle is their address, and movable blocks,
// whose handle is a number of ours that GlobalLock turns into the address. Every handle is
// looked up in the table before anything is done with it, so a wrong or stale one is refused
// and never followed.
#include "kernel/global_memory.h"

#include "core/journal.h"
#include "core/large_memory.h"
#include "hostwin/testing.h"
#include "core/runtime.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace hostwin::kernel::global_memory {
namespace {

// The largest block handed out: more is taken for a request that cannot be meant (a
// negative size passed through SIZE_T is huge) rather than left to the system's overcommit.
constexpr SIZE_T kMaxBlock = SIZE_T{1} << 30;
constexpr UINT kKnownFlags = GMEM_MOVEABLE | GMEM_NOCOMPACT | GMEM_NODISCARD | GMEM_ZEROINIT |
                             GMEM_DISCARDABLE | GMEM_NOT_BANKED | GMEM_SHARE | GMEM_NOTIFY;
constexpr unsigned kMaxLocks = GMEM_LOCKCOUNT;

// Movable handles: small numbers, 8 apart, never reused, so a block freed twice is known.
constexpr std::uintptr_t kFirstMovable = 0x00A00004;
constexpr std::uintptr_t kMovableStep = 8;

struct Block {
    std::byte *data = nullptr; // null only for a movable block of 0 bytes
    SIZE_T size = 0;
    bool movable = false;
    unsigned locks = 0;
};

struct Heap {
    std::mutex mutex;
    std::uintptr_t next_movable = kFirstMovable;
    std::map<std::uintptr_t, Block> blocks;                  // by handle
    std::map<std::uintptr_t, std::uintptr_t> handle_of_data; // by address
    std::vector<int> alloc_faults;                           // calls left until each fault
};

Heap &TheHeap() {
    static auto *heap = new Heap();
    return *heap;
}

std::uintptr_t Key(const void *p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Whether this call is one a test asked to fail; every call counts down every fault.
bool AllocFaultDue(Heap &heap) {
    bool due = false;
    for (auto it = heap.alloc_faults.begin(); it != heap.alloc_faults.end();) {
        if (--*it == 0) {
            due = true;
            it = heap.alloc_faults.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

Block *Find(Heap &heap, HGLOBAL handle) {
    auto it = heap.blocks.find(Key(handle));
    return it == heap.blocks.end() ? nullptr : &it->second;
}

} // namespace

std::optional<std::span<const std::byte>> BytesFrom(const void *address) {
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    const std::uintptr_t at = Key(address);
    auto it = heap.handle_of_data.upper_bound(at);
    if (it == heap.handle_of_data.begin())
        return std::nullopt;
    --it;
    const Block &block = heap.blocks.at(it->second);
    const std::uintptr_t start = Key(block.data);
    if (!block.data || at - start >= block.size)
        return std::nullopt;
    return std::span<const std::byte>(block.data + (at - start), block.size - (at - start));
}

void PlantAllocFault(int nth) {
    if (nth <= 0)
        return;
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    heap.alloc_faults.push_back(nth);
}

} // namespace hostwin::kernel::global_memory

using namespace hostwin::kernel::global_memory;

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    hostwin::core::Init();
    if (flags & ~kKnownFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    if (AllocFaultDue(heap) || bytes > kMaxBlock || hostwin::core::AboveCeiling(bytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const bool movable = (flags & GMEM_MOVEABLE) != 0;
    Block block;
    block.size = bytes;
    block.movable = movable;
    // A movable block of 0 bytes has no memory until it is reallocated; a fixed one still
    // needs an address of its own to be its handle.
    if (bytes > 0 || !movable) {
        const SIZE_T room = bytes > 0 ? bytes : 1;
        void *memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, room) : std::malloc(room);
        if (!memory) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        block.data = static_cast<std::byte *>(memory);
    }
    std::uintptr_t handle;
    if (movable) {
        do {
            handle = heap.next_movable;
            heap.next_movable += kMovableStep;
        } while (heap.blocks.count(handle) != 0);
    } else {
        handle = Key(block.data);
        if (heap.blocks.count(handle) != 0) { // a movable number that happens to be an address
            std::free(block.data);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    if (block.data)
        heap.handle_of_data[Key(block.data)] = handle;
    heap.blocks.emplace(handle, block);
    return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID WINAPI GlobalLock(HGLOBAL handle) {
    hostwin::core::Init();
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block *block = Find(heap, handle);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!block->movable)
        return block->data;
    if (!block->data) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    if (block->locks < kMaxLocks)
        ++block->locks;
    return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL handle) {
    hostwin::core::Init();
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block *block = Find(heap, handle);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!block->movable)
        return TRUE; // a fixed block never moves, so it counts as locked for good
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL handle) {
    hostwin::core::Init();
    if (!handle)
        return nullptr;
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    auto it = heap.blocks.find(Key(handle));
    if (it == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        hostwin::core::Journal("GlobalFree", {hostwin::core::Arg(handle)},
                               hostwin::core::Arg(handle));
        return handle;
    }
    hostwin::core::Journal("GlobalFree", {hostwin::core::Arg(handle)}, 0);
    // A locked block is freed as well: its lock count does not keep it alive.
    if (it->second.data) {
        heap.handle_of_data.erase(Key(it->second.data));
        std::free(it->second.data);
    }
    heap.blocks.erase(it);
    return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL handle) {
    hostwin::core::Init();
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    const Block *block = Find(heap, handle);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID address) {
    hostwin::core::Init();
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    auto it = heap.handle_of_data.find(Key(address));
    if (!address || it == heap.handle_of_data.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(it->second);
}

UINT WINAPI GlobalFlags(HGLOBAL handle) {
    hostwin::core::Init();
    auto &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    const Block *block = Find(heap, handle);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    UINT flags = block->locks & GMEM_LOCKCOUNT;
    if (block->movable && !block->data)
        flags |= GMEM_DISCARDED;
    return flags;
}

int hostwin::testing::LiveGlobalBlocks() {
    auto &heap = hostwin::kernel::global_memory::TheHeap();
    std::lock_guard lock(heap.mutex);
    return static_cast<int>(heap.blocks.size());
}
