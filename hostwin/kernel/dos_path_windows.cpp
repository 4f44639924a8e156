// GetWindowsDirectoryA: C:\WINDOWS, whose folder is made when first asked for.
#include "core/runtime.h"
#include "kernel/dos_path.h"

#include <windows.h>

#include <cstring>

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    using namespace hostwin::kernel;
    hostwin::core::Init();
    dos::WindowsDirectory();
    const auto length = static_cast<UINT>(dos::kWindowsDirectoryName.size());
    // Too small a buffer is told the size it needs, terminator included, and left alone.
    if (!buffer || size <= length)
        return length + 1;
    std::memcpy(buffer, dos::kWindowsDirectoryName.data(), length);
    buffer[length] = '\0';
    return length;
}
