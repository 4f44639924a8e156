// Activation, keyboard focus and the foreground window. The foreground window is kept in the
// shared window table, so that it can be a window of another process.
#include "drivers/driver.h"
#include "core/handle.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "user/input.h"
#include "queue.h"
#include "user/window.h"
#include "window_table.h"

namespace hostwin::user {

namespace {

// Climbs to the outermost window this process can reach. The result may still be a child window,
// when its parent belongs to another process or cannot be found.
std::shared_ptr<Window> TopLevelOf(std::shared_ptr<Window> window) {
    while (window && window->IsChild() && !window->foreign_parent) {
        auto parent = LocalParent(*window);
        if (!parent)
            break;
        window = parent;
    }
    return window;
}

} // namespace

void Activate(const std::shared_ptr<Window> &window) {
    auto &queue = *window->queue;
    const HWND hwnd = window->Hwnd();
    // Raising the window and taking the foreground happen even if it is already active in its
    // queue; only the messages below are skipped then.
    RaiseTopLevel(*window);
    if (window->native)
        driver::Current().Activate(window->native);
    table::SetForeground(window->handle);
    const HWND previous = queue.active;
    if (previous == hwnd)
        return;
    // Stored before any message goes out, so a window procedure that asks sees the new active
    // window, and a nested Activate of the same window sends nothing more.
    queue.active = hwnd;
    if (auto old = Lookup(previous))
        CallProc(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    // The old window's procedure has just run and may have destroyed this one.
    if (window->Usable())
        CallProc(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
}

void SyncForeground() {
    // Another process may have brought one of this process's windows to the front.
    auto &queue = CurrentQueue();
    auto foreground = LookupValue(table::Foreground());
    // Only a live window of the calling thread's queue is taken up, and only if it is not active
    // yet, so repeated calls do not repeat WM_ACTIVATE.
    if (foreground && foreground->queue == &queue && foreground->state == WindowState::Alive &&
        queue.active != foreground->Hwnd())
        Activate(foreground);
}

void ForgetFocus(const Window &dying) {
    auto &queue = *dying.queue;
    // The focus is dropped without WM_KILLFOCUS, also when its handle no longer leads to a window.
    if (auto focus = Lookup(queue.focus); !focus || IsDescendant(dying, *focus))
        queue.focus = nullptr;
    if (queue.active == dying.Hwnd()) {
        // Cleared before the search so that Activate finds no previous window and sends the dying
        // one no WM_ACTIVATE.
        queue.active = nullptr;
        // Windows hands activation to the next window in z-order.
        for (auto handle : TopLevelOrder()) {
            auto next = LookupValue(handle);
            if (next && next.get() != &dying && next->state == WindowState::Alive &&
                next->Visible() && !next->IsChild()) {
                Activate(next);
                break;
            }
        }
    }
}

// Prefers the focus window, then the foreground window, then the active one, and can return null.
// Syncing first means that this lookup may itself run window procedures.
std::shared_ptr<Window> KeyboardTarget() {
    SyncForeground();
    auto &queue = CurrentQueue();
    if (auto focus = Lookup(queue.focus))
        return focus;
    if (auto foreground = LookupValue(table::Foreground()))
        return foreground;
    return Lookup(queue.active);
}

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

HWND WINAPI GetFocus(void) {
    core::Init();
    SyncForeground();
    auto &queue = CurrentQueue();
    // A handle whose window is gone is reported as no focus, though the queue keeps it.
    return Lookup(queue.focus) ? queue.focus : nullptr;
}

HWND WINAPI SetFocus(HWND hwnd) {
    core::Init();
    auto &queue = CurrentQueue();
    const HWND previous = Lookup(queue.focus) ? queue.focus : nullptr;
    if (!hwnd) {
        queue.focus = nullptr;
        if (auto old = Lookup(previous))
            CallProc(old, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    auto window = Lookup(hwnd);
    // A thread can give the focus only to windows of its own queue.
    if (!window || window->queue != &queue) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Activation runs window procedures, and a WM_ACTIVATE handler may set the focus itself. That
    // is why the focus is read again below. If A had it and the handler moves it to C, a call for
    // B sends WM_KILLFOCUS to C, names C in B's WM_SETFOCUS and still returns A.
    if (auto top = TopLevelOf(window); top && queue.active != top->Hwnd())
        Activate(top);
    if (queue.focus == hwnd)
        return previous;
    const HWND losing = Lookup(queue.focus) ? queue.focus : nullptr;
    queue.focus = hwnd;
    if (auto old = Lookup(losing))
        CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed the window or moved the focus on; WM_SETFOCUS
    // would then announce a focus it does not have.
    if (window->Usable() && queue.focus == hwnd)
        CallProc(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
    return previous;
}

HWND WINAPI GetActiveWindow(void) {
    core::Init();
    SyncForeground();
    auto &queue = CurrentQueue();
    return Lookup(queue.active) ? queue.active : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    core::Init();
    BOOL result = FALSE;
    if (auto window = Lookup(hwnd)) {
        // A child's handle is accepted too: the window activated is the one TopLevelOf reaches
        // from it.
        if (auto top = TopLevelOf(window)) {
            Activate(top);
            result = TRUE;
        }
    } else if (hwnd && table::Get(core::HandleValue(hwnd))) {
        // For another process's window only the shared table changes; no activation message is
        // sent from here.
        table::SetForeground(core::HandleValue(hwnd));
        result = TRUE;
    } else {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
    }
    // Journaled after the attempt, so refused calls are recorded with their result too.
    core::Journal("SetForegroundWindow", {core::Arg(hwnd)}, core::Arg(result));
    return result;
}

HWND WINAPI GetForegroundWindow(void) {
    core::Init();
    // Unlike GetActiveWindow this does not sync first, and the handle may belong to another
    // process.
    return core::MakeHandle<HWND>(table::Foreground());
}
