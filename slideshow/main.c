#include "slideshow.h"

#include <string.h>

#define SAVER_NAME "Quorvex Screen Saver"
#define SETUP_TEXT "No setup necessary for this screen saver!"

/* Every copy holds this named mutex for as long as it runs; the system drops it with the
 * process, so a copy that crashed never blocks the next one. */
#define RUNNING_MARK_NAME "QuorvexSCR2.Running"

static HANDLE RunningMark;

static BOOL AnotherCopyRuns(void) {
    SetLastError(ERROR_SUCCESS);
    RunningMark = CreateMutexA(NULL, FALSE, RUNNING_MARK_NAME);
    return RunningMark != NULL && GetLastError() == ERROR_ALREADY_EXISTS;
}

/* The text after the program's name: a quoted name ends at its closing quote, a bare one at
 * the first blank or tab; the blanks after it do not belong to the tail. */
static const char *CommandTail(void) {
    const char *p = GetCommandLineA();
    if (*p == '"') {
        p++;
        while (*p && *p != '"')
            p++;
        if (*p == '"')
            p++;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            p++;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

void Main(void) {
    const char *tail;
    if (AnotherCopyRuns())
        return;
    tail = CommandTail();
    if (strstr(tail, "/s") != NULL) {
        HideMouse();
        ShowScreenSaver();
        return;
    }
    if (strstr(tail, "/c") != NULL)
        MessageBoxA(NULL, SETUP_TEXT, SAVER_NAME, MB_OK | MB_ICONINFORMATION);
}
