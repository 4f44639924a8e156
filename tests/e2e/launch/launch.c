/*
 * Starts a process through CreateProcessA, making up to three tries half a second apart, and
 * leaves the error of the last try for the caller's GetLastError.
 */
#include "launch.h"

#include <stdio.h>
#include <string.h>

enum { LAUNCH_TRIES = 3, LAUNCH_PAUSE_MS = 500 };

BOOL LaunchProgram(const char *program, char *cmdline, PROCESS_INFORMATION *pi) {
    int attempt;
    for (attempt = 1;; ++attempt) {
        STARTUPINFOA si;
        DWORD error;
        memset(&si, 0, sizeof si);
        si.cb = sizeof si;
        memset(pi, 0, sizeof *pi);
        if (CreateProcessA(program, cmdline, NULL, NULL, FALSE, 0, NULL, NULL, &si, pi))
            return TRUE;
        error = GetLastError();
        fprintf(stderr, "note: starting %s failed with error %lu (try %d of %d)\n", program,
                (unsigned long)error, attempt, LAUNCH_TRIES);
        fflush(stderr);
        if (attempt == LAUNCH_TRIES) {
            /* The printing above may have changed the thread's last error, so the saved one is put
               back. */
            SetLastError(error);
            return FALSE;
        }
        Sleep(LAUNCH_PAUSE_MS);
    }
}
