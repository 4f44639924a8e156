// Global memory blocks, for areas that are handed the address of one and must not read past
// its end (a sound played from memory, a DIB passed by address).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace hostwin::kernel::global_memory {

// The bytes from `address` to the end of the live global block holding it; none when the
// address lies in no block.
std::optional<std::span<const std::byte>> BytesFrom(const void *address);

// The nth GlobalAlloc from now fails as if the memory could not be had.
void PlantAllocFault(int nth);

} // namespace hostwin::kernel::global_memory
