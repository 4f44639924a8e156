// Memory for large pixel and file buffers: mapped in whole huge pages where the system offers
// them, so that a 64 MB picture costs a few dozen page faults instead of sixteen thousand.
#pragma once

#include <cstddef>
#include <memory>

namespace hostwin::core {

// At least `size` bytes, not cleared (the system's fresh pages are zero, reused ones are not
// promised to be); null when the memory cannot be had.
void *AllocateLarge(std::size_t size);
// Requests above `bytes` (0: none) fail from now, as when the memory cannot be had: a test's
// way to keep huge blocks that a header announces from costing their size on every run.
void SetAllocationCeiling(std::size_t bytes);
bool AboveCeiling(std::size_t size);
// Memory from AllocateLarge with the same size; null is ignored.
void FreeLarge(void *memory, std::size_t size);

// An array of T in such memory.
template <typename T> struct LargeDeleter {
    std::size_t count = 0;
    void operator()(T *p) const {
        FreeLarge(p, count * sizeof(T));
    }
};
template <typename T> using LargeArray = std::unique_ptr<T[], LargeDeleter<T>>;

template <typename T> LargeArray<T> MakeLargeArray(std::size_t count) {
    return LargeArray<T>(static_cast<T *>(AllocateLarge(count * sizeof(T))),
                         LargeDeleter<T>{count});
}

} // namespace hostwin::core
