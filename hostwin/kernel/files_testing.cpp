// The testing API's part for files and global memory.
#include <hostwin/testing.h>

#include "core/file_faults.h"
#include "core/large_memory.h"
#include "core/runtime.h"
#include "kernel/dos_path.h"
#include "files.h"
#include "kernel/global_memory.h"

namespace hostwin::testing {
namespace {

// A name the file calls refuse is never opened, so a fault on it could never be met.
void Plant(const char *dos_path, int nth, bool fail, UINT missing) {
    core::Init();
    std::filesystem::path target;
    if (dos_path) {
        const auto r = kernel::dos::Resolve(dos_path);
        if (r.Refused())
            return;
        target = r.linux_path;
    }
    kernel::files::PlantReadFault(target, nth, fail, missing);
}

} // namespace

std::string LinuxPathOf(const char *dos_path) {
    core::Init();
    if (!dos_path)
        return {};
    const auto r = kernel::dos::Resolve(dos_path);
    return r.Refused() ? std::string() : r.linux_path;
}

std::string WindowsDirectoryPath() {
    core::Init();
    return kernel::dos::WindowsDirectory().string();
}

void FailFileRead(const char *dos_path, int nth) {
    Plant(dos_path, nth, true, 0);
}

void ShortenFileRead(const char *dos_path, int nth, UINT missing) {
    Plant(dos_path, nth, false, missing);
}

void FailRuntimeWrite(int nth) {
    core::Init();
    core::PlantWriteFault(nth);
}

void SetAllocationCeiling(std::size_t bytes) {
    core::Init();
    core::SetAllocationCeiling(bytes);
}

void FailGlobalAlloc(int nth) {
    core::Init();
    kernel::global_memory::PlantAllocFault(nth);
}

} // namespace hostwin::testing
