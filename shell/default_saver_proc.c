/* The saver's default course: input becomes a close request, and closing asks the gate. */
#include "shell.h"

static void TestMovement(HWND window) {
    POINT now;
    DWORD dx, dy;

    /* Measured against the cursor itself, so moves the window never saw still add up. */
    GetCursorPos(&now);
    dx = (now.x < ReferenceCursorPos.x) ? (DWORD)ReferenceCursorPos.x - (DWORD)now.x
                                        : (DWORD)now.x - (DWORD)ReferenceCursorPos.x;
    dy = (now.y < ReferenceCursorPos.y) ? (DWORD)ReferenceCursorPos.y - (DWORD)now.y
                                        : (DWORD)now.y - (DWORD)ReferenceCursorPos.y;
    if (dx + dy > MOVEMENT_THRESHOLD) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        ReferenceCursorPos = now;
    }
}

static LRESULT CloseRequested(HWND window, WPARAM wParam, LPARAM lParam) {
    if (VerifyPassword(window))
        return DefWindowProcA(window, WM_CLOSE, wParam, lParam);
    GetCursorPos(&ReferenceCursorPos);
    return 0;
}

LRESULT CALLBACK DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (PreviewFlag || ClosingFlag)
        return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_CLOSE)
        return CloseRequested(window, wParam, lParam);
    if (message == WM_CHECKPASSWORD)
        return ProviderEntry != NULL ? ProviderEntry(window) : 1;
    if (CheckingFlag)
        return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam)
            SetCursor(NULL);
        break;
    case WM_SETCURSOR:
        SetCursor(NULL);
        return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    case WM_MOUSEMOVE:
        TestMovement(window);
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
