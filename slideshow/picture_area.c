#include "slideshow.h"

/* An area has no input of its own: clicks and moves over it belong to the window beneath, so
 * that any input anywhere on the screen reaches the slideshow's handlers. */

static void PaintPicture(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBITMAP picture = (HBITMAP)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    BITMAP size;
    if (picture != NULL && GetObjectA(picture, sizeof size, &size) != 0) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(source, picture);
        if (GetWindowLongA(hwnd, GWL_STYLE) & PAS_SCALED) {
            RECT area;
            GetClientRect(hwnd, &area);
            /* Plain pixel replication: the same result on every display. */
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, 0, 0, area.right, area.bottom, source, 0, 0, size.bmWidth, size.bmHeight,
                       SRCCOPY);
        } else {
            BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
        }
        SelectObject(source, previous);
        DeleteDC(source);
    }
    EndPaint(hwnd, &ps);
}

static LRESULT CALLBACK PictureAreaProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                          (LONG_PTR)((const CREATESTRUCTA *)lParam)->lpCreateParams);
        break;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        /* The picture covers the whole area. */
        return 1;
    case WM_PAINT:
        PaintPicture(hwnd);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

BOOL RegisterPictureAreaClass(void) {
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = PictureAreaProc;
    wc.hInstance = ModuleInstance;
    wc.lpszClassName = PICTURE_AREA_CLASS;
    return RegisterClassA(&wc) != 0;
}

/* The picture lives as long as the program: the areas are never destroyed before it ends. */
HWND CreatePictureArea(HWND parent, UINT bitmapId, int left, int top, int width, int height,
                       DWORD flags) {
    HBITMAP picture = LoadBitmapA(ModuleInstance, MAKEINTRESOURCEA(bitmapId));
    return CreateWindowExA(0, PICTURE_AREA_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS | flags, left, top,
                           width, height, parent, NULL, ModuleInstance, picture);
}
