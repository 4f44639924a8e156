// ShowWindow: WM_SHOWWINDOW, the invalid area of a window that appears or goes away, activation
// of top-level windows, and the maximized form (all windows are borderless: the screen) and
// the way back from it.
#include "core/runtime.h"
#include "user/input.h"
#include "user/window.h"
#include "window_table.h"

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

// A maximized top-level window covers the whole screen: all windows are borderless.
void Maximize(const std::shared_ptr<Window> &window) {
    const int w = driver::Current().ScreenWidth(), h = driver::Current().ScreenHeight();
    const RECT screen{0, 0, w, h};
    if (window->Zoomed()) {
        MoveTo(window, screen, SIZE_MAXIMIZED);
        return;
    }
    window->normal_rect = window->rect;
    window->style |= WS_MAXIMIZE;
    PublishGeometry(*window);
    if (window->Width() != w || window->Height() != h || window->rect.left || window->rect.top) {
        MoveTo(window, screen, SIZE_MAXIMIZED);
    } else {
        // The size stays, the state changes: the procedure hears of it all the same.
        CallProc(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(w, h));
    }
}

bool Restores(int command) {
    return command == SW_SHOWNORMAL || command == SW_RESTORE;
}

void Restore(const std::shared_ptr<Window> &window) {
    window->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    PublishGeometry(*window);
    const RECT normal = window->normal_rect;
    if (normal.left == window->rect.left && normal.top == window->rect.top &&
        normal.right - normal.left == window->Width() &&
        normal.bottom - normal.top == window->Height())
        CallProc(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->Width(), window->Height()));
    else
        MoveTo(window, normal, SIZE_RESTORED);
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
        // What it covered shows again: the parent's background and the siblings beneath.
        if (auto parent = LocalParent(*keep))
            InvalidateArea(*parent, keep->rect, true);
        ForgetFocus(*keep);
        return true;
    }
    const bool top_level = !keep->IsChild();
    if (top_level && command == SW_SHOWMAXIMIZED)
        Maximize(keep);
    else if (top_level && Restores(command) && (keep->Zoomed() || keep->Iconic()))
        Restore(keep);
    if (!keep->Usable())
        return was_visible;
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
