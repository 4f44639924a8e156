#include "driver.h"

#include <stdio.h>
#include <string.h>

/* What a run must show while it runs. */
enum Showing {
    SHOWS_NOTHING, /* no window may appear */
    SHOWS_ANY,     /* not looked at: the platform's own password dialog may come and go */
    SHOWS_DIALOG,  /* the configuration dialog appears; the driver cancels it */
};

struct ModeCase {
    const char *tail; /* "%s" stands for a number that names no window */
    DWORD exitCode;
    enum Showing showing;
};

static const struct ModeCase QuickCases[] = {
    {"/x", EXIT_REFUSED, SHOWS_NOTHING},
    {"/?", EXIT_REFUSED, SHOWS_NOTHING},
    {"1", EXIT_REFUSED, SHOWS_NOTHING},
    {"/\ts", EXIT_REFUSED, SHOWS_NOTHING},
    {"/p", EXIT_REFUSED, SHOWS_NOTHING},
    {"/p 0", EXIT_REFUSED, SHOWS_NOTHING},
    {"/p:1234", EXIT_REFUSED, SHOWS_NOTHING},
    {"/p\t1234", EXIT_REFUSED, SHOWS_NOTHING},
    {"/p %s", EXIT_REFUSED, SHOWS_NOTHING},
    {"/l %s", EXIT_REFUSED, SHOWS_NOTHING},
    {"/a", 0, SHOWS_ANY},
    {"/a %s", 0, SHOWS_ANY},
};

/* The configuration dialog's tails: the dialog opens and Cancel ends the run with 0. */
static const struct ModeCase ConfigCases[] = {
    {"", 0, SHOWS_DIALOG},
    {"/c", 0, SHOWS_DIALOG},
    {"- / -", 0, SHOWS_DIALOG},
    {"/c:1234", 0, SHOWS_DIALOG},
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

/* The standard dialog class of the platform. */
#define DIALOG_CLASS "#32770"

/* Watches a run until it ends, cancelling the dialog when one is expected; a window that must
 * not be there ends the watch at once. */
static void Watch(struct Scenario *s, struct SaverRun *run, enum Showing showing) {
    int cancelled = 0;
    DWORD start;
    for (start = GetTickCount(); IsRunning(run) && GetTickCount() - start < EXIT_MS; Pump(5)) {
        HWND dialog;
        if (showing == SHOWS_NOTHING &&
            !Expect(s, !ProcessHasVisibleWindow(run->pi.dwProcessId) && CountSaverWindows() == 0,
                    "a window appeared"))
            return;
        if (showing == SHOWS_DIALOG && !cancelled &&
            (dialog = FindProcessWindow(run->pi.dwProcessId, DIALOG_CLASS)) != NULL) {
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            cancelled = 1;
        }
    }
    Expect(s, showing != SHOWS_DIALOG || cancelled, "no dialog appeared");
}

static void RunModeCase(const struct ModeCase *c, const char *deadNumber) {
    char tail[64], shown[80];
    struct Scenario s;
    struct SaverRun run;
    DWORD code = 0;

    snprintf(tail, sizeof tail, c->tail, deadNumber);
    ShowTail(shown, sizeof shown, tail);
    ScenarioBegin(&s, "mode \"%s\" gives %lu", shown, (unsigned long)c->exitCode);
    if (Expect(&s, StartSaver(&run, SaverProgram, tail), "cannot start %s", SaverProgram)) {
        Watch(&s, &run, c->showing);
        if (!ScenarioFailed(&s) &&
            Expect(&s, WaitForExit(&run, 1, &code), "still running after %u ms", EXIT_MS))
            Expect(&s, code == c->exitCode, "exit code %lu", (unsigned long)code);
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
