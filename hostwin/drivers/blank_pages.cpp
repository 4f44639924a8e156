/*
 * Finds the pages of a range that are in RAM, and the pages that hold only zero bytes, so that a
 * caller can give blank memory back. ForEachBlankRun checks each page with AllZero and leaves the
 * release to its callback. The rounding masks need a page size that is a power of two.
 */
#include "drivers/blank_pages.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace hostwin::driver {

bool AllZero(const void *start, std::size_t bytes) {
    // Each byte against the one after it, once the first is 0: one pass of memcmp.
    const auto *p = static_cast<const unsigned char *>(start);
    return bytes == 0 || (p[0] == 0 && std::memcmp(p, p + 1, bytes - 1) == 0);
}

std::uintptr_t PageSize() {
    static const std::uintptr_t size = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<std::uintptr_t>(n) : std::uintptr_t{4096};
    }();
    return size;
}

// Rounds inward, to whole pages only: with 4096-byte pages, 10000 bytes from address 4100 leave
// just the page at 8192. If mincore fails, the list is empty.
std::vector<std::uintptr_t> ResidentPages(const void *begin, std::size_t bytes) {
    const std::uintptr_t page = PageSize();
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t last = (from + bytes) & ~(page - 1);
    std::vector<std::uintptr_t> pages;
    if (first >= last)
        return pages;
    std::vector<unsigned char> resident((last - first) / page);
    if (mincore(reinterpret_cast<void *>(first), last - first, resident.data()) != 0)
        return pages;
    for (std::size_t i = 0; i < resident.size(); ++i)
        if (resident[i] & 1u)
            pages.push_back(first + i * page);
    return pages;
}

// Each address must start a page that is readable to its end. Blank pages at 0x1000, 0x2000 and
// 0x4000 give two calls, of 0x2000 and 0x1000 bytes.
void ForEachBlankRun(std::vector<std::uintptr_t> pages,
                     const std::function<void(void *start, std::size_t bytes)> &give_back) {
    const std::uintptr_t page = PageSize();
    // Runs grow only when a page starts where the last one ended, so the order matters and a
    // duplicate would split a run.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    std::uintptr_t run = 0, run_end = 0;
    const auto end_run = [&] {
        if (run_end > run)
            give_back(reinterpret_cast<void *>(run), run_end - run);
        run = run_end = 0;
    };
    for (const std::uintptr_t p : pages) {
        if (!AllZero(reinterpret_cast<const void *>(p), page)) {
            end_run();
            continue;
        }
        if (p != run_end)
            end_run();
        if (run_end == 0)
            run = p;
        run_end = p + page;
    }
    end_run();
}

} // namespace hostwin::driver
