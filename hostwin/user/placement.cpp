// Window placement: the normal place a maximized window goes back to, and the maximized and
// minimized states. Windows of other processes answer from the shared window table.
#include "core/handle.h"
#include "core/runtime.h"
#include "user/window.h"
#include "window_table.h"

#include <algorithm>
#include <optional>

namespace hostwin::user {

namespace {

// With every edge within this bound, a width or height is at most 65534, so subtracting edges
// cannot overflow.
constexpr LONG kMaxCoordinate = 32767;

LONG Coordinate(LONG value) {
    return std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
}

// Clamps the edges first, then collapses an inverted rectangle to zero size at its left or top
// edge: left 100 with right 40 gives right 100.
RECT NormalizedPlace(const RECT &r) {
    RECT out{Coordinate(r.left), Coordinate(r.top), Coordinate(r.right), Coordinate(r.bottom)};
    out.right = std::max(out.right, out.left);
    out.bottom = std::max(out.bottom, out.top);
    return out;
}

// Tries this process's windows first and the shared table second. An empty result means neither
// knows the handle, which callers report as an invalid window.
std::optional<DWORD> StyleOf(HWND hwnd) {
    if (auto window = Lookup(hwnd))
        return window->style;
    if (hwnd)
        if (auto entry = table::Get(core::HandleValue(hwnd)))
            return entry->style;
    return std::nullopt;
}

} // namespace

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT *placement) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!placement) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof *placement;
    // Minimized is tested first, so a window with both style bits set reports SW_SHOWMINIMIZED.
    placement->showCmd = window->Iconic()   ? SW_SHOWMINIMIZED
                         : window->Zoomed() ? SW_SHOWMAXIMIZED
                                            : SW_SHOWNORMAL;
    placement->ptMinPosition = window->min_position;
    placement->ptMaxPosition = window->max_position;
    placement->rcNormalPosition =
        window->Zoomed() || window->Iconic() ? window->normal_rect : window->rect;
    return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT *placement) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!placement) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    // All checks come before the first write, so a rejected call leaves the window unchanged.
    // showCmd is unsigned, so a negative command turns into a large value and fails here too.
    if (placement->length != sizeof *placement || placement->showCmd > SW_MAX) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT normal = NormalizedPlace(placement->rcNormalPosition);
    // Stored before Show runs, because restoring a maximized or minimized window moves it to this
    // rectangle.
    window->normal_rect = normal;
    if (placement->flags & WPF_SETMINPOSITION)
        window->min_position = placement->ptMinPosition;
    window->max_position = placement->ptMaxPosition;
    // A maximized or minimized window keeps its place and only learns where to go back to.
    if (!window->Zoomed() && !window->Iconic())
        MoveTo(window, normal, SIZE_RESTORED);
    // MoveTo calls the window procedure, which may have destroyed the window by now, so its state
    // is checked again before showing it.
    if (window->Usable())
        Show(window, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
    core::Init();
    const auto style = StyleOf(hwnd);
    if (!style) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return (*style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd) {
    core::Init();
    const auto style = StyleOf(hwnd);
    if (!style) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return (*style & WS_MINIMIZE) ? TRUE : FALSE;
}
