/* The display of the fault test build: the shipped display's black background, and a way for
 * the driver to make the running saver die of an access violation. */
#include "saver_proc.h"
#include "shell.h"

/* Posted by the driver: fault now, inside a window procedure, as a real defect would. */
#define WM_FAULT_NOW (WM_APP + 7)

static void EraseBlack(HWND window, HDC dc) {
    RECT client;

    GetClientRect(window, &client);
    FillRect(dc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

static void WriteThroughNull(void) {
    /* Volatile on both levels: the compiler must load the pointer and really store through it,
     * rather than drop the store or put a trap of its own in its place. */
    volatile int *volatile target = NULL;

    *target = 1;
}

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        /* The guard has to turn this off again when the saver dies. */
        SetSaverRunning(1);
        break;
    case WM_ERASEBKGND:
        EraseBlack(window, (HDC)wParam);
        return 0;
    case WM_FAULT_NOW:
        WriteThroughNull();
        break;
    }
    return DefaultSaverProc(window, message, wParam, lParam);
}
