// STATIC: a label. It never takes the focus; its mnemonic is handled by the dialog manager.
#include "user/controls/controls.h"
#include "user/controls/draw.h"

#include "user/window.h"

namespace hostwin::user::controls {

namespace {

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    auto window = Lookup(hwnd);
    if (window) {
        const RECT r{0, 0, window->Width(), window->Height()};
        const DWORD type = window->style & SS_TYPEMASK;
        switch (type) {
        case SS_BLACKRECT:
            Fill(dc, r, kInk);
            break;
        case SS_GRAYRECT:
            Fill(dc, r, kGrayInk);
            break;
        case SS_WHITERECT:
            Fill(dc, r, kWindow);
            break;
        case SS_BLACKFRAME:
            Frame(dc, r, kInk);
            break;
        case SS_GRAYFRAME:
            Frame(dc, r, kGrayInk);
            break;
        case SS_WHITEFRAME:
            Frame(dc, r, kWindow);
            break;
        case SS_ICON:
            break;
        default: {
            const bool prefix = !(window->style & SS_NOPREFIX);
            const int width = TextWidth(window->title, prefix);
            int x = 0;
            if (type == SS_CENTER)
                x = (r.right - width) / 2;
            else if (type == SS_RIGHT)
                x = r.right - width;
            Fill(dc, r, kFace);
            TextBlocks(dc, x < 0 ? 0 : x, 0, r.right, window->title,
                       (window->style & WS_DISABLED) ? kGrayInk : kInk, prefix);
        }
        }
    }
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST: {
        auto window = Lookup(hwnd);
        return window && (window->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        const LRESULT result =
            message == WM_SETTEXT ? DefWindowProcA(hwnd, message, wparam, lparam) : 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return message == WM_SETTEXT ? result : 0;
    }
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace hostwin::user::controls
