/* The password gate: with screen-saver passwords on, the provider decides when the saver closes. */
#include "shell.h"

/* Loads the password provider when the user's registry setting asks for it and puts it between a
   close request and the end of the saver. While ProviderEntry is set, VerifyPassword sends
   WM_CHECKPASSWORD to the window and keeps the answer in ClosingFlag, which the window procedures
   read; while it is null, closing is granted at once. Loading and unloading also keep the system's
   screen-saver-running state in step with ProviderEntry. The password change stands apart and
   loads its own library for a single call. */
#define PASSWORD_KEY "Control Panel\\Desktop"
#define PASSWORD_VALUE "ScreenSaveUsePassword"
#define PROVIDER_LIBRARY "PASSWORD.CPL"
#define PROVIDER_ENTRY "VerifyScreenSavePwd"
#define CHANGE_LIBRARY "MPR.DLL"
#define CHANGE_ENTRY "PwdChangePasswordA"
#define CHANGE_PROVIDER "SCRSAVE"
#define NO_CHECK_YET 0xFFFFFFFFu
#define MIN_CHECK_INTERVAL 200u

typedef DWORD(WINAPI *ChangePasswordProc)(LPCSTR provider, HWND owner, DWORD reserved1,
                                          DWORD reserved2);

VerifyPasswordProc ProviderEntry;
static HMODULE ProviderLibrary;
static DWORD LastCheckTick = NO_CHECK_YET;

DWORD ElapsedTicks(DWORD earlier, DWORD later) {
    return later - earlier;
}

static BOOL PasswordsAreOn(HKEY key) {
    /* A value shorter than four bytes fills the low end; the rest stays 0. */
    DWORD value = 0, size = sizeof value;

    if (RegQueryValueExA(key, PASSWORD_VALUE, NULL, NULL, (BYTE *)&value, &size) != ERROR_SUCCESS)
        return FALSE;
    return value != 0;
}

void LoadPasswordProvider(void) {
    HKEY key;

    if (ProviderLibrary != NULL)
        UnloadPasswordProvider();
    if (RegOpenKeyA(HKEY_CURRENT_USER, PASSWORD_KEY, &key) != ERROR_SUCCESS)
        return;
    if (PasswordsAreOn(key)) {
        ProviderLibrary = LoadLibraryA(PROVIDER_LIBRARY);
        if (ProviderLibrary != NULL) {
            ProviderEntry =
                (VerifyPasswordProc)(void *)GetProcAddress(ProviderLibrary, PROVIDER_ENTRY);
            if (ProviderEntry != NULL)
                SetSaverRunning(1);
            else
                UnloadPasswordProvider();
        }
    }
    RegCloseKey(key);
}

void UnloadPasswordProvider(void) {
    if (ProviderLibrary == NULL)
        return;
    FreeLibrary(ProviderLibrary);
    ProviderLibrary = NULL;
    if (ProviderEntry != NULL) {
        ProviderEntry = NULL;
        SetSaverRunning(0);
    }
}

static void DropPendingTicks(HWND window) {
    MSG msg;

    PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
    PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
}

LONG VerifyPassword(HWND window) {
    DWORD now;

    if (CheckingFlag)
        return 0;
    if (ProviderEntry == NULL) {
        ClosingFlag = 1;
        return 1;
    }
    /* A refused user gets a moment before the next close request asks again. */
    now = GetTickCount();
    if (LastCheckTick != NO_CHECK_YET && ElapsedTicks(LastCheckTick, now) < MIN_CHECK_INTERVAL)
        return ClosingFlag;
    CheckingFlag = 1;
    DropPendingTicks(window);
    ClosingFlag = (LONG)SendMessageA(window, WM_CHECKPASSWORD, 0, 0);
    CheckingFlag = 0;
    if (ClosingFlag == 0)
        SetCursor(NULL);
    LastCheckTick = GetTickCount();
    return ClosingFlag;
}

void ChangeSaverPassword(HWND window) {
    HMODULE library = LoadLibraryA(CHANGE_LIBRARY);
    ChangePasswordProc change;

    if (library == NULL)
        return;
    change = (ChangePasswordProc)(void *)GetProcAddress(library, CHANGE_ENTRY);
    if (change != NULL)
        change(CHANGE_PROVIDER, window, 0, 0);
    FreeLibrary(library);
}
