// CreateWindowExA: WM_NCCREATE and WM_CREATE reach the window procedure before it returns, and
// a window that refuses either is destroyed again.
#include "core/handle.h"
#include "core/journal.h"
#include "core/post_channel.h"
#include "core/runtime.h"
#include "imm32/imm32.h"
#include "user/compose.h"
#include "queue.h"
#include "controls/controls.h"
#include "native.h"
#include "user/window.h"
#include "window_table.h"

#include <algorithm>

#include <unistd.h>

namespace hostwin::user {

namespace {

// Creates a window in a fixed order: find the class, resolve the parent or owner, settle style and
// size, register the window, then send it its first messages. The arguments are checked before a
// handle is allocated, so the early returns have nothing to undo. Once registered, a refused
// window goes through Destroy. The procedure can destroy the window during any message, so its
// state is checked again before the next step and before the handle is returned.
constexpr int kMaxCoordinate = 32767;

// CW_USEDEFAULT is the lowest int, so it must be tested before the clamp, which would turn it into
// 0. Other negative sizes do become 0.
int Size(int value, int fallback) {
    if (value == CW_USEDEFAULT)
        return fallback;
    return std::clamp(value, 0, kMaxCoordinate);
}

// A default position is the origin. The bounds keep a coordinate within the signed 16-bit half
// that WM_MOVE has for it.
int Position(int value) {
    if (value == CW_USEDEFAULT)
        return 0;
    return std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
}

} // namespace

// The table holds screen coordinates while a child's rect is relative to its parent, so the origin
// is worked out afresh. Call it after a change of place, size or style, or the table keeps the old
// values.
void PublishGeometry(const Window &window) {
    const POINT origin = ScreenOrigin(window);
    table::UpdateGeometry(
        window.handle, window.style, window.exstyle,
        RECT{origin.x, origin.y, origin.x + window.Width(), origin.y + window.Height()});
    SyncNative(window);
}

HWND Create(DWORD exstyle, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
            int height, HWND parent_hwnd, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(class_name, instance);
    // System classes are registered only when the first search misses, so a class the program
    // already has under that name is found first.
    if (!cls) {
        // The system's control classes exist for every program, not only once a dialog ran.
        controls::RegisterSystemClasses();
        cls = FindClass(class_name, instance);
    }
    if (!cls) {
        SetError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto window = std::make_shared<Window>();
    if (style & WS_CHILD) {
        if (!parent_hwnd) {
            SetError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        // A parent in this process is preferred. One found only in the table belongs to another
        // process, so its handle and the screen position it has now are copied, and the window is
        // treated as a root for drawing.
        if (auto parent = Lookup(parent_hwnd)) {
            window->parent = parent->handle;
        } else if (auto entry = table::Get(core::HandleValue(parent_hwnd))) {
            window->parent = entry->handle;
            window->foreign_parent = true;
            window->foreign_origin = {entry->screen.left, entry->screen.top};
        } else {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else {
        // Without WS_CHILD the argument names an owner, not a parent: it decides when the window
        // dies, not where it lies. It may belong to another process.
        if (parent_hwnd) {
            auto owner = Lookup(parent_hwnd);
            if (!owner && !table::Get(core::HandleValue(parent_hwnd))) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            window->owner = core::HandleValue(parent_hwnd);
        }
        // Windows gives every top-level window WS_CLIPSIBLINGS, and overlapped ones a caption.
        style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP))
            style |= WS_CAPTION;
    }
    const bool top_level = !(style & WS_CHILD);
    const int screen_w = driver::Current().ScreenWidth(),
              screen_h = driver::Current().ScreenHeight();
    // A default size is three quarters of the screen for a top-level window, 768 on a screen 1024
    // wide, and 0 for a child.
    int w = Size(width, top_level ? screen_w * 3 / 4 : 0);
    int h = Size(height, top_level ? screen_h * 3 / 4 : 0);
    int left = Position(x), top = Position(y);
    // A window made maximized goes back to the place it was given when it is restored.
    const RECT normal{left, top, left + w, top + h};
    if (top_level && (style & WS_MAXIMIZE)) {
        left = top = 0;
        w = screen_w;
        h = screen_h;
    }

    window->handle = table::AllocateHandle();
    window->cls = cls;
    window->proc = cls->proc;
    window->style = style & ~WS_VISIBLE; // shown after creation, as Windows does
    window->exstyle = exstyle;
    window->rect = {left, top, left + w, top + h};
    window->normal_rect = normal;
    window->instance = instance;
    window->menu = menu;
    window->extra.assign(static_cast<std::size_t>(cls->window_extra), 0);
    window->input_context = imm32::DefaultContext();
    window->queue = &CurrentQueue();
    // These are the windows at which RenderRoot stops; other children have no framebuffer of their
    // own and belong to their root's.
    if (top_level || window->foreign_parent)
        window->framebuffer = std::make_unique<driver::Framebuffer>(w, h);

    // The window must be in the map before its procedure runs, since calls made from there find it
    // by handle.
    WindowMap()[window->handle] = window;
    // Free takes this back, so each registered window must pass through it once.
    ++cls->window_count;
    // A child of a foreign parent joins the top-level order, as there is no local parent whose
    // list could hold it.
    if (top_level || window->foreign_parent) {
        InsertTopLevel(*window);
    } else if (auto parent = LocalParent(*window)) {
        // Below the siblings made before it, as on Windows: the first child lies on top.
        parent->children.push_back(window->handle);
    }
    const POINT origin = ScreenOrigin(*window);
    // Published under the style without WS_VISIBLE, so other processes don't take the window for
    // shown while it is still being created.
    table::Publish({window->handle, static_cast<std::int32_t>(getpid()), window->parent,
                    window->style, window->exstyle,
                    RECT{origin.x, origin.y, origin.x + w, origin.y + h}, cls->name, ""});
    // From now other processes may post to it.
    core::post::Open();
    InstallScreenComposer();
    CreateNative(*window);

    // Lives on this stack frame, so the procedure may use the pointer only during the two creation
    // messages. Position and size are the settled numbers, never CW_USEDEFAULT, and the style
    // still has WS_VISIBLE if it was asked for, unlike window->style.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent_hwnd;
    cs.cx = w;
    cs.cy = h;
    cs.x = left;
    cs.y = top;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = class_name;
    cs.dwExStyle = exstyle;
    const LPARAM create_lparam = reinterpret_cast<LPARAM>(&cs);

    // Zero refuses the window. WM_DESTROY is left out, as WM_CREATE was never sent, but
    // WM_NCDESTROY still comes from Free.
    if (!CallProc(window, WM_NCCREATE, 0, create_lparam)) {
        Destroy(window, false);
        return nullptr;
    }
    // The procedure may have destroyed the window and still returned nonzero.
    if (!window->Usable())
        return nullptr;
    // Only -1 refuses here; 0 and other values go on. If the procedure has already destroyed the
    // window, Destroy returns at once.
    if (CallProc(window, WM_CREATE, 0, create_lparam) == -1) {
        Destroy(window, true);
        return nullptr;
    }
    if (window->state != WindowState::Creating)
        return nullptr; // destroyed by its own procedure during creation
    window->state = WindowState::Alive;

    // Sent only once the window is Alive, with the width in the low word and the height in the
    // high one.
    CallProc(window, WM_SIZE, window->Zoomed() && top_level ? SIZE_MAXIMIZED : SIZE_RESTORED,
             MAKELPARAM(w, h));
    if (window->Usable())
        CallProc(window, WM_MOVE, 0, MAKELPARAM(left, top));
    // Showing comes last, after the procedure has learned its size and place. The local style is
    // asked because WS_VISIBLE was taken out of the window's own.
    if (window->Usable() && (style & WS_VISIBLE))
        Show(window, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return window->Usable() ? window->Hwnd() : nullptr;
}

} // namespace hostwin::user

using namespace hostwin;

HWND WINAPI CreateWindowExA(DWORD exstyle, LPCSTR class_name, LPCSTR title, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    core::Init();
    // Opened before the window is made and closed after, because the window procedure runs in
    // between and may make journalled calls itself.
    const auto entry = core::JournalOpen(
        "CreateWindowExA", {core::Arg(exstyle), core::Arg(style), core::Arg(x), core::Arg(y),
                            core::Arg(width), core::Arg(height), core::Arg(parent)});
    const HWND result = user::Create(exstyle, class_name, title, style, x, y, width, height, parent,
                                     menu, instance, param);
    core::JournalClose(entry, "CreateWindowExA", core::Arg(result));
    return result;
}
