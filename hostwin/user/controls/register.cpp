// The control classes exist for every program, as on Windows; they are registered the first
// time a dialog, a message box or a test needs them.
#include "user/controls/controls.h"

#include "user/window.h"

namespace hostwin::user::controls {

// Registers the six system control classes and gives the control procedures a few small helpers.
// Registration runs once per process, and later calls return at once. The helpers start from a
// handle lookup and treat an unknown window as nothing: no notification is sent, the text is empty
// and the control counts as disabled.
void RegisterSystemClasses() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the loop, so a call that re-enters during registration returns instead of
    // registering twice.
    registered = true;
    const struct {
        const char *name;
        WNDPROC proc;
        UINT style;
    } classes[] = {
        {"Static", StaticProc, CS_GLOBALCLASS | CS_PARENTDC},
        {"Edit", EditProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC},
        {"Button", ButtonProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC},
        {"ListBox", ListBoxProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC},
        {"ComboBox", ComboBoxProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC},
        {"ComboLBox", ComboListProc, CS_GLOBALCLASS | CS_SAVEBITS},
    };
    for (const auto &c : classes) {
        WNDCLASSA wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.lpszClassName = c.name;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
    }
}

void Notify(HWND control, WORD code) {
    auto window = Lookup(control);
    if (!window)
        return;
    auto parent = LocalParent(*window);
    if (!parent)
        return;
    // A control keeps its id in the menu field; only the low 16 bits travel. Id 5 with code 2
    // gives a wparam of 0x00020005.
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(window->menu));
    CallProc(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

std::string TextOf(HWND hwnd) {
    auto window = Lookup(hwnd);
    return window ? window->title : std::string();
}

bool Enabled(HWND hwnd) {
    auto window = Lookup(hwnd);
    return window && !(window->style & WS_DISABLED);
}

} // namespace hostwin::user::controls
