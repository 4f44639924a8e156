// Invalid areas, WM_PAINT and the device contexts of windows.
#include "core/handle.h"
#include "core/runtime.h"
#include "gdi/dc.h"
#include "user/compose.h"
#include "queue.h"
#include "user/window.h"

#include <algorithm>
#include <optional>

namespace hostwin::user {

namespace {

RECT ClientRect(const Window &w) {
    return {0, 0, w.Width(), w.Height()};
}

// Shifts client coordinates by the window's offset in its render root. At offset (10, 20), {0, 0,
// 50, 30} becomes {10, 20, 60, 50}.
RECT InRoot(Window &w, const RECT &client) {
    const POINT o = RootOffset(w);
    return {client.left + o.x, client.top + o.y, client.right + o.x, client.bottom + o.y};
}

// What a window's device context may touch, in its render root's framebuffer.
bool ResolveWindow(std::uint32_t handle, const std::optional<RECT> &paint, gdi::DrawTarget &t) {
    // The window is looked up by handle on every call, so a context that outlives its window fails
    // to resolve instead of reaching freed memory.
    auto window = LookupValue(handle);
    if (!window)
        return false;
    Window *root = RenderRoot(*window);
    if (!root->framebuffer)
        return false;
    auto &fb = *root->framebuffer;
    t.pixels = fb.Pixels();
    t.width = fb.Width();
    t.height = fb.Height();
    t.framebuffer = &fb;
    t.origin = RootOffset(*window);
    // A window that is hidden, or has a hidden ancestor, still resolves, but with an empty clip
    // list.
    t.clip.clear();
    if (!ShownOnScreen(*window))
        return true;
    gdi::RectList clip{
        gdi::Intersection(InRoot(*window, ClientRect(*window)), RECT{0, 0, t.width, t.height})};
    // A child may extend past its parent, so the client area of every local ancestor cuts the clip
    // down further.
    for (auto ancestor = LocalParent(*window); ancestor; ancestor = LocalParent(*ancestor))
        clip = gdi::Intersect(clip, InRoot(*ancestor, ClientRect(*ancestor)));
    if (window->style & WS_CLIPCHILDREN) {
        for (auto h : window->children)
            if (auto child = LookupValue(h); child && child->Visible())
                clip = gdi::Subtract(clip, InRoot(*child, ClientRect(*child)));
    }
    // Siblings share the parent's pixels. With WS_CLIPSIBLINGS, the visible ones higher in the
    // z-order are cut out so that drawing here does not cover them.
    if (auto parent = LocalParent(*window); parent && (window->style & WS_CLIPSIBLINGS)) {
        for (auto h : parent->children) {
            if (h == window->handle)
                break; // the siblings before it in the list lie above it
            if (auto sibling = LookupValue(h); sibling && sibling->Visible())
                clip = gdi::Subtract(clip, InRoot(*sibling, ClientRect(*sibling)));
        }
    }
    // The paint area is in client coordinates and is moved to the root's before it narrows the
    // clip. Contexts from GetDC carry no area and keep the whole visible part.
    if (paint)
        clip = gdi::Intersect(clip, InRoot(*window, *paint));
    t.clip = std::move(clip);
    return true;
}

// The callback outlives this call, so it captures the handle and the area by value and not the
// window reference.
HDC WindowContext(const Window &window, const std::optional<RECT> &paint) {
    const std::uint32_t handle = window.handle;
    return gdi::CreateDeviceContext(
        [handle, paint](gdi::DrawTarget &t) { return ResolveWindow(handle, paint, t); },
        window.Hwnd());
}

HDC DesktopContext() {
    return gdi::CreateDeviceContext(
        [](gdi::DrawTarget &t) {
            auto &fb = Desktop();
            t.pixels = fb.Pixels();
            t.width = fb.Width();
            t.height = fb.Height();
            t.origin = {0, 0};
            t.clip = {RECT{0, 0, fb.Width(), fb.Height()}};
            return true;
        },
        nullptr);
}

// Keeps one bounding box per window: adding {20, 20, 30, 30} to {0, 0, 10, 10} gives {0, 0, 30,
// 30}, gap included. An area outside the client area is dropped along with its erase request. Once
// set, a pending erase survives later additions that do not ask for one.
void AddUpdate(Window &window, const RECT &area, bool erase) {
    const RECT r = gdi::Intersection(area, ClientRect(window));
    if (gdi::Empty(r))
        return;
    if (window.has_update) {
        window.update = {std::min(window.update.left, r.left), std::min(window.update.top, r.top),
                         std::max(window.update.right, r.right),
                         std::max(window.update.bottom, r.bottom)};
    } else {
        window.update = r;
        window.has_update = true;
    }
    window.erase_pending = window.erase_pending || erase;
}

} // namespace

void InvalidateWhole(Window &window, bool erase, bool descendants) {
    if (!ShownOnScreen(window))
        return;
    AddUpdate(window, ClientRect(window), erase);
    if (descendants)
        for (auto h : window.children)
            if (auto child = LookupValue(h))
                InvalidateWhole(*child, erase, true);
}

void InvalidateArea(Window &window, const RECT &area, bool erase) {
    if (!ShownOnScreen(window))
        return;
    AddUpdate(window, area, erase);
    for (auto h : window.children) {
        auto child = LookupValue(h);
        if (!child || !child->Visible())
            continue;
        RECT part = gdi::Intersection(area, child->rect);
        if (gdi::Empty(part))
            continue;
        // Moves the overlap into the child's own client coordinates before recursing. For area
        // {30, 30, 80, 80} and a child at {50, 40, 150, 90}, the overlap {50, 40, 80, 80} becomes
        // {0, 0, 30, 40}.
        OffsetRect(&part, -child->rect.left, -child->rect.top);
        InvalidateArea(*child, part, erase);
    }
}

HWND NextWindowToPaint(ThreadQueue &queue, const Filter &filter) {
    // The map is ordered by handle, so the lowest matching handle wins, whatever the z-order.
    // Nothing is cleared here: the same window is returned again until BeginPaint or ValidateRect
    // drops its update.
    for (auto &[handle, window] : WindowMap()) {
        if (window->queue == &queue && window->state == WindowState::Alive && window->has_update &&
            ShownOnScreen(*window) && WindowMatches(filter, window->Hwnd()))
            return window->Hwnd();
    }
    return nullptr;
}

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
    core::Init();
    // A null window invalidates all top-level windows of this process with their descendants, and
    // always with erasing, whatever the caller passed.
    if (!hwnd) {
        for (auto handle : TopLevelOrder())
            if (auto w = LookupValue(handle))
                InvalidateWhole(*w, true, true);
        return TRUE;
    }
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Nothing is recorded for a window that is not shown, yet the call succeeds. Show invalidates
    // the whole window when it makes it visible.
    if (!ShownOnScreen(*window))
        return TRUE;
    user::AddUpdate(*window, rect ? *rect : user::ClientRect(*window), erase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT *rect) {
    core::Init();
    if (!hwnd)
        return TRUE;
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!window->has_update)
        return TRUE;
    // The update is a single box, so it is cleared only when the given rectangle covers it
    // completely. With an update of {0, 0, 50, 50}, validating {0, 0, 50, 40} changes nothing.
    const RECT u = window->update;
    if (!rect || (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right &&
                  rect->bottom >= u.bottom)) {
        window->has_update = false;
        window->erase_pending = false;
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!ps) {
        SetError(ERROR_NOACCESS);
        return nullptr;
    }
    const RECT area = window->has_update ? window->update : RECT{0, 0, 0, 0};
    const bool erase = window->has_update && window->erase_pending;
    // The update is copied and cleared before WM_ERASEBKGND goes out, so an area the procedure
    // invalidates while erasing stays pending for the next paint.
    window->has_update = false;
    window->erase_pending = false;
    *ps = PAINTSTRUCT{};
    ps->hdc = user::WindowContext(*window, area);
    ps->rcPaint = area;
    ps->fErase = TRUE;
    // fErase stays TRUE only when an erase was pending and the procedure returned 0, which leaves
    // the background to the caller.
    if (erase && CallProc(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0))
        ps->fErase = FALSE;
    if (!erase)
        ps->fErase = FALSE;
    return ps->hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT *ps) {
    core::Init();
    if (!ps)
        return FALSE;
    // BeginPaint makes a new context each time, even for CS_OWNDC classes, so it is deleted here.
    // A context belonging to another window is refused.
    auto dc = gdi::GetDeviceContext(ps->hdc);
    if (!dc || dc->window != hwnd)
        return FALSE;
    gdi::DeleteDeviceContext(ps->hdc);
    return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
    core::Init();
    if (!hwnd)
        return user::DesktopContext();
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A CS_OWNDC window gets its context on the first call and the same one afterwards. Other
    // windows get a new one per call, which ReleaseDC deletes.
    if (window->cls->style & CS_OWNDC) {
        if (!window->own_dc)
            window->own_dc = user::WindowContext(*window, std::nullopt);
        return window->own_dc;
    }
    return user::WindowContext(*window, std::nullopt);
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    if (!dc || dc->window != hwnd)
        return 0;
    if (auto window = Lookup(hwnd); window && window->own_dc == hdc)
        return 1; // a class or own context stays with its window
    gdi::DeleteDeviceContext(hdc);
    return 1;
}

HWND WINAPI WindowFromDC(HDC hdc) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    return dc ? dc->window : nullptr;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Calls the procedure directly, without going through the message queue, and sends nothing
    // when no update is pending.
    if (window->has_update && ShownOnScreen(*window))
        CallProc(window, WM_PAINT, 0, 0);
    return TRUE;
}
