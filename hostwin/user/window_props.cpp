// Questions about windows and their stored values. Windows of other processes answer from
// the shared window table.
#include "core/handle.h"
#include "core/runtime.h"
#include "core/text.h"
#include "user/window.h"
#include "window_table.h"

#include <cstring>

namespace hostwin::user {

namespace {

// Answers queries about windows and changes their stored values. Functions that take a handle call
// core::Init, then try Lookup for a window of this process; when that finds nothing, a query the
// shared record can answer goes to table::Get, which returns a copy of another live process's
// record. ReadLong and WriteLong hold the index rules behind the four window-long functions and
// refuse with nullopt, which the callers turn into ERROR_INVALID_INDEX and 0. Changes reach only
// this process's windows.
std::optional<LONG_PTR> ReadLong(Window &window, int index, std::size_t size) {
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window.proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window.instance);
    case GWLP_HWNDPARENT:
        return static_cast<LONG_PTR>(window.IsChild() ? window.parent : window.owner);
    case GWLP_ID:
        return reinterpret_cast<LONG_PTR>(window.menu);
    case GWL_STYLE:
        // Going through LONG extends the sign: style 0x80000000 becomes 0xFFFFFFFF80000000 in a
        // 64-bit LONG_PTR, and narrowing it in GetWindowLongA gives the same 32 bits back.
        return static_cast<LONG_PTR>(static_cast<LONG>(window.style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(window.exstyle));
    case GWLP_USERDATA:
        return window.user_data;
    default:
        // Other indexes are byte offsets into the extra bytes, and the whole value must fit. With
        // 8 extra bytes, offset 4 passes for a 4-byte LONG (4 + 4 = 8) and fails for an 8-byte
        // LONG_PTR (4 + 8 = 12). The test for negatives is needed: -1 cast to size_t plus 4 wraps
        // round to 3 and would pass.
        if (index < 0 || static_cast<std::size_t>(index) + size > window.extra.size())
            return std::nullopt;
        if (size == sizeof(LONG)) {
            LONG v;
            // The offset need not be aligned for the type, so the bytes are copied rather than
            // read through a cast pointer.
            std::memcpy(&v, window.extra.data() + index, sizeof v);
            return v;
        }
        LONG_PTR v;
        std::memcpy(&v, window.extra.data() + index, sizeof v);
        return v;
    }
}

std::optional<LONG_PTR> WriteLong(Window &window, int index, LONG_PTR value, std::size_t size) {
    // Reading first yields the old value and also rejects a bad index before anything changes. The
    // default branch below relies on it, as it copies into the extra bytes without a bounds check
    // of its own.
    const auto old = ReadLong(window, index, size);
    if (!old)
        return std::nullopt;
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused and the old one stays; the caller reports it with the same
        // error as a bad index.
        if (!value)
            return std::nullopt;
        window.proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        window.instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        // Only a window that is not a child takes a new owner here. For a child the value is
        // dropped, and the old parent is still returned.
        if (!window.IsChild())
            window.owner = core::HandleValue(reinterpret_cast<HWND>(value));
        break;
    case GWLP_ID:
        window.menu = reinterpret_cast<HMENU>(value);
        break;
    case GWL_STYLE:
        // Other processes read styles from the shared record, not from this object, so a change
        // here has to be published too.
        window.style = static_cast<DWORD>(value);
        PublishGeometry(window);
        break;
    case GWL_EXSTYLE:
        window.exstyle = static_cast<DWORD>(value);
        PublishGeometry(window);
        break;
    case GWLP_USERDATA:
        window.user_data = value;
        break;
    default:
        if (size == sizeof(LONG)) {
            const LONG v = static_cast<LONG>(value);
            std::memcpy(window.extra.data() + index, &v, sizeof v);
        } else {
            std::memcpy(window.extra.data() + index, &value, sizeof value);
        }
    }
    return old;
}

bool Exists(HWND hwnd) {
    // The table answers only for records whose process still runs with the same pid and start
    // time, so a handle left behind by an ended process does not exist.
    return Lookup(hwnd) || (hwnd && table::Get(core::HandleValue(hwnd)));
}

} // namespace

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

