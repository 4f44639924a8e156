// System metrics, colours and parameters.
#include "drivers/driver.h"
#include "core/journal.h"
#include "core/runtime.h"

#include <windows.h>

#include <algorithm>

namespace {

// Answers questions about the system mostly from constants: metrics and colours have fixed values,
// and only the screen's width and height come from the driver. The one piece of state is this
// flag, which SPI_SCREENSAVERRUNNING sets and SPI_GETSCREENSAVERRUNNING reads back. The rectangle
// functions below work on their arguments alone, so they need no core::Init, and they report a
// null pointer through their result without setting an error.
UINT screen_saver_running = 0;

// The colours of a freshly installed system.
constexpr COLORREF kSystemColors[] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),
    RGB(255, 255, 225),
};

} // namespace

int WINAPI GetSystemMetrics(int index) {
    using namespace hostwin;
    core::Init();
    switch (index) {
    // The full-screen and virtual-screen sizes equal the screen itself: nothing is taken off for a
    // caption, and there is one monitor, as SM_CMONITORS says.
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
        return driver::Current().ScreenWidth();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYVIRTUALSCREEN:
        return driver::Current().ScreenHeight();
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16; // the width of a vertical scroll bar, the height of a horizontal one
    case SM_MOUSEPRESENT:
    case SM_CMONITORS:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    // An index not listed gives 0 and sets no error, so a caller can't tell it from a metric that
    // is zero.
    default:
        return 0;
    }
}

DWORD WINAPI GetSysColor(int index) {
    // The table has 25 colours, so 0 to 24 are valid. Index 25 gives 0, which is also the value of
    // black.
    if (index < 0 || index >= static_cast<int>(std::size(kSystemColors)))
        return 0;
    return kSystemColors[index];
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT flags) {
    using namespace hostwin;
    core::Init();
    BOOL result = FALSE;
    switch (action) {
    case SPI_SCREENSAVERRUNNING:
        // The old state is written out before the new one is stored, so the caller gets the
        // previous value. Null data is allowed here, unlike in the two queries below.
        if (data)
            *static_cast<UINT *>(data) = screen_saver_running;
        screen_saver_running = param ? 1 : 0;
        result = TRUE;
        break;
    case SPI_GETWHEELSCROLLLINES:
        // The platform's default: three lines a notch.
        if (data) {
            *static_cast<UINT *>(data) = 3;
            result = TRUE;
        } else {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        break;
    case SPI_GETSCREENSAVERRUNNING:
        if (data) {
            *static_cast<BOOL *>(data) = static_cast<BOOL>(screen_saver_running);
            result = TRUE;
        } else {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        break;
    default:
        SetLastError(ERROR_INVALID_SPI_VALUE);
        break;
    }
    // Written after the switch, so refused actions are recorded too, with FALSE as their result.
    core::Journal("SystemParametersInfoA",
                  {core::Arg(action), core::Arg(param), core::Arg(data), core::Arg(flags)},
                  core::Arg(result));
    return result;
}

BOOL WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r)
        return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT r) {
    if (!r)
        return FALSE;
    *r = {0, 0, 0, 0};
    return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT *r) {
    // Null, zero-sized and reversed rectangles all count as empty: {10, 0, 10, 5} has no width.
    return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL WINAPI PtInRect(const RECT *r, POINT p) {
    // The right and bottom edges lie outside: {0, 0, 10, 10} holds (9, 9) but not (10, 10).
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL WINAPI IntersectRect(LPRECT out, const RECT *a, const RECT *b) {
    if (!out || !a || !b)
        return FALSE;
    // Built in a local, so out may be the same rectangle as a or b. {0, 0, 10, 10} and {5, 5, 20,
    // 20} give {5, 5, 10, 10}.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that only touch don't intersect: {0, 0, 10, 10} and {10, 0, 20, 10} meet with
    // left and right both 10, and out is zeroed.
    if (IsRectEmpty(&r)) {
        *out = {0, 0, 0, 0};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
