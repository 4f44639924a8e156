// DestroyWindow: owned windows go first; then WM_DESTROY reaches the window and its
// descendants, parents before children, and WM_NCDESTROY children before parents, after
// which the handles are invalid.
#include "core/handle.h"
#include "core/runtime.h"
#include "gdi/dc.h"
#include "native.h"
#include "user/input.h"
#include "queue.h"
#include "user/window.h"
#include "window_table.h"

#include <algorithm>

namespace hostwin::user {

namespace {

// Takes a window down in passes over its whole subtree, with Destroy as the way in. It destroys
// owned windows, hides the window, marks the subtree, sends WM_DESTROY and at last frees
// everything from the leaves up. Marking comes before those messages, so a procedure that calls
// DestroyWindow again while handling one gets success and starts no second pass.
void MarkDestroying(Window &window) {
    window.state = WindowState::Destroying;
    for (auto handle : window.children)
        if (auto child = LookupValue(handle))
            MarkDestroying(*child);
}

void SendDestroy(const std::shared_ptr<Window> &window) {
    CallProc(window, WM_DESTROY, 0, 0);
    // A copy, because procedures may change the list while it is walked. Each handle is looked up
    // again, so a child already gone is skipped.
    const auto children = window->children;
    for (auto handle : children)
        if (auto child = LookupValue(handle))
            SendDestroy(child);
}

void Free(const std::shared_ptr<Window> &window) {
    // Copied because each child freed erases itself from this very list.
    const auto children = window->children;
    for (auto handle : children)
        if (auto child = LookupValue(handle))
            Free(child);
    // Must come before the state turns Dead, since CallProc sends nothing to a window that isn't
    // usable.
    CallProc(window, WM_NCDESTROY, 0, 0);

    window->state = WindowState::Dead;
    // The parent is sought in the map itself, not through LookupValue, so its list is corrected
    // whatever state it is in.
    if (window->IsChild() && !window->foreign_parent) {
        if (auto it = WindowMap().find(window->parent); it != WindowMap().end())
            std::erase(it->second->children, window->handle);
    }
    RemoveTopLevel(window->handle);
    DestroyNative(*window);
    table::Remove(window->handle);
    PurgeWindow(*window->queue, window->handle);
    if (window->own_dc) {
        gdi::DeleteDeviceContext(window->own_dc);
        window->own_dc = nullptr;
    }
    --window->cls->window_count;
    // Last, as it drops the map's reference; the caller's shared pointer still holds the object.
    WindowMap().erase(window->handle);
}

} // namespace

bool Destroy(const std::shared_ptr<Window> &window, bool send_destroy) {
    const std::shared_ptr<Window> keep = window;
    // Null, or a window already on its way out, counts as success. This also ends the recursion if
    // windows own each other's descendants and meet again.
    if (!keep || keep->state == WindowState::Destroying || keep->state == WindowState::Dead)
        return true;
    // Owned windows die with their owner, before it.
    for (auto &other : AllWindows())
        if (other->owner == keep->handle && !other->IsChild())
            Destroy(other, true);
    // The window is marked hidden before the parent's area is invalidated, so a repaint no longer
    // counts it as visible. The rect is already in the parent's coordinates.
    if (keep->Visible()) {
        keep->style &= ~WS_VISIBLE;
        if (auto parent = LocalParent(*keep))
            InvalidateArea(*parent, keep->rect, true);
    }
    MarkDestroying(*keep);
    ForgetFocus(*keep);
    if (send_destroy)
        SendDestroy(keep);
    Free(keep);
    return true;
}

// Destroys children whose parent in another process has left the table. Windows still in creation
// or already being destroyed are passed over.
void DestroyOrphans() {
    // Without a foreign parent anywhere, this saves copying the window list and asking the table.
    const bool any = std::any_of(WindowMap().begin(), WindowMap().end(),
                                 [](const auto &entry) { return entry.second->foreign_parent; });
    if (!any)
        return;
    for (auto &window : AllWindows())
        if (window->foreign_parent && window->state == WindowState::Alive &&
            !table::Get(window->parent))
            Destroy(window, true);
}

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

BOOL WINAPI DestroyWindow(HWND hwnd) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the thread whose queue serves the window may destroy it, so its procedure runs on its
    // own thread.
    if (window->queue != &CurrentQueue()) {
        SetError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return Destroy(window, true) ? TRUE : FALSE;
}
