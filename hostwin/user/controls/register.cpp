// The control classes exist for every program, as on Windows; they are registered the first
// time a dialog, a message box or a test needs them.
#include "controls/controls.h"

#include "controls/control_state.h"

#include "user/window.h"

namespace hostwin::user::controls {

// Callers may call this whenever they need a control class; after the first call it returns at
// once.
void RegisterSystemClasses() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // CS_GLOBALCLASS lets any module's windows use the classes. CS_DBLCLKS is needed for a class
    // to receive double-click messages, which ListBoxProc turns into LBN_DBLCLK. The last column
    // is the extra bytes per window.
    const struct {
        const char *name;
        WNDPROC proc;
        UINT style;
        int extra;
    } classes[] = {
        {"Static", StaticProc, CS_GLOBALCLASS | CS_PARENTDC, 0},
        {"Edit", EditProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC, kStateExtra},
        {"Button", ButtonProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC, kStateExtra},
        {"ListBox", ListBoxProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC, kStateExtra},
        {"ComboBox", ComboBoxProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC, kStateExtra},
        {"ComboLBox", ComboListProc, CS_GLOBALCLASS | CS_SAVEBITS, 0},
    };
    for (const auto &c : classes) {
        WNDCLASSA wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.extra;
        wc.lpszClassName = c.name;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
    }
}

// Calls the parent's procedure directly, so its handler has run before this returns and may have
// destroyed the control; callers should look the window up again before relying on it.
void Notify(HWND control, WORD code) {
    auto window = Lookup(control);
    if (!window)
        return;
    auto parent = LocalParent(*window);
    if (!parent)
        return;
    // For a child window the menu field holds the control's id, of which WM_COMMAND carries the
    // low 16 bits beside the code.
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(window->menu));
    CallProc(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// Reads the stored title without sending WM_GETTEXT, so the control's procedure is not involved;
// an unknown window gives an empty text.
std::string TextOf(HWND hwnd) {
    auto window = Lookup(hwnd);
    return window ? window->title : std::string();
}

// Looks at the window's own style only: a control within a disabled parent still counts as
// enabled. An unknown window does not.
bool Enabled(HWND hwnd) {
    auto window = Lookup(hwnd);
    return window && !(window->style & WS_DISABLED);
}

} // namespace hostwin::user::controls
