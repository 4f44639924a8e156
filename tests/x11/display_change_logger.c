/* A full-screen topmost pop-up, as a saver makes one, that says on stdout what it was told of
   each change of the screen: WM_DISPLAYCHANGE's parameters, and the screen's and its own size as
   the program sees them at that moment. */
#include "test_window.h"

#include <stdio.h>

#define LOGGER_CLASS "DisplayChangeLogger"

static LRESULT CALLBACK LoggerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    RECT place;

    switch (message) {
    case WM_DISPLAYCHANGE:
        GetWindowRect(hwnd, &place);
        printf("displaychange bpp=%u lparam=%ux%u screen=%dx%d window=%ld,%ld,%ld,%ld\n",
               (unsigned)wParam, (unsigned)LOWORD(lParam), (unsigned)HIWORD(lParam),
               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), (long)place.left,
               (long)place.top, (long)place.right, (long)place.bottom);
        fflush(stdout);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show) {
    HWND hwnd;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);

    (void)previous;
    (void)tail;
    (void)show;
    if (!RegisterTestClass(instance, LOGGER_CLASS, LoggerProc, BLACK_BRUSH))
        return 1;
    hwnd = CreateWindowExA(WS_EX_TOPMOST, LOGGER_CLASS, "", WS_POPUP | WS_VISIBLE, 0, 0, width,
                           height, NULL, NULL, instance, NULL);
    if (hwnd == NULL)
        return 1;
    UpdateWindow(hwnd);
    printf("ready %dx%d\n", width, height);
    fflush(stdout);
    return RunMessageLoop();
}
