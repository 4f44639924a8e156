#include "core/file_faults.h"

#include <atomic>
#include <cerrno>

namespace hostwin::core {
namespace {

// Writes left until the planted fault; 0 when none is planted.
std::atomic<int> writes_left{0};

} // namespace

void PlantWriteFault(int nth) {
    writes_left = nth > 0 ? nth : 0;
}

bool WriteFaultDue() {
    int left = writes_left.load();
    while (left > 0 && !writes_left.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1)
        return false;
    errno = ENOSPC;
    return true;
}

} // namespace hostwin::core
