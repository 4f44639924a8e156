/*
 * Carries one program process from launch to cleanup. StartSaver sets started only once the launch
 * succeeds, and the waits and EndRun test that flag before touching a handle. Waiting for the exit
 * leaves both handles open, so each started run still needs EndRun.
 */
#include "helpers.h"

#include "launch.h"

#include <stdio.h>
#include <string.h>

int StartSaver(struct SaverRun *run, const char *program, const char *tail) {
    /* The saver sees exactly: quoted program name, one blank, the tail. */
    char cmdline[1024];
    /* Cleared before the first failure return, so EndRun is harmless after a failed start. */
    memset(run, 0, sizeof *run);
    if (snprintf(cmdline, sizeof cmdline, "\"%s\" %s", program, tail) >= (int)sizeof cmdline)
        return 0;
    if (!LaunchProgram(program, cmdline, &run->pi))
        return 0;
    run->started = 1;
    return 1;
}

int IsRunning(const struct SaverRun *run) {
    return run->started && WaitForSingleObject(run->pi.hProcess, 0) == WAIT_TIMEOUT;
}

int WaitForExit(struct SaverRun *run, DWORD ms, DWORD *code) {
    DWORD start = GetTickCount();
    if (!run->started)
        return 0;
    for (;;) {
        /* Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 gives 32. */
        DWORD elapsed = GetTickCount() - start;
        DWORD r;
        MSG msg;
        if (elapsed >= ms)
            return 0;
        r = MsgWaitForMultipleObjects(1, &run->pi.hProcess, FALSE, ms - elapsed, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0)
            break;
        /* Empty the whole queue: the next wait wakes only for new input, not for messages already
           seen here. */
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return GetExitCodeProcess(run->pi.hProcess, code);
}

void ExpectExitCode(struct Scenario *s, struct SaverRun *run, DWORD expected) {
    DWORD code = 0;
    if (Expect(s, WaitForExit(run, EXIT_MS, &code), "the saver did not end within %u ms", EXIT_MS))
        Expect(s, code == expected, "exit code %lu, expected %lu", (unsigned long)code,
               (unsigned long)expected);
}

void ExpectCleanExit(struct Scenario *s, struct SaverRun *run) {
    ExpectExitCode(s, run, 0);
}

void EndRun(struct SaverRun *run) {
    if (!run->started)
        return;
    if (IsRunning(run)) {
        TerminateProcess(run->pi.hProcess, 1);
        /* Termination is asynchronous, so wait before the next scenario looks for windows. */
        WaitForSingleObject(run->pi.hProcess, 5000);
    }
    CloseHandle(run->pi.hThread);
    CloseHandle(run->pi.hProcess);
    run->started = 0;
}
