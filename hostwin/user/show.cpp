// ShowWindow: WM_SHOWWINDOW, the invalid area of a window that appears, activation of
// top-level windows, and the maximized form (all windows are borderless: the screen).
#include "core/runtime.h"
#include "user/input.h"
#include "user/window.h"
#include "user/window_table.h"

namespace hostwin::user {

namespace {

bool Activates(int command) {
    switch (command) {
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
    case SW_HIDE:
        return false;
    default:
        return true;
    }
}

void Maximize(const std::shared_ptr<Window> &window) {
    const int w = backend::ScreenWidth(), h = backend::ScreenHeight();
    window->style |= WS_MAXIMIZE;
    if (window->rect.left == 0 && window->rect.top == 0 && window->Width() == w &&
        window->Height() == h)
        return;
    window->rect = {0, 0, w, h};
    if (window->framebuffer)
        window->framebuffer->Resize(w, h);
    PublishGeometry(*window);
    CallProc(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(w, h));
    if (window->Usable())
        CallProc(window, WM_MOVE, 0, 0);
}

} // namespace

bool Show(const std::shared_ptr<Window> &window, int command) {
    const std::shared_ptr<Window> keep = window;
    const bool was_visible = keep->Visible();
    if (command == SW_HIDE) {
        if (!was_visible)
            return false;
        CallProc(keep, WM_SHOWWINDOW, FALSE, 0);
        if (!keep->Usable())
            return true;
        keep->style &= ~WS_VISIBLE;
        PublishGeometry(*keep);
        if (auto parent = LocalParent(*keep))
            InvalidateWhole(*parent, true, false);
        ForgetFocus(*keep);
        return true;
    }
    const bool top_level = !keep->IsChild();
    if (top_level && (command == SW_SHOWMAXIMIZED)) {
        Maximize(keep);
        if (!keep->Usable())
            return was_visible;
    }
    if (!was_visible) {
        CallProc(keep, WM_SHOWWINDOW, TRUE, 0);
        if (!keep->Usable())
            return false;
        keep->style |= WS_VISIBLE;
        PublishGeometry(*keep);
        InvalidateWhole(*keep, true, true);
    }
    if (top_level && Activates(command) && !(keep->exstyle & WS_EX_NOACTIVATE))
        Activate(keep);
    return was_visible;
}

} // namespace hostwin::user

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    hostwin::core::Init();
    auto window = hostwin::user::Lookup(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (command < 0 || command > SW_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return hostwin::user::Show(window, command) ? TRUE : FALSE;
}
