// STATIC: a label. It never takes the focus; its mnemonic is handled by the dialog manager.
#include "controls/controls.h"
#include "controls/draw.h"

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
        // The low style bits hold one kind as a number, not as separate flags, so they are masked
        // out and compared whole.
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
            // Plain left, centred and right labels wrap at words and expand tabs. SS_SIMPLE and
            // SS_LEFTNOWORDWRAP replace these flags instead of adding to them, because they must
            // not wrap.
            UINT format = DT_WORDBREAK | DT_EXPANDTABS;
            if (type == SS_CENTER)
                format |= DT_CENTER;
            else if (type == SS_RIGHT)
                format |= DT_RIGHT;
            else if (type == SS_SIMPLE)
                format = DT_SINGLELINE;
            else if (type == SS_LEFTNOWORDWRAP)
                format = DT_EXPANDTABS;
            // Without this flag an ampersand marks the next letter as the mnemonic; with it the
            // ampersand is drawn as it stands.
            if (window->style & SS_NOPREFIX)
                format |= DT_NOPREFIX;
            // The background must be filled first: WM_ERASEBKGND erases nothing, so a shorter new
            // text would otherwise leave parts of the old one showing.
            Fill(dc, r, Sys(COLOR_BTNFACE));
            Text(dc, hwnd, r, window->title, format, Sys(COLOR_WINDOWTEXT),
                 (window->style & WS_DISABLED) != 0);
        }
        }
    }
    // Ends the paint even if the window was not found, since each successful BeginPaint needs its
    // EndPaint.
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (LRESULT result = 0; FontMessage(hwnd, message, wparam, lparam, result))
        return result;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST: {
        auto window = Lookup(hwnd);
        // A label is transparent to the mouse, so clicks go to the window beneath it. With
        // SS_NOTIFY it takes them itself.
        return window && (window->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The default procedure stores the new title before the repaint is asked for, as Paint
        // draws from that title. WM_ENABLE has nothing to store but needs the repaint for the
        // disabled look.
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
