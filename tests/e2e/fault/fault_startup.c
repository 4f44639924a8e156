/* Start-up of the fault test build: the program's own start-up, and afterwards a look at
 * whether the system still counts a screen saver as running. */
#include <string.h>

#include "shell.h"

/* The setting outlived the job: the guard did not do its part. */
#define EXIT_SETTING_LEFT_ON 99

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR ignoredTail, int ignoredShow) {
    STARTUPINFOA startup;
    int show = SW_SHOWDEFAULT;
    int result;
    BOOL running = FALSE;

    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        show = startup.wShowWindow;
    result = SaverMain(GetModuleHandleA(NULL), NULL, CommandTail(GetCommandLineA()), show);

    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running ? EXIT_SETTING_LEFT_ON : result;
}
