/*
 * Starts the program under test, waits for it and cleans up after it. StartSaver fills a Run,
 * whose started flag tells the other functions whether its handles are valid; EndRun closes them
 * and clears the flag, so a second EndRun does nothing.
 */
#include "driver.h"

#include <stdio.h>
#include <string.h>

int StartSaver(struct Run *run, const char *tail) {
    /* The program sees exactly: quoted program name, one blank, the tail. */
    char cmdline[1024];
    STARTUPINFOA si;
    memset(run, 0, sizeof *run);
    /* snprintf returns the length it needed, so a result of 1024 or more means the command line
       was cut off; it is refused rather than run with a shortened tail. */
    if (snprintf(cmdline, sizeof cmdline, "\"%s\" %s", SaverProgram, tail) >= (int)sizeof cmdline)
        return 0;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    if (!CreateProcessA(SaverProgram, cmdline, NULL, NULL, FALSE, 0, NULL, NULL, &si, &run->pi))
        return 0;
    run->started = 1;
    return 1;
}

int IsRunning(const struct Run *run) {
    return run->started && WaitForSingleObject(run->pi.hProcess, 0) == WAIT_TIMEOUT;
}

int WaitForExit(struct Run *run, DWORD ms, DWORD *code) {
    DWORD start = GetTickCount();
    if (!run->started)
        return 0;
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms)
            return 0;
        /* Wakes for messages as well as for the exit, so the driver's own queue keeps moving; the
           time left is worked out again on each pass. */
        if (MsgWaitForMultipleObjects(1, &run->pi.hProcess, FALSE, ms - elapsed, QS_ALLINPUT) ==
            WAIT_OBJECT_0)
            break;
        Pump(0);
    }
    return GetExitCodeProcess(run->pi.hProcess, code);
}

void ExpectCleanExit(struct Scenario *s, struct Run *run) {
    DWORD code = 0;
    if (Expect(s, WaitForExit(run, EXIT_MS, &code), "the program did not end within %u ms",
               EXIT_MS))
        Expect(s, code == 0, "exit code %lu, expected 0", (unsigned long)code);
}

void EndRun(struct Run *run) {
    if (!run->started)
        return;
    if (IsRunning(run)) {
        TerminateProcess(run->pi.hProcess, 1);
        WaitForSingleObject(run->pi.hProcess, 5000);
    }
    CloseHandle(run->pi.hThread);
    CloseHandle(run->pi.hProcess);
    run->started = 0;
}
