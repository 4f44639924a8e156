// The fault guard: processor faults become Windows exceptions offered to the top-level
// exception filter.
#pragma once

#include <windows.h>

namespace hostwin::kernel {

void InstallFaultGuard();
// The answer of the platform's own report in UnhandledExceptionFilter.
void SetReportAnswer(LONG answer);

} // namespace hostwin::kernel
