// The input-method library built into the runtime: one context per window.
#pragma once

#include <windows.h>

#include <string_view>

namespace hostwin::imm32 {

FARPROC Export(std::string_view name);
HANDLE DefaultContext();

} // namespace hostwin::imm32
