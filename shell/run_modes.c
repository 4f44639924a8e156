/* The jobs behind the mode letters, apart from the full-screen saver itself. */
#include "shell.h"
#include "config_dialog.h"
#include "resource_ids.h"

int RunPreview(LPCSTR text) {
    HWND parent = ParseWindowHandle(text);

    if (parent == NULL || !IsWindow(parent))
        return -1;
    return RunSaverWindow(parent);
}

BOOL PrepareConfigClasses(HINSTANCE instance) {
    return TRUE;
}

int RunConfigure(HWND owner) {
    if (!PrepareConfigClasses(ModuleInstance))
        return 0;
    return (int)DialogBoxParamA(ModuleInstance, MAKEINTRESOURCEA(IDD_CONFIGURE), owner,
                                ConfigDialogProc, 0);
}

int RunChangePassword(LPCSTR text) {
    HWND owner = ParseWindowHandle(text);

    if (owner == NULL || !IsWindow(owner))
        owner = GetForegroundWindow();
    ChangeSaverPassword(owner);
    return 0;
}
