// Giving back to the system the pages of pixel memory that hold only 0. Pixels that a picture
// once covered stay in memory after they were erased, so a picture that walks over a screen
// would otherwise come to hold the whole screen's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace hostwin::driver {

std::uintptr_t PageSize();

// Whether the `bytes` at `start` are all 0.
bool AllZero(const void *start, std::size_t bytes);

// The whole pages inside [begin, begin + bytes) that the process holds in memory.
std::vector<std::uintptr_t> ResidentPages(const void *begin, std::size_t bytes);

// Of `pages` (start addresses of whole pages, any order, repeats allowed), each run of pages
// that hold only 0, handed to `give_back` as one range.
void ForEachBlankRun(std::vector<std::uintptr_t> pages,
                     const std::function<void(void *start, std::size_t bytes)> &give_back);

} // namespace hostwin::driver
