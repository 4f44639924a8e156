#include "driver.h"

/* The test build's display answers this by writing through a null pointer. */
#define WM_FAULT_NOW (WM_APP + 7)
/* The test build's own exit code when the saver-running setting outlived the fault. */
#define EXIT_SETTING_LEFT_ON 99u

/* The platform keeps this setting per process once a process has read it, so the driver reads
 * it exactly once, while the test build runs; whether the guard turned it off again the test
 * build tells through its exit code. */
static int SaverRunningSetting(void) {
    BOOL running = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

static void RunGuardedFault(void) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    DWORD code = 0;
    ScenarioBegin(&s, "a fault in the saver ends it through the guard with the setting off");
    run.started = 0;
    if (Expect(&s, FaultSaverProgram != NULL, "no fault test build was given") &&
        (hwnd = StartFullScreen(&s, &run, FaultSaverProgram, "/s")) != NULL) {
        Expect(&s, SaverRunningSetting(), "the test build did not turn the setting on");
        PostMessageA(hwnd, WM_FAULT_NOW, 0, 0);
        /* A crash dialog or a debugger would keep the process from ending. */
        if (Expect(&s, WaitForExit(&run, EXIT_MS, &code), "still running %u ms after the fault",
                   EXIT_MS)) {
            Expect(&s, code != EXIT_SETTING_LEFT_ON,
                   "the screen-saver-running setting was still on after the fault");
            Expect(&s, code == EXCEPTION_ACCESS_VIOLATION, "exit code 0x%08lx, expected 0x%08lx",
                   (unsigned long)code, (unsigned long)EXCEPTION_ACCESS_VIOLATION);
        }
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

void RunFaultScenarios(void) {
    RunGuardedFault();
}
