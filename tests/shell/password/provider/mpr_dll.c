/* A password service for tests: PwdChangePasswordA writes down what it was given, and whether
   its own module was still loaded while it ran, to the file TEST_MPR_LOG. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, DWORD reserved2) {
    const char *path = getenv("TEST_MPR_LOG");
    FILE *log;

    if (!path || !*path)
        return 0;
    log = fopen(path, "a");
    if (!log)
        return 0;
    fprintf(log, "provider=%s owner=%lu reserved1=%lu reserved2=%lu loaded=%d\n",
            provider ? provider : "(null)", (unsigned long)(UINT_PTR)owner,
            (unsigned long)reserved1, (unsigned long)reserved2,
            GetModuleHandleA("MPR.DLL") != NULL);
    fclose(log);
    return 0;
}
