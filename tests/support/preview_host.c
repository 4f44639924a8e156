/* A window of its own process for a preview to live in, as a control panel gives one: it prints
   its handle, and when its profile says so it finds the preview among its children and posts
   it WM_CLOSE. */
#include "test_window.h"

#include <stdio.h>

#define HOST_CLASS "X11PreviewHost"
#define HOST_TITLE "Preview Host"
#define SAVER_CLASS "WindowsScreenSaverClass"
#define POLL_TIMER 1
#define POLL_MS 50

static BOOL Posted;

static void ClosePreviewWhenAsked(HWND hwnd) {
    HWND preview;

    if (Posted || GetPrivateProfileIntA("Host", "ClosePreview", 0, "host.ini") != 1)
        return;
    preview = FindWindowExA(hwnd, NULL, SAVER_CLASS, NULL);
    if (preview == NULL)
        return;
    Posted = PostMessageA(preview, WM_CLOSE, 0, 0);
    printf("posted=%d to %lu\n", Posted ? 1 : 0, (unsigned long)(ULONG_PTR)preview);
    fflush(stdout);
}

static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        ClosePreviewWhenAsked(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show) {
    HWND hwnd;

    (void)previous;
    (void)tail;
    (void)show;
    if (!RegisterTestClass(instance, HOST_CLASS, HostProc, WHITE_BRUSH))
        return 1;
    hwnd = CreateWindowExA(0, HOST_CLASS, HOST_TITLE, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 50,
                           40, 160, 120, NULL, NULL, instance, NULL);
    if (hwnd == NULL)
        return 1;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetTimer(hwnd, POLL_TIMER, POLL_MS, NULL);
    printf("%lu\n", (unsigned long)(ULONG_PTR)hwnd);
    fflush(stdout);
    return RunMessageLoop();
}
