// FindWindowExA: a parent's children found by class and title. The windows a process puts
// inside another process's window (a preview in a control panel) are that window's children
// too, found through the shared window table.
#include "core/handle.h"
#include "core/runtime.h"
#include "core/text.h"
#include "user/window.h"
#include "window_table.h"

#include <string>
#include <vector>

namespace hostwin::user {

namespace {

struct Candidate {
    std::uint32_t handle;
    std::string class_name;
    std::string title;
};

void AddLocal(std::vector<Candidate> &out, std::uint32_t handle) {
    auto window = LookupValue(handle);
    if (window && window->state == WindowState::Alive)
        out.push_back({handle, window->cls->name, window->title});
}

// The parent's children in z-order: this process's first, then other processes'.
std::optional<std::vector<Candidate>> ChildrenOf(HWND parent_hwnd) {
    std::vector<Candidate> out;
    const std::uint32_t parent = core::HandleValue(parent_hwnd);
    if (!parent_hwnd) {
        for (auto handle : TopLevelOrder())
            AddLocal(out, handle);
        return out;
    }
    if (auto local = Lookup(parent_hwnd)) {
        for (auto handle : local->children)
            AddLocal(out, handle);
    } else if (!table::Get(parent)) {
        return std::nullopt;
    }
    for (const auto &window : AllWindows())
        if (window->foreign_parent && window->parent == parent)
            AddLocal(out, window->handle);
    for (const auto &entry : table::ChildrenInOthers(parent))
        out.push_back({entry.handle, entry.class_name, entry.title});
    return out;
}

} // namespace

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

HWND WINAPI FindWindowExA(HWND parent, HWND after, LPCSTR class_name, LPCSTR title) {
    core::Init();
    if (!parent && !after)
        return FindWindowA(class_name, title);
    const ClassFilter filter = SearchedClass(class_name);
    if (filter.unknown_atom)
        return nullptr;
    const char *cls = filter.Name();
    const auto children = ChildrenOf(parent);
    if (!children) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    bool past = after == nullptr;
    for (const auto &child : *children) {
        if (!past) {
            past = child.handle == core::HandleValue(after);
            continue;
        }
        if (cls && !core::EqualsNoCase(child.class_name, cls))
            continue;
        if (title && !core::EqualsNoCase(child.title, title))
            continue;
        return core::MakeHandle<HWND>(child.handle);
    }
    SetError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}
