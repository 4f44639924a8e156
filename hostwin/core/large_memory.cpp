/*
 * Serves small requests from malloc and large ones from anonymous mappings. FreeLarge chooses
 * between free and munmap by size alone, so a wrong size could release memory the wrong way.
 */
#include "core/large_memory.h"

#include <atomic>
#include <cstdlib>

#include <sys/mman.h>

namespace hostwin::core {
namespace {

// Below this the ordinary heap serves as well and keeps small blocks close together.
constexpr std::size_t kLargeFrom = std::size_t{4} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::atomic<std::size_t> ceiling{0};

// Rounds up to a multiple of 2 MB: 5 MB becomes 6 MB. Near the top of size_t the sum wraps, which
// AllocateLarge detects as length < size.
std::size_t Rounded(std::size_t size) {
    return (size + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

void SetAllocationCeiling(std::size_t bytes) {
    ceiling = bytes;
}

bool AboveCeiling(std::size_t size) {
    const std::size_t limit = ceiling.load();
    return limit != 0 && size > limit;
}

void *AllocateLarge(std::size_t size) {
    if (AboveCeiling(size))
        return nullptr;
    // malloc(0) may return null, which would look like failure, so one byte is asked for.
    if (size < kLargeFrom)
        return std::malloc(size == 0 ? 1 : size);
    const std::size_t length = Rounded(size);
    if (length < size)
        return nullptr;
    void *memory =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    // Only a hint: if it fails, the mapping still works with ordinary pages.
    madvise(memory, length, MADV_HUGEPAGE);
    return memory;
}

void FreeLarge(void *memory, std::size_t size) {
    if (memory == nullptr)
        return;
    if (size < kLargeFrom)
        std::free(memory);
    else
        munmap(memory, Rounded(size));
}

} // namespace hostwin::core
