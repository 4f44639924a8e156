/*
 * Reads a window's class from inside the process that owns it, through a message hook taken from
 * the probe library. ProbeSaverClass posts a request to the saver and pumps the driver's queue
 * until SinkProc, on the same thread, has stored the report in the two static variables.
 */
#include "driver.h"

#include <string.h>

#include "../probe/class_probe.h"

static LPARAM Findings;
static HWND FindingsFor;

static LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLASS_PROBE_REPORT) {
        FindingsFor = (HWND)wp;
        Findings = lp;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

static HMODULE LoadProbeLibrary(void) {
    /* The probe is built next to the driver. */
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    char *slash;
    if (n == 0 || n >= sizeof path)
        return NULL;
    slash = strrchr(path, '\\');
    /* The sizeof counts the terminating zero, so the strcpy below fits. */
    if (!slash || (size_t)(slash + 1 - path) + sizeof CLASS_PROBE_LIBRARY > sizeof path)
        return NULL;
    strcpy(slash + 1, CLASS_PROBE_LIBRARY);
    return LoadLibraryA(path);
}

DWORD ProbeSaverClass(HWND saver) {
    /* Kept between calls: a class name can be registered only once per module. */
    static ATOM atom;
    static HMODULE library;
    HOOKPROC hook;
    HHOOK hhook;
    HWND sink;
    DWORD start;

    if (!library && !(library = LoadProbeLibrary()))
        return 0;
    hook = (HOOKPROC)(void *)GetProcAddress(library, CLASS_PROBE_ENTRY);
    if (!hook)
        return 0;
    if (!atom) {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = SinkProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = CLASS_PROBE_SINK;
        if (!(atom = RegisterClassA(&wc)))
            return 0;
    }
    sink = CreateWindowExA(0, CLASS_PROBE_SINK, "", 0, 0, 0, 0, 0, NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
    if (!sink)
        return 0;
    /* Hooking a thread of another process requires the hook procedure to live in a DLL. */
    hhook = SetWindowsHookExA(WH_GETMESSAGE, hook, library, GetWindowThreadProcessId(saver, NULL));
    /* Cleared so that an earlier call's report cannot pass for this one. */
    Findings = 0;
    FindingsFor = NULL;
    if (hhook) {
        PostMessageA(saver, WM_CLASS_PROBE, 0, 0);
        for (start = GetTickCount(); !Findings && GetTickCount() - start < 5000;)
            Pump(20);
        UnhookWindowsHookEx(hhook);
    }
    DestroyWindow(sink);
    /* A report about another window counts as none. */
    return FindingsFor == saver ? (DWORD)Findings : 0;
}
