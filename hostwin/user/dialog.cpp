// Modal dialog boxes. The template is looked up in the program's resources; the dialog
// manager that builds controls from it is not here yet, so no dialog can be created.
#include "core/runtime.h"
#include "user/window.h"

#include <hostwin/resources.h>

using namespace hostwin;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
    core::Init();
    (void)instance;
    (void)param;
    if (!name || !proc || (owner && !IsWindow(owner))) {
        SetLastError(!name || !proc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    const auto type = resources::FromPointer(RT_DIALOG);
    const auto id = resources::FromPointer(name);
    if (!resources::Find(type, id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    SetLastError(ERROR_INVALID_FUNCTION);
    return -1;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    core::Init();
    (void)result;
    // No window of this runtime is a dialog yet.
    SetLastError(user::Lookup(dialog) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}
