// Window classes. Names compare without regard to case; an atom stands for its class.
#include "core/journal.h"
#include "core/runtime.h"
#include "core/text.h"
#include "core/handle.h"
#include "user/window.h"
#include "window_table.h"

#include <algorithm>
#include <cstring>

namespace hostwin::user {

namespace {

// Atoms for names start at 0xC000 on Windows. They fit in 16 bits, which lets IS_INTRESOURCE tell
// an atom passed as a name from a real string pointer.
constexpr ATOM kFirstAtom = 0xC000;
constexpr int kMaxExtraBytes = 40 * 1024; // as Windows limits cbClsExtra and cbWndExtra
constexpr std::size_t kMaxClassName = 255;

std::vector<std::shared_ptr<WindowClass>> &Classes() {
    // The list is allocated once and not freed, so it can still be used while other static objects
    // are being destroyed at exit.
    static auto *classes = new std::vector<std::shared_ptr<WindowClass>>();
    return *classes;
}

} // namespace

std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance) {
    if (!name)
        return nullptr;
    std::shared_ptr<WindowClass> any;
    for (auto &c : Classes()) {
        // An atom arrives in the low 16 bits of the name pointer, so the pointer must not be read
        // as text before this test.
        const bool same = IS_INTRESOURCE(name)
                              ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                              : core::EqualsNoCase(c->name, name);
        if (!same)
            continue;
        // A null instance takes the first class that matches; otherwise the class must belong to
        // the instance or be global.
        if (!instance || c->instance == instance || (c->style & CS_GLOBALCLASS))
            return c;
        // A match under another instance is only remembered, so a better one later in the list
        // still wins. With several such matches the last one is returned.
        any = c;
    }
    // This process has one module: a class of it serves any instance handle it is asked with.
    return any;
}

ClassFilter SearchedClass(LPCSTR class_name) {
    ClassFilter filter;
    // A null class name leaves the filter as it was constructed, with neither a name nor an
    // unknown atom set.
    if (!class_name)
        return filter;
    if (!IS_INTRESOURCE(class_name)) {
        // A name is kept even if no such class is registered; only an atom has to be looked up to
        // get its name.
        filter.name = class_name;
    } else if (auto c = FindClass(class_name, nullptr)) {
        filter.name = c->name;
    } else {
        // Marked separately, because an atom without a class would otherwise look like a search
        // with no class given.
        filter.unknown_atom = true;
    }
    return filter;
}

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

ATOM WINAPI RegisterClassA(const WNDCLASSA *wc) {
    core::Init();
    ATOM atom = 0;
    if (!wc) {
        SetError(ERROR_NOACCESS);
        core::Journal("RegisterClassA", {}, 0);
        return 0;
    }
    // The order of the tests matters: null and atom values are ruled out before the pointer is
    // read as text. Names up to 255 characters pass, the terminator not counted.
    const bool named = wc->lpszClassName && !IS_INTRESOURCE(wc->lpszClassName) &&
                       *wc->lpszClassName && std::strlen(wc->lpszClassName) <= user::kMaxClassName;
    if (!named || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
        wc->cbClsExtra > user::kMaxExtraBytes || wc->cbWndExtra > user::kMaxExtraBytes) {
        SetError(ERROR_INVALID_PARAMETER);
    } else if (auto existing = FindClass(wc->lpszClassName, wc->hInstance);
               existing && (existing->instance == wc->hInstance || !wc->hInstance)) {
        // FindClass can also return a class of another instance, so the condition compares
        // instances again. The same name under a different instance does not stop a registration
        // unless the caller gave no instance.
        SetError(ERROR_CLASS_ALREADY_EXISTS);
    } else {
        auto c = std::make_shared<WindowClass>();
        // The counter moves only when a class is registered and does not go back, so unregistering
        // a class does not free its atom for the next one.
        static ATOM next_atom = user::kFirstAtom;
        c->name = wc->lpszClassName;
        c->atom = next_atom++;
        c->style = wc->style;
        c->proc = wc->lpfnWndProc;
        c->class_extra = wc->cbClsExtra;
        c->window_extra = wc->cbWndExtra;
        c->instance = wc->hInstance;
        c->icon = wc->hIcon;
        c->cursor = wc->hCursor;
        c->background = wc->hbrBackground;
        c->menu_name = wc->lpszMenuName;
        if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
            c->menu_name_text = wc->lpszMenuName;
            // The class points at its own copy of the menu name, so the caller may release its
            // string after the call. A resource number is not a string and stays as assigned
            // above.
            c->menu_name = c->menu_name_text.c_str();
        }
        // The extra bytes start as zero. The size was checked for negative values above, as the
        // cast would turn one into a huge length.
        c->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
        atom = c->atom;
        user::Classes().push_back(std::move(c));
    }
    // Refused registrations are recorded as well, with 0 as the result.
    core::Journal("RegisterClassA",
                  {core::Arg(wc->style), core::Arg(wc->lpfnWndProc), core::Arg(wc->cbClsExtra),
                   core::Arg(wc->cbWndExtra), core::Arg(wc->hInstance), core::Arg(wc->hIcon),
                   core::Arg(wc->hCursor), core::Arg(wc->hbrBackground)},
                  atom);
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance) {
    core::Init();
    auto c = FindClass(name, instance);
    if (!c) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class with windows still counted on it stays registered.
    if (c->window_count > 0) {
        SetError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // This drops only the list's reference; code that still holds the shared pointer keeps a valid
    // object.
    std::erase(user::Classes(), c);
    return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR name, LPWNDCLASSA out) {
    core::Init();
    if (!out) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    auto c = FindClass(name, instance);
    if (!c) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->class_extra;
    out->cbWndExtra = c->window_extra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    // The menu and class names are pointers into the class's own data, so they are good only while
    // the class exists. The menu name may also be a resource number.
    out->lpszMenuName = c->menu_name;
    out->lpszClassName = c->name.c_str();
    // The atom serves as the true result, since registered classes get theirs from 0xC000 upwards.
    return c->atom;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int capacity) {
    core::Init();
    if (!buffer || capacity <= 0) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string name;
    // A handle that Lookup does not know is tried in the window table, whose entries carry the
    // class name themselves; only when both fail is the handle invalid.
    if (auto window = Lookup(hwnd)) {
        name = window->cls->name;
    } else if (auto entry = table::Get(core::HandleValue(hwnd))) {
        name = entry->class_name;
    } else {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return core::CopyOut(name, buffer, capacity);
}
