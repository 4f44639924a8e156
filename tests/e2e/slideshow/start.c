#include "driver.h"

HWND StartSlideshow(struct Scenario *s, struct SaverRun *run, const char *tail) {
    HWND hwnd;
    DWORD start;
    if (!Expect(s, StartSaver(run, SaverProgram, tail), "cannot start %s", SaverProgram))
        return NULL;
    hwnd = WaitForProcessWindow(run, SLIDESHOW_CLASS, APPEAR_MS);
    if (!Expect(s, hwnd != NULL, "no " SLIDESHOW_CLASS " window appeared for \"%s\"", tail))
        return NULL;
    /* Keys go to the foreground window, which the shown window becomes a moment later. */
    start = GetTickCount();
    while (GetForegroundWindow() != hwnd && GetTickCount() - start < FOREGROUND_MS)
        Pump(20);
    Expect(s, GetForegroundWindow() == hwnd, "the slideshow window did not come to the front");
    return hwnd;
}
