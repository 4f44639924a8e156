/*
 * Finds the program's windows from outside and waits for them. The searches run EnumWindows with
 * Visit, which collects matches in a Search; the waits poll with Pump in between, which keeps the
 * driver's own messages moving. StartSlideshow puts these together: start the process, wait for
 * its window, wait until it is in front.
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
        elapsed = GetTickCount() - start;
        /* The queue is emptied before the time is tested, so Pump(0) still handles what is
           waiting. */
        if (elapsed >= ms)
            return;
        MsgWaitForMultipleObjects(0, NULL, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

static int ClassIs(HWND hwnd, const char *name) {
    char buf[256];
    return GetClassNameA(hwnd, buf, sizeof buf) > 0 && strcmp(buf, name) == 0;
}

int WindowTextIs(HWND hwnd, const char *text) {
    char buf[256];
    buf[0] = 0;
    GetWindowTextA(hwnd, buf, sizeof buf);
    return strcmp(buf, text) == 0;
}

struct Search {
    DWORD pid;             /* 0: any process */
    const char *className; /* NULL: any class */
    HWND found;
    int count;
};

static BOOL CALLBACK Visit(HWND hwnd, LPARAM lp) {
    struct Search *search = (struct Search *)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    /* Hidden windows do not count, so a window is found only once it is shown. */
    if ((search->pid && pid != search->pid) || !IsWindowVisible(hwnd))
        return TRUE;
    if (search->className && !ClassIs(hwnd, search->className))
        return TRUE;
    if (!search->found)
        search->found = hwnd;
    search->count++;
    return TRUE;
}

HWND FindProcessWindow(DWORD pid, const char *className) {
    struct Search search = {pid, className, NULL, 0};
    EnumWindows(Visit, (LPARAM)&search);
    return search.found;
}

int CountWindowsOfClass(const char *className) {
    struct Search search = {0, className, NULL, 0};
    EnumWindows(Visit, (LPARAM)&search);
    return search.count;
}

HWND WaitForProcessWindow(const struct Run *run, const char *className, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND hwnd = FindProcessWindow(run->pi.dwProcessId, className);
        /* The search comes before the tests, so at least one look is taken even with ms at 0; a
           program that has ended stops the wait early. */
        if (hwnd || GetTickCount() - start >= ms || !IsRunning(run))
            return hwnd;
        Pump(20);
    }
}

HWND StartSlideshow(struct Scenario *s, struct Run *run, const char *tail) {
    HWND hwnd;
    DWORD start;
    if (!Expect(s, StartSaver(run, tail), "cannot start %s", SaverProgram))
        return NULL;
    hwnd = WaitForProcessWindow(run, SLIDESHOW_CLASS, APPEAR_MS);
    if (!Expect(s, hwnd != NULL, "no " SLIDESHOW_CLASS " window appeared for \"%s\"", tail))
        return NULL;
    /* Keys go to the foreground window, which the shown window becomes a moment later. */
    start = GetTickCount();
    while (GetForegroundWindow() != hwnd && GetTickCount() - start < FOREGROUND_MS)
        Pump(20);
    /* A failure here is reported, yet the window is still returned; NULL is kept for a program or
       window that did not come up. */
    Expect(s, GetForegroundWindow() == hwnd, "the slideshow window did not come to the front");
    return hwnd;
}
