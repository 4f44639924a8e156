/* The display's part of each message: for now a black screen and nothing else. */
#include "saver_proc.h"
#include "shell.h"

static void EraseBlack(HWND window, HDC dc)
{
    RECT client;

    GetClientRect(window, &client);
    FillRect(dc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        EraseBlack(window, (HDC)wParam);
        return 0;
    }
    return DefaultSaverProc(window, message, wParam, lParam);
}
