// Faults a test plants in the writes of the runtime's own files (the window table, the
// registry, profile writes, the mutexes' lock files), to meet a full disk on demand.
#pragma once

namespace hostwin::core {

// From now, the nth write of one of those files fails as on a full file system.
void PlantWriteFault(int nth);
// Whether this write is one a test asked to fail (errno is then ENOSPC); every call counts.
bool WriteFaultDue();

} // namespace hostwin::core
