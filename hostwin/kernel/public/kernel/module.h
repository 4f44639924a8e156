// Modules of the process: the program itself and the libraries built into the runtime.
#pragma once

#include <windows.h>

namespace hostwin::kernel {

// The program's own instance handle, as GetModuleHandleA(NULL) gives it.
HMODULE ProgramInstance();
// IMM32.DLL counts as loaded in the process (before the program looked).
void SetImm32Present(bool present);

} // namespace hostwin::kernel
