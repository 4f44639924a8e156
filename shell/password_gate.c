/* The password gate. No password provider is loaded yet, so every close request may go through. */
#include "shell.h"

VerifyPasswordProc ProviderEntry;

void LoadPasswordProvider(void)
{
}

void UnloadPasswordProvider(void)
{
}

LONG VerifyPassword(HWND window)
{
    if (CheckingFlag)
        return 0;
    ClosingFlag = 1;
    return 1;
}

void ChangeSaverPassword(HWND window)
{
}
