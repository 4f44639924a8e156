/* Prints what WinMain was given and the start-up information, then exits with 41 through an
   exit handler check: the process must end by the normal exit path. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static void Goodbye(void) {
    printf("atexit ran\n");
    fflush(stdout);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show) {
    STARTUPINFOA info;
    atexit(Goodbye);
    GetStartupInfoA(&info);
    printf("instance-ok=%d\n", instance == GetModuleHandleA(NULL) && instance != NULL);
    printf("previous=%p\n", (void *)previous);
    printf("line=[%s]\n", GetCommandLineA());
    printf("tail=[%s]\n", tail);
    printf("show=%d flags=%u wShowWindow=%u\n", show, (unsigned)info.dwFlags,
           (unsigned)info.wShowWindow);
    return 41;
}
