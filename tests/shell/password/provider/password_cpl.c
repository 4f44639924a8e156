/* A password provider for tests: VerifyScreenSavePwd answers from a script and writes down
   every call. It knows nothing of the program that loads it; it only calls the platform.

   TEST_PROVIDER_SCRIPT  comma-separated answers, one per call, the last one repeating:
                         "N" answers N at once; "N@MS" first runs a message loop of its own for
                         MS ms, as a password dialog would; "fault" writes through a null pointer.
   TEST_PROVIDER_LOG     file that gets one line per call (see LogCall). */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DEFAULT_SCRIPT "1"
#define LOOP_TICK_MS 10

struct Step {
    int fault;
    long verdict;
    DWORD loop_ms;
};

static int CallCount;

/* The script's step for the nth call (from 1); the last step repeats. */
static struct Step StepFor(int nth) {
    struct Step step = {0, 1, 0};
    const char *script = getenv("TEST_PROVIDER_SCRIPT");
    const char *p = (script && *script) ? script : DEFAULT_SCRIPT;
    const char *token = p;
    int index = 1;

    while (index < nth) {
        const char *comma = strchr(token, ',');
        if (!comma)
            break;
        token = comma + 1;
        index++;
    }
    if (strncmp(token, "fault", 5) == 0) {
        step.fault = 1;
        return step;
    }
    step.verdict = strtol(token, NULL, 10);
    {
        const char *at = strchr(token, '@');
        const char *comma = strchr(token, ',');
        if (at && (!comma || at < comma))
            step.loop_ms = (DWORD)strtoul(at + 1, NULL, 10);
    }
    return step;
}

static void LogCall(const char *line) {
    const char *path = getenv("TEST_PROVIDER_LOG");
    FILE *log;

    if (!path || !*path)
        return;
    log = fopen(path, "a");
    if (!log)
        return;
    fputs(line, log);
    fclose(log);
}

/* Takes the thread's messages until `ms` have passed; a quit request ends the loop early and
   is put back for the caller's loop. */
static void RunOwnLoop(DWORD ms) {
    const DWORD start = GetTickCount();
    const UINT_PTR tick = SetTimer(NULL, 0, LOOP_TICK_MS, NULL);
    MSG msg;

    while (GetTickCount() - start < ms) {
        if (!GetMessageA(&msg, NULL, 0, 0)) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    KillTimer(NULL, tick);
}

BOOL WINAPI VerifyScreenSavePwd(HWND window) {
    const int nth = ++CallCount;
    const struct Step step = StepFor(nth);
    const DWORD entry = GetTickCount();
    MSG msg;
    const BOOL pending = PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_NOREMOVE);
    char line[256];

    /* A password dialog shows the pointer; the saver hides it again afterwards. */
    SetCursor(LoadCursorA(NULL, IDC_ARROW));
    if (step.fault) {
        snprintf(line, sizeof line, "call=%d window=%lu entry=%lu fault\n", nth,
                 (unsigned long)(UINT_PTR)window, (unsigned long)entry);
        LogCall(line);
        *(volatile int *)(UINT_PTR)0 = 1;
    }
    if (step.loop_ms)
        RunOwnLoop(step.loop_ms);
    snprintf(line, sizeof line,
             "call=%d window=%lu entry=%lu pending_timer=%d verdict=%ld exit=%lu\n", nth,
             (unsigned long)(UINT_PTR)window, (unsigned long)entry, pending ? 1 : 0, step.verdict,
             (unsigned long)GetTickCount());
    LogCall(line);
    return (BOOL)step.verdict;
}

/* How often VerifyScreenSavePwd ran since the module was loaded. */
int TestProviderCalls(void) {
    return CallCount;
}
