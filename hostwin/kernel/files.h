// The simple file calls' open files, and the faults a test can plant in their reads.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>

namespace hostwin::kernel::files {

// Kernel objects (files, mutexes) share one space of handle values, never reused, so a
// stale handle can never reach a newer object. 0 when the space is used up.
std::uint32_t NewHandleValue();

// Closes the file behind a kernel handle value; false when it is no open file.
bool Close(std::uint32_t handle);

// Faults for the reads of one file (an empty path: of every file), counted from the moment
// they are planted over every handle opened on that file: the nth read fails with
// HFILE_ERROR, or delivers `missing` bytes fewer than it could.
void PlantReadFault(const std::filesystem::path &linux_path, int nth, bool fail, UINT missing);

} // namespace hostwin::kernel::files
