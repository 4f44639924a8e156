// The platform's default course for each message.
#include "core/journal.h"
#include "core/runtime.h"
#include "core/text.h"
#include "gdi/dc.h"
#include "native.h"
#include "secret_text.h"
#include "user/window.h"
#include "window_table.h"

#include <cstring>

namespace hostwin::user {

namespace {

void SetTitle(Window &window, LPCSTR text) {
    const bool secret = HoldsSecret(window);
    if (secret)
        Wipe(window.title); // the old text goes before its buffer is reused or freed
    // A pointer value below 0x10000 is a resource number and not an address, so it must not be
    // read as text; it gives an empty title, as null does.
    window.title = text && !IS_INTRESOURCE(text) ? text : "";
    // The window table gets an empty title for a window that holds a secret; the text itself stays
    // in the Window.
    table::UpdateTitle(window.handle, secret ? std::string() : window.title);
    RenameNative(window);
}

LRESULT EraseBackground(const std::shared_ptr<Window> &window, HDC given) {
    const HBRUSH brush = window->cls->background;
    // A class without a brush leaves erasing to the program, and 0 reports that nothing was
    // erased.
    if (!brush)
        return 0;
    // Falls back to the window's own device context if the given one is not known. Only a context
    // obtained here is released below.
    HDC hdc = gdi::GetDeviceContext(given) ? given : GetDC(window->Hwnd());
    const RECT client{0, 0, window->Width(), window->Height()};
    FillRect(hdc, &client, brush);
    if (hdc != given)
        ReleaseDC(window->Hwnd(), hdc);
    return 1;
}

LRESULT SetCursorDefault(const std::shared_ptr<Window> &window, WPARAM wparam, LPARAM lparam) {
    // A child first lets its parent decide, as Windows does.
    if (auto parent = LocalParent(*window))
        if (CallProc(parent, WM_SETCURSOR, wparam, lparam))
            return TRUE;
    // The hit code is read as signed because some codes, such as HTTRANSPARENT (-1), are negative.
    if (static_cast<short>(LOWORD(lparam)) == HTCLIENT && window->cls->cursor) {
        SetCursor(window->cls->cursor);
        return TRUE;
    }
    return FALSE;
}

LRESULT Default(const std::shared_ptr<Window> &window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lparam);
        SetTitle(*window, cs ? cs->lpszName : nullptr);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window->Hwnd());
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are the system's own and must be masked off: 0xF063 is
        // still SC_CLOSE, 0xF060. The close then passes through the window's procedure, which may
        // refuse it.
        if ((wparam & 0xFFF0) == SC_CLOSE)
            CallProc(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return EraseBackground(window, reinterpret_cast<HDC>(wparam));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Beginning and ending the paint marks the area as drawn; without that WM_PAINT would come
        // again and again.
        if (BeginPaint(window->Hwnd(), &ps))
            EndPaint(window->Hwnd(), &ps);
        return 0;
    }
    case WM_SETTEXT:
        SetTitle(*window, reinterpret_cast<LPCSTR>(lparam));
        return TRUE;
    case WM_GETTEXT:
        if (wparam == 0 || !lparam)
            return 0;
        // The size arrives as an unsigned WPARAM and is capped at the largest int, so the cast
        // cannot turn a huge size negative.
        return core::CopyOut(window->title, reinterpret_cast<LPSTR>(lparam),
                             static_cast<int>(wparam > 0x7FFFFFFF ? 0x7FFFFFFF : wparam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->title.size());
    case WM_SETCURSOR:
        return SetCursorDefault(window, wparam, lparam);
    case WM_MOUSEWHEEL:
        // A window that does not scroll passes the wheel on to its parent.
        if (window->IsChild())
            if (auto parent = LocalParent(*window))
                return CallProc(parent, message, wparam, lparam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE)
            SetFocus(window->Hwnd());
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_MOUSEACTIVATE:
        return 1; // MA_ACTIVATE
    case WM_QUERYENDSESSION:
        return TRUE;
    default:
        return 0;
    }
}

} // namespace

} // namespace hostwin::user

using namespace hostwin;

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    core::Init();
    const auto entry = core::JournalOpen("DefWindowProcA", {core::Arg(hwnd), core::Arg(message),
                                                            core::Arg(wparam), core::Arg(lparam)});
    LRESULT result = 0;
    // A default action may call window procedures again, so the journal entry is opened before and
    // closed after it.
    if (auto window = user::Lookup(hwnd))
        result = user::Default(window, message, wparam, lparam);
    else
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    core::JournalClose(entry, "DefWindowProcA", core::Arg(result));
    return result;
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam,
                               LPARAM lparam) {
    core::Init();
    if (!proc)
        return 0;
    return proc(hwnd, message, wparam, lparam);
}