BOOL WINAPI IsWindow(HWND hwnd) {
    core::Init();
    return user::Exists(hwnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    core::Init();
    if (auto window = Lookup(hwnd))
        return ShownOnScreen(*window) ? TRUE : FALSE;
    if (auto entry = table::Get(core::HandleValue(hwnd)))
        return (entry->style & WS_VISIBLE) ? TRUE : FALSE;
    return FALSE;
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    core::Init();
    auto p = Lookup(parent);
    auto w = Lookup(hwnd);
    // Both windows must belong to this process, and a window is not its own child.
    if (!p || !w || p == w)
        return FALSE;
    return IsDescendant(*p, *w) ? TRUE : FALSE;
}

HWND WINAPI GetParent(HWND hwnd) {
    core::Init();
    if (auto window = Lookup(hwnd)) {
        if (window->IsChild())
            return core::MakeHandle<HWND>(window->parent);
        // A popup's owner counts as its parent here, as on Windows.
        if (window->style & WS_POPUP)
            return core::MakeHandle<HWND>(window->owner);
        // A top-level window that is not a popup has no parent to report; this is an answer, not a
        // failure, so no error is set.
        return nullptr;
    }
    if (auto entry = table::Get(core::HandleValue(hwnd)))
        return (entry->style & WS_CHILD) ? core::MakeHandle<HWND>(entry->parent) : nullptr;
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    core::Init();
    if (!rect) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    if (auto window = Lookup(hwnd)) {
        *rect = {0, 0, window->Width(), window->Height()};
        return TRUE;
    }
    // The record keeps screen coordinates, so the size is their difference: left 100 and right 420
    // give a width of 320.
    if (auto entry = table::Get(core::HandleValue(hwnd))) {
        *rect = {0, 0, entry->screen.right - entry->screen.left,
                 entry->screen.bottom - entry->screen.top};
        return TRUE;
    }
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    core::Init();
    if (!rect) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    if (auto window = Lookup(hwnd)) {
        const POINT o = ScreenOrigin(*window);
        *rect = {o.x, o.y, o.x + window->Width(), o.y + window->Height()};
        return TRUE;
    }
    if (auto entry = table::Get(core::HandleValue(hwnd))) {
        *rect = entry->screen;
        return TRUE;
    }
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int capacity) {
    core::Init();
    if (!buffer || capacity <= 0)
        return 0;
    // Leaves an empty string in the buffer if the handle turns out to be unknown.
    buffer[0] = '\0';
    // An own window is asked by message, so its procedure can supply the text; a foreign one gets
    // no message and answers with its published title.
    if (auto window = Lookup(hwnd))
        return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                             reinterpret_cast<LPARAM>(buffer)));
    if (auto entry = table::Get(core::HandleValue(hwnd)))
        return core::CopyOut(entry->title, buffer, capacity);
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
    core::Init();
    if (Lookup(hwnd))
        return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    // Published titles are cut to 255 bytes, so a foreign window with a longer title reports 255.
    if (auto entry = table::Get(core::HandleValue(hwnd)))
        return static_cast<int>(entry->title.size());
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    core::Init();
    if (!Lookup(hwnd)) {
        // Tells a live window of another process, which may not be changed from here, from a
        // handle that names no window.
        SetError(hwnd && table::Get(core::HandleValue(hwnd)) ? ERROR_ACCESS_DENIED
                                                             : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// Another process's window shows its styles through the shared table, and nothing else.
static LONG ForeignLong(HWND hwnd, int index) {
    // A live window asked for an index other than the two styles leaves this block as well, and
    // ends with the same error as an unknown handle.
    if (auto entry = table::Get(core::HandleValue(hwnd))) {
        if (index == GWL_STYLE)
            return static_cast<LONG>(entry->style);
        if (index == GWL_EXSTYLE)
            return static_cast<LONG>(entry->exstyle);
    }
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window)
        return ForeignLong(hwnd, index);
    // Pointer-sized values do not fit: 64-bit Windows refuses them here too.
    if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
        SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    const auto value = ReadLong(*window, index, sizeof(LONG));
    if (!value) {
        SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Keeps the low 32 bits: user data of 0x100000002 reads as 2 here, and whole through
    // GetWindowLongPtrA.
    return static_cast<LONG>(*value);
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
        SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    // The value widens with its sign, so -1 stored as user data fills all bits of the LONG_PTR.
    const auto old = WriteLong(*window, index, value, sizeof(LONG));
    if (!old) {
        SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(*old);
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window)
        return ForeignLong(hwnd, index);
    const auto value = ReadLong(*window, index, sizeof(LONG_PTR));
    if (!value) {
        SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    return *value;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const auto old = WriteLong(*window, index, value, sizeof(LONG_PTR));
    if (!old) {
        SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Zero may be a genuine old value as well as a failure, and success does not clear the last
    // error.
    return *old;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
    core::Init();
    if (Lookup(hwnd)) {
        if (pid)
            *pid = GetCurrentProcessId();
        return GetCurrentThreadId();
    }
    // The record names no thread, so the pid is returned in its place.
    if (auto entry = table::Get(core::HandleValue(hwnd))) {
        if (pid)
            *pid = static_cast<DWORD>(entry->pid);
        return static_cast<DWORD>(entry->pid);
    }
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
    core::Init();
    RECT r;
    // The client area starts at the window's corner, so the window rectangle is enough: with the
    // corner at (100, 50), screen point (130, 90) becomes (30, 40). On failure the point is left
    // untouched.
    if (!point || !GetWindowRect(hwnd, &r))
        return FALSE;
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
    core::Init();
    RECT r;
    if (!point || !GetWindowRect(hwnd, &r))
        return FALSE;
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

HWND WINAPI FindWindowA(LPCSTR class_name, LPCSTR title) {
    core::Init();
    const ClassFilter filter = SearchedClass(class_name);
    if (filter.unknown_atom)
        return nullptr;
    const char *cls = filter.Name();
    // This process's windows first, topmost first; then other processes'.
    for (auto handle : TopLevelOrder()) {
        auto window = LookupValue(handle);
        // The order can hold handles whose window is gone or no longer alive; these are passed
        // over.
        if (!window || window->IsChild() || window->state != WindowState::Alive)
            continue;
        if (cls && !core::EqualsNoCase(window->cls->name, cls))
            continue;
        if (title && !core::EqualsNoCase(window->title, title))
            continue;
        return window->Hwnd();
    }
    // FindOther skips this process's own records, children and windows on other desktops. It
    // compares the cut titles, so a search title over 255 bytes matches no foreign window.
    if (auto entry = table::FindOther(cls, title))
        return core::MakeHandle<HWND>(entry->handle);
    SetError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}
