// The window tree of this process: classes, windows, geometry and z-order.
#pragma once

#include "drivers/driver.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostwin::user {

struct ThreadQueue;
namespace controls {
struct ControlState;
}
// Keeps window.h free of the controls' types; the state's owner frees it.
struct ControlStateDeleter {
    void operator()(controls::ControlState *state) const;
};

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int class_extra = 0;
    int window_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCSTR menu_name = nullptr; // kept as given, like Windows (a resource id or a string)
    std::string menu_name_text;
    std::vector<BYTE> extra;
    int window_count = 0;
};

enum class WindowState { Creating, Alive, Destroying, Dead };

struct Window {
    std::uint32_t handle = 0;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exstyle = 0;
    std::string title;
    std::uint32_t parent = 0;    // the parent of a WS_CHILD window
    std::uint32_t owner = 0;     // the owner of a top-level window
    bool foreign_parent = false; // the parent is a window of another process
    POINT foreign_origin{};      // that parent's client area on the screen
    RECT rect{};                 // in the parent's client area; on the screen for top-levels
    // Where a maximized or minimized window goes back to, in the same coordinates as `rect`;
    // a window in neither state is at its normal place already.
    RECT normal_rect{};
    POINT min_position{-1, -1};
    POINT max_position{-1, -1};
    // z-order, topmost first. A new child goes to the bottom, so the list is also the order of
    // creation.
    std::vector<std::uint32_t> children;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr; // a child's identifier
    LONG_PTR user_data = 0;
    std::vector<BYTE> extra;
    // A system control's own state; the extra bytes show the program a pointer to it.
    std::unique_ptr<controls::ControlState, ControlStateDeleter> control_state;
    HFONT control_font = nullptr; // a system control's WM_SETFONT, not owned
    WindowState state = WindowState::Creating;
    bool has_update = false;
    RECT update{}; // bounding box of the invalid part of the client area
    bool erase_pending = false;
    HANDLE input_context = nullptr;
    std::unique_ptr<driver::Framebuffer> framebuffer; // windows that render on their own
    std::uint64_t native = 0; // the windowing system's window of one that renders on its own
    ThreadQueue *queue = nullptr;
    HDC own_dc = nullptr; // CS_OWNDC

    HWND Hwnd() const;
    bool IsChild() const {
        return (style & WS_CHILD) != 0;
    }
    bool Visible() const {
        return (style & WS_VISIBLE) != 0;
    }
    bool Zoomed() const {
        return (style & WS_MAXIMIZE) != 0;
    }
    bool Iconic() const {
        return (style & WS_MINIMIZE) != 0;
    }
    bool Usable() const {
        return state == WindowState::Creating || state == WindowState::Alive ||
               state == WindowState::Destroying;
    }
    int Width() const {
        return rect.right - rect.left;
    }
    int Height() const {
        return rect.bottom - rect.top;
    }
};

// A window of this process that still exists (also while it is created or destroyed).
std::shared_ptr<Window> Lookup(HWND hwnd);
std::shared_ptr<Window> LookupValue(std::uint32_t handle);
// Every such window, in creation order.
std::vector<std::shared_ptr<Window>> AllWindows();
std::map<std::uint32_t, std::shared_ptr<Window>> &WindowMap();

// Top-level windows of this process, topmost first (WS_EX_TOPMOST ones before the rest).
std::vector<std::uint32_t> &TopLevelOrder();
void InsertTopLevel(Window &window);
void RaiseTopLevel(Window &window);
void RemoveTopLevel(std::uint32_t handle);

std::shared_ptr<Window> LocalParent(const Window &window);
// The window whose framebuffer holds this window's pixels.
Window *RenderRoot(Window &window);
POINT ScreenOrigin(const Window &window);
POINT RootOffset(Window &window);
// The window and all its ancestors in this process are visible.
bool ShownOnScreen(const Window &window);
bool IsDescendant(const Window &ancestor, const Window &window);

// Class registry.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance);

// The class a window search asks for, given by name or by atom. An atom that no class of this
// process has matches no window at all.
struct ClassFilter {
    bool unknown_atom = false;
    std::optional<std::string> name; // none: any class
    const char *Name() const {
        return name ? name->c_str() : nullptr;
    }
};
ClassFilter SearchedClass(LPCSTR class_name);

// Calls the window's procedure, keeping the window alive for the call.
LRESULT CallProc(const std::shared_ptr<Window> &window, UINT message, WPARAM wparam, LPARAM lparam);

void SetError(DWORD code);

} // namespace hostwin::user

namespace hostwin::user {

// Destroys the windows whose parent in another process is gone, as Windows destroys children
// with their parent.
void DestroyOrphans();
// Internal creation and destruction (user/window_create.cpp, user/window_destroy.cpp).
bool Destroy(const std::shared_ptr<Window> &window, bool send_destroy = true);

} // namespace hostwin::user

namespace hostwin::user {

// ShowWindow's work (user/show.cpp); gives whether the window was visible before.
bool Show(const std::shared_ptr<Window> &window, int command);
// Marks the whole client area invalid, and that of visible descendants when asked to.
void InvalidateWhole(Window &window, bool erase, bool descendants);
// Marks a part of the client area invalid (client coordinates) in the window and in every
// visible descendant it overlaps: what a child that went away had covered.
void InvalidateArea(Window &window, const RECT &area, bool erase);
// Gives the window a new rectangle (in its parent's client area; on the screen for a top-level
// window), with WM_SIZE and WM_MOVE where they change, and repaints what it covered and covers.
void MoveTo(const std::shared_ptr<Window> &window, const RECT &rect, WPARAM size_kind);
// Makes the window's screen rectangle known to other processes.
void PublishGeometry(const Window &window);

} // namespace hostwin::user
