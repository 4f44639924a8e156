// The cursor: its position on the screen, its shape and its display count.
#include "drivers/driver.h"
#include "core/handle.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "user/input.h"
#include "native.h"
#include "queue.h"

#include <algorithm>
#include <optional>

namespace hostwin::user {

namespace {

std::optional<POINT> position; // the screen centre until first moved
HCURSOR current_cursor = nullptr;
bool cursor_set = false;
int display_count = 0;

// The system cursors (IDC_ARROW ...) are shared handles that need no module.
constexpr std::uint32_t kSystemCursorBase = 0x00020000;
constexpr WORD kFirstSystemCursor = 32512;
constexpr WORD kLastSystemCursor = 32651;

POINT Clamp(int x, int y) {
    return {std::clamp(x, 0, driver::Current().ScreenWidth() - 1),
            std::clamp(y, 0, driver::Current().ScreenHeight() - 1)};
}

} // namespace

POINT CursorPosition() {
    if (!position) {
        // Where the pointer really is, when the driver knows; else the centre of the screen.
        if (auto pointer = driver::Current().PointerPosition())
            position = Clamp(pointer->x, pointer->y);
        else
            position =
                POINT{driver::Current().ScreenWidth() / 2, driver::Current().ScreenHeight() / 2};
    }
    return *position;
}

void SyncPointer() {
    // Before anything sets a cursor the class cursors apply: the pointer stays visible.
    driver::Current().ShowPointer(display_count >= 0 && (!cursor_set || current_cursor));
}

void MoveCursor(int x, int y, bool always_notify) {
    const POINT before = CursorPosition();
    position = Clamp(x, y);
    if (!always_notify && before.x == position->x && before.y == position->y)
        return;
    // The window holding the capture hears every move, wherever the pointer is.
    auto held = MouseCapture();
    const Hit hit = held ? Hit{held, HTCLIENT} : HitTest(*position);
    if (!hit.window)
        return;
    CallProc(hit.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit.window->Hwnd()),
             MAKELPARAM(static_cast<WORD>(hit.code), WM_MOUSEMOVE));
    PostMouseMessage(hit, WM_MOUSEMOVE, *position);
}

int CursorDisplayCount() {
    return display_count;
}

} // namespace hostwin::user

using namespace hostwin;

BOOL WINAPI GetCursorPos(LPPOINT point) {
    core::Init();
    if (!point) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    *point = user::CursorPosition();
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    core::Init();
    user::MoveCursor(x, y, false);
    driver::Current().WarpPointer(user::CursorPosition());
    return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    core::Init();
    const HCURSOR previous = user::current_cursor;
    user::current_cursor = cursor;
    user::cursor_set = true;
    user::SyncPointer();
    core::Journal("SetCursor", {core::Arg(cursor)}, core::Arg(previous));
    return previous;
}

HCURSOR WINAPI GetCursor(void) {
    core::Init();
    return user::current_cursor;
}

int WINAPI ShowCursor(BOOL show) {
    core::Init();
    user::display_count += show ? 1 : -1;
    user::SyncPointer();
    core::Journal("ShowCursor", {core::Arg(show)}, core::Arg(user::display_count));
    return user::display_count;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    core::Init();
    if (!instance && name && IS_INTRESOURCE(name)) {
        const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        if (id >= user::kFirstSystemCursor && id <= user::kLastSystemCursor)
            return core::MakeHandle<HCURSOR>(user::kSystemCursorBase + id);
    }
    // Cursor resources of modules are not read yet.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
