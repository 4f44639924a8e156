/* PASSWORD.CPL for the Linux desktop: VerifyScreenSavePwd asks for the password of the user who
   runs the saver in a modal dialog over the saver's window and lets the saver close only when
   the system accepts it. The typed text is held in one buffer of this module for the length of
   the check and wiped after it. */
#include <windows.h>

#include <stdio.h>

#include "pam_check.h"
#include "provider_ids.h"

#define PROVIDER_MODULE "PASSWORD.CPL"
#define DIALOG_NAME "VERIFYPASSWORD"
#define PASSWORD_CAPACITY 256
#define TEXT_CAPACITY 256

static char TypedPassword[PASSWORD_CAPACITY];

static HINSTANCE ProviderInstance(void) {
    return GetModuleHandleA(PROVIDER_MODULE);
}

static void ShowProblem(HWND dialog, UINT text_id) {
    char caption[TEXT_CAPACITY];
    char text[TEXT_CAPACITY];

    LoadStringA(ProviderInstance(), IDS_PROVIDER_CAPTION, caption, sizeof caption);
    LoadStringA(ProviderInstance(), text_id, text, sizeof text);
    MessageBoxA(dialog, text, caption, MB_OK | MB_ICONSTOP);
}

static void ShowPrompt(HWND dialog) {
    char format[TEXT_CAPACITY];
    char user[TEXT_CAPACITY];
    char prompt[2 * TEXT_CAPACITY];

    CurrentUserName(user, sizeof user);
    if (LoadStringA(ProviderInstance(), IDS_PROMPT_FORMAT, format, sizeof format) > 0) {
        wsprintfA(prompt, format, user[0] ? user : "this user");
        SetDlgItemTextA(dialog, IDC_PASSWORD_PROMPT, prompt);
    }
    SendDlgItemMessageA(dialog, IDC_PASSWORD_EDIT, EM_LIMITTEXT, PASSWORD_CAPACITY - 1, 0);
}

/* The dialog's answer: 1 when the system accepted the password, 0 otherwise. The box is
   emptied before the check, so the text is nowhere in the dialog while the system decides. */
static INT_PTR CheckTypedPassword(HWND dialog) {
    enum PasswordVerdict verdict;

    GetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, TypedPassword, sizeof TypedPassword);
    SetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, "");
    verdict = CheckUserPassword(TypedPassword, sizeof TypedPassword);
    if (verdict == PASSWORD_ACCEPTED)
        return 1;
    ShowProblem(dialog, verdict == PASSWORD_REFUSED ? IDS_PASSWORD_WRONG : IDS_CHECK_FAILED);
    return 0;
}

static INT_PTR CALLBACK VerifyDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        ShowPrompt(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
            EndDialog(dialog, CheckTypedPassword(dialog));
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

BOOL WINAPI VerifyScreenSavePwd(HWND saver) {
    const INT_PTR answer =
        DialogBoxParamA(ProviderInstance(), DIALOG_NAME, saver, VerifyDialogProc, 0);
    return answer == 1;
}
