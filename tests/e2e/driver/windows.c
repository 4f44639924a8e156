/*
 * Finds, counts and waits for windows of the saver and other processes, and pumps the driver's
 * messages meanwhile. The searches fill in a Search and let Visit test each top-level window
 * against it. The waits repeat a search or a state check with a short Pump in between until it
 * succeeds or time runs out. StartFullScreen joins these steps into the common start of a
 * full-screen scenario.
 */
#include "driver.h"

#include <string.h>

void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        DWORD elapsed;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        /* The unsigned difference stays right when the tick count wraps: from 4294967290 to 4 is
           10 ms. */
        elapsed = GetTickCount() - start;
        if (elapsed >= ms)
            return;
        /* Returns early when a message arrives; the loop then handles it and waits for the rest of
           the time. */
        MsgWaitForMultipleObjects(0, NULL, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

int WindowClassIs(HWND hwnd, const char *name) {
    char buf[256];
    return GetClassNameA(hwnd, buf, sizeof buf) > 0 && strcmp(buf, name) == 0;
}

int WindowTextIs(HWND hwnd, const char *text) {
    char buf[256];
    /* If the title cannot be read, the buffer counts as an empty title. */
    buf[0] = 0;
    GetWindowTextA(hwnd, buf, sizeof buf);
    return strcmp(buf, text) == 0;
}

/* Filled by position in the functions below, so the order of the fields matters. */
struct Search {
    DWORD pid;  /* 0: any process */
    HWND found; /* first match */
    int count;  /* all matches */
    int visibleOnly;
    const char *className; /* NULL: any class */
};

/* Returns TRUE even after a match, so that the enumeration goes on and count covers all matches. */
static BOOL CALLBACK Visit(HWND hwnd, LPARAM lp) {
    struct Search *search = (struct Search *)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (search->pid && pid != search->pid)
        return TRUE;
    if (search->visibleOnly && !IsWindowVisible(hwnd))
        return TRUE;
    if (search->className && !WindowClassIs(hwnd, search->className))
        return TRUE;
    if (!search->found)
        search->found = hwnd;
    search->count++;
    return TRUE;
}

HWND FindSaverWindow(const struct SaverRun *run) {
    struct Search search = {run->pi.dwProcessId, NULL, 0, 1, SAVER_CLASS};
    EnumWindows(Visit, (LPARAM)&search);
    return search.found;
}

HWND WaitForSaverWindow(const struct SaverRun *run, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND hwnd = FindSaverWindow(run);
        if (hwnd)
            return hwnd;
        /* Looks once more, because the window may have appeared between the search above and the
           end of the time. */
        if (GetTickCount() - start >= ms || !IsRunning(run))
            return FindSaverWindow(run);
        Pump(20);
    }
}

HWND WaitForPreviewChild(HWND parent, DWORD ms) {
    /* The child exists before its creation has finished; it is done once it is shown. */
    DWORD start = GetTickCount();
    for (;;) {
        /* The preview is a child window, which EnumWindows does not list, so it is looked up under
           its parent. */
        HWND child = FindWindowExA(parent, NULL, SAVER_CLASS, NULL);
        if (child && (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
            return child;
        /* When time runs out, this may be NULL or a child that is not yet shown. */
        if (GetTickCount() - start >= ms)
            return child;
        Pump(20);
    }
}

int BecomesForeground(HWND hwnd, DWORD ms) {
    /* The saver brings its window to the front only after creating it. */
    DWORD start = GetTickCount();
    while (GetForegroundWindow() != hwnd) {
        if (GetTickCount() - start >= ms)
            return 0;
        Pump(20);
    }
    return 1;
}

int CountSaverWindows(void) {
    /* Hidden windows count too, unlike in the other searches, so a saver window is seen even
       before it is shown. */
    struct Search search = {0, NULL, 0, 0, SAVER_CLASS};
    EnumWindows(Visit, (LPARAM)&search);
    return search.count;
}

HWND FindProcessWindow(DWORD pid, const char *className) {
    struct Search search = {pid, NULL, 0, 1, className};
    EnumWindows(Visit, (LPARAM)&search);
    return search.found;
}

int CountWindowsOfClass(const char *className) {
    struct Search search = {0, NULL, 0, 1, className};
    EnumWindows(Visit, (LPARAM)&search);
    return search.count;
}

HWND WaitForProcessWindow(const struct SaverRun *run, const char *className, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND hwnd = FindProcessWindow(run->pi.dwProcessId, className);
        if (hwnd || GetTickCount() - start >= ms || !IsRunning(run))
            return hwnd;
        Pump(20);
    }
}

int ProcessHasVisibleWindow(DWORD pid) {
    struct Search search = {pid, NULL, 0, 1, NULL};
    EnumWindows(Visit, (LPARAM)&search);
    return search.count > 0;
}

/* The full time is always spent, since only its end can show that nothing closed the window. */
int StaysOpen(const struct SaverRun *run, HWND hwnd, DWORD ms) {
    Pump(ms);
    return IsRunning(run) && IsWindow(hwnd);
}

DWORD DeadWindowNumber(void) {
    /* A destroyed window's handle stays dead: the platform gives a reused slot a new number. */
    HWND hwnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    DWORD number = (DWORD)(ULONG_PTR)hwnd;
    DestroyWindow(hwnd);
    /* Gives 0 if the number names a window after all, or if none could be created. */
    return IsWindow((HWND)(ULONG_PTR)number) ? 0 : number;
}

/* Returns the saver's window once it is found, titled and in the foreground, or NULL with the
   reason recorded in s. StartSaver sets up run in either case, so callers must pass it to EndRun
   even after NULL. */
HWND StartFullScreen(struct Scenario *s, struct SaverRun *run, const char *program,
                     const char *tail) {
    HWND hwnd;
    if (!Expect(s, StartSaver(run, program, tail), "cannot start %s", program))
        return NULL;
    hwnd = WaitForSaverWindow(run, APPEAR_MS);
    if (!Expect(s, hwnd != NULL, "no " SAVER_CLASS " window appeared") ||
        !Expect(s, WindowTextIs(hwnd, FULL_SCREEN_TITLE), "the window is not titled \"%s\"",
                FULL_SCREEN_TITLE) ||
        /* Keys go to the foreground window, and the saver comes to the front only after its
         * window is made. */
        !Expect(s, BecomesForeground(hwnd, FOREGROUND_MS), "it never came to the foreground"))
        return NULL;
    return hwnd;
}
