/* Start-up: hand SaverMain the command line's tail and the show state, exit with its result. */
#include <string.h>

#include "shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR ignoredTail, int ignoredShow) {
    STARTUPINFOA startup;
    int show = SW_SHOWDEFAULT;

    /* The tail is cut from the raw command line here, by the saver's own rules. */
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        show = startup.wShowWindow;
    return SaverMain(GetModuleHandleA(NULL), NULL, CommandTail(GetCommandLineA()), show);
}
