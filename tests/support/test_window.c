/*
 * Callers register a class first, create their window from it, then hand the thread to the loop,
 * which feeds the class's procedure.
 */
#include "test_window.h"

#include <string.h>

ATOM RegisterTestClass(HINSTANCE instance, const char *name, WNDPROC proc, int background) {
    WNDCLASSA wc;

    /* The fields not set below stay zero: no style, icon, cursor or menu. */
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(background);
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

int RunMessageLoop(void) {
    MSG msg;

    while (GetMessageA(&msg, NULL, 0, 0)) {
        /* Posts WM_CHAR for key presses; without it a procedure sees only raw key messages. */
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
