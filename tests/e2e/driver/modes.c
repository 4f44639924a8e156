#include "driver.h"

#include <stdio.h>
#include <string.h>

/* A tail that must be refused, or that must run a job which needs no window. */
struct ModeCase {
    const char *tail; /* "%s" stands for a number that names no window */
    DWORD exitCode;
    int windowless; /* no window may appear while it runs */
};

static const struct ModeCase QuickCases[] = {
    {"/x", EXIT_REFUSED, 1},
    {"/?", EXIT_REFUSED, 1},
    {"1", EXIT_REFUSED, 1},
    {"/\ts", EXIT_REFUSED, 1},
    {"/p", EXIT_REFUSED, 1},
    {"/p 0", EXIT_REFUSED, 1},
    {"/p:1234", EXIT_REFUSED, 1},
    {"/p\t1234", EXIT_REFUSED, 1},
    {"/p %s", EXIT_REFUSED, 1},
    {"/l %s", EXIT_REFUSED, 1},
    {"/a", 0, 0},
    {"/a %s", 0, 0},
};

/* The configuration dialog's tails. The dialog resource is not there yet, so the dialog box
 * cannot be created and the platform's -1 comes back; once it exists these cases must close
 * the dialog and expect its result instead. */
static const struct ModeCase ConfigCases[] = {
    {"", EXIT_REFUSED, 1},
    {"/c", EXIT_REFUSED, 1},
    {"- / -", EXIT_REFUSED, 1},
    {"/c:1234", EXIT_REFUSED, 1},
};

static void ShowTail(char *out, size_t size, const char *text) {
    size_t n = 0;
    for (; *text && n + 3 < size; text++) {
        if (*text == '\t') {
            out[n++] = '\\';
            out[n++] = 't';
        } else {
            out[n++] = *text;
        }
    }
    out[n] = 0;
}

static void RunModeCase(const struct ModeCase *c, const char *deadNumber) {
    char tail[64], shown[80];
    struct Scenario s;
    struct SaverRun run;
    DWORD start, code = 0;
    int sawWindow = 0, ended = 0;

    snprintf(tail, sizeof tail, c->tail, deadNumber);
    ShowTail(shown, sizeof shown, tail);
    ScenarioBegin(&s, "mode \"%s\" gives %lu", shown, (unsigned long)c->exitCode);
    if (Expect(&s, StartSaver(&run, SaverProgram, tail), "cannot start %s", SaverProgram)) {
        for (start = GetTickCount(); GetTickCount() - start < EXIT_MS;) {
            if (ProcessHasVisibleWindow(run.pi.dwProcessId) || CountSaverWindows() > 0)
                sawWindow = 1;
            if (!IsRunning(&run)) {
                ended = 1;
                break;
            }
            Pump(5);
        }
        if (Expect(&s, ended && GetExitCodeProcess(run.pi.hProcess, &code),
                   "still running after %u ms%s", EXIT_MS, sawWindow ? " with a window open" : ""))
            Expect(&s, code == c->exitCode, "exit code %lu", (unsigned long)code);
        Expect(&s, !c->windowless || !sawWindow, "a window appeared");
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

/* The handle on the command line is read modulo 2^32, so the driver's window plus 2^32 must
 * still name that window. */
static void RunWrappedPreview(void) {
    struct Scenario s;
    struct SaverRun run;
    char tail[40];
    HWND parent = CreatePreviewParent(), child = NULL;

    strcpy(tail, "/p ");
    FormatDecimal(tail + 3, (unsigned long long)(DWORD)(ULONG_PTR)parent + 4294967296ull);
    ScenarioBegin(&s, "mode \"%s\" (handle plus 2^32) previews in the driver's window", tail);
    if (Expect(&s, parent != NULL, "cannot create the parent window") &&
        Expect(&s, StartSaver(&run, SaverProgram, tail), "cannot start %s", SaverProgram)) {
        child = WaitForPreviewChild(parent, APPEAR_MS);
        if (Expect(&s, child != NULL, "no preview child appeared")) {
            PostMessageA(child, WM_CLOSE, 0, 0);
            ExpectCleanExit(&s, &run);
        }
        EndRun(&run);
    }
    DestroyPreviewParent(parent);
    ScenarioEnd(&s);
}

void RunModeScenarios(void) {
    char dead[16];
    size_t i;
    FormatDecimal(dead, DeadWindowNumber());
    for (i = 0; i < sizeof QuickCases / sizeof QuickCases[0]; i++)
        RunModeCase(&QuickCases[i], dead);
    for (i = 0; i < sizeof ConfigCases / sizeof ConfigCases[0]; i++)
        RunModeCase(&ConfigCases[i], dead);
    RunWrappedPreview();
}
