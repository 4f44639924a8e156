// The windows of this process and their geometry.
#include "user/window.h"

#include "core/handle.h"
#include "queue.h"

#include <algorithm>

namespace hostwin::user {

// Holds the process's windows in a map from handle to shared pointer and works out their order,
// ancestry and position. Windows name their parents and children by handle, resolved through
// LookupValue, which hides those no longer usable. The geometry functions climb with LocalParent,
// which ends at a top-level window or at one whose parent belongs to another process. CallProc is
// the way messages reach a window's procedure.
HWND Window::Hwnd() const {
    return core::MakeHandle<HWND>(handle);
}

// Allocated once and never freed, so the map outlives the destruction of other statics at exit.
std::map<std::uint32_t, std::shared_ptr<Window>> &WindowMap() {
    static auto *windows = new std::map<std::uint32_t, std::shared_ptr<Window>>();
    return *windows;
}

std::shared_ptr<Window> LookupValue(std::uint32_t handle) {
    if (handle == 0)
        return nullptr;
    auto &windows = WindowMap();
    const auto it = windows.find(handle);
    if (it == windows.end() || !it->second->Usable())
        return nullptr;
    return it->second;
}

std::shared_ptr<Window> Lookup(HWND hwnd) {
    return LookupValue(core::HandleValue(hwnd));
}

// The list is a copy that shares ownership, so a caller may create or destroy windows while going
// through it.
std::vector<std::shared_ptr<Window>> AllWindows() {
    std::vector<std::shared_ptr<Window>> all;
    for (auto &[handle, window] : WindowMap())
        if (window->Usable())
            all.push_back(window);
    return all;
}

std::vector<std::uint32_t> &TopLevelOrder() {
    static auto *order = new std::vector<std::uint32_t>();
    return *order;
}

// The front of the list is the top. The handle is erased first so that it stands there once, then
// a topmost window goes to the front and any other behind the leading topmost ones: with T1, T2, A
// in the list, an ordinary B gives T1, T2, B, A.
void InsertTopLevel(Window &window) {
    auto &order = TopLevelOrder();
    std::erase(order, window.handle);
    auto it = order.begin();
    if (!(window.exstyle & WS_EX_TOPMOST)) {
        while (it != order.end()) {
            auto other = LookupValue(*it);
            if (!other || !(other->exstyle & WS_EX_TOPMOST))
                break;
            ++it;
        }
    }
    order.insert(it, window.handle);
}

// A window not in the list is left out of it, so a child of a local parent can be passed without
// becoming top-level.
void RaiseTopLevel(Window &window) {
    auto &order = TopLevelOrder();
    if (std::find(order.begin(), order.end(), window.handle) != order.end())
        InsertTopLevel(window);
}

void RemoveTopLevel(std::uint32_t handle) {
    std::erase(TopLevelOrder(), handle);
}

std::shared_ptr<Window> LocalParent(const Window &window) {
    if (!window.IsChild() || window.foreign_parent)
        return nullptr;
    return LookupValue(window.parent);
}

// The pointer returned owns nothing; the window map is what keeps the window alive.
Window *RenderRoot(Window &window) {
    Window *w = &window;
    while (auto parent = LocalParent(*w))
        w = parent.get();
    return w;
}

// A child's rect is relative to its parent, so the origins add up: a child at (10, 20) in a
// top-level window at (100, 50) starts at (110, 70).
POINT ScreenOrigin(const Window &window) {
    POINT origin{window.rect.left, window.rect.top};
    if (window.IsChild()) {
        if (window.foreign_parent) {
            origin.x += window.foreign_origin.x;
            origin.y += window.foreign_origin.y;
        } else if (auto parent = LocalParent(window)) {
            const POINT p = ScreenOrigin(*parent);
            origin.x += p.x;
            origin.y += p.y;
        }
    }
    return origin;
}

// As ScreenOrigin, but the root's own position is left out: the same child gives (10, 20).
POINT RootOffset(Window &window) {
    if (RenderRoot(window) == &window)
        return {0, 0};
    POINT offset{window.rect.left, window.rect.top};
    if (auto parent = LocalParent(window)) {
        const POINT p = RootOffset(*parent);
        offset.x += p.x;
        offset.y += p.y;
    }
    return offset;
}

// A child needs its whole chain of local parents visible, and one whose parent can't be found
// isn't shown. A foreign parent's visibility isn't consulted.
bool ShownOnScreen(const Window &window) {
    if (!window.Visible())
        return false;
    if (window.IsChild() && !window.foreign_parent) {
        auto parent = LocalParent(window);
        return parent && ShownOnScreen(*parent);
    }
    return true;
}

// A window counts as its own descendant. The shared pointer holds each parent while the raw
// pointer refers to it.
bool IsDescendant(const Window &ancestor, const Window &window) {
    const Window *w = &window;
    std::shared_ptr<Window> hold;
    while (w) {
        if (w == &ancestor)
            return true;
        hold = LocalParent(*w);
        w = hold.get();
    }
    return false;
}

LRESULT CallProc(const std::shared_ptr<Window> &window, UINT message, WPARAM wparam,
                 LPARAM lparam) {
    // The procedure may destroy the window and drop the caller's reference; this copy keeps the
    // object alive until the call returns.
    const std::shared_ptr<Window> keep = window;
    if (!keep || !keep->Usable())
        return 0;
    if (!keep->proc)
        return DefWindowProcA(keep->Hwnd(), message, wparam, lparam);
    return keep->proc(keep->Hwnd(), message, wparam, lparam);
}

void SetError(DWORD code) {
    SetLastError(code);
}

} // namespace hostwin::user
