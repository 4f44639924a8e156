// The calling thread's last-error code.
#include <windows.h>

namespace {
thread_local DWORD last_error = 0;
}

DWORD WINAPI GetLastError(void) {
    return last_error;
}

VOID WINAPI SetLastError(DWORD code) {
    last_error = code;
}
