/* The program's main routine: one job per process, chosen by the command line, under a guard. */
#include "shell.h"

HINSTANCE ModuleInstance;

/* Where a handled fault resumes: a register-only jump, since the platform unwinds nothing here. */
static void *FaultResume[5];
static DWORD FaultCode;
static LONG ReportingFault;

static LONG WINAPI SaverFaultFilter(EXCEPTION_POINTERS *info) {
    LONG answer;

    /* The platform's report asks the top-level filter again: let it make its own decision. */
    if (ReportingFault)
        return EXCEPTION_CONTINUE_SEARCH;
    ReportingFault = 1;
    answer = UnhandledExceptionFilter(info);
    ReportingFault = 0;
    if (answer != EXCEPTION_EXECUTE_HANDLER)
        return answer;
    FaultCode = info->ExceptionRecord->ExceptionCode;
    __builtin_longjmp(FaultResume, 1);
}

static LPCSTR SkipBlanks(LPCSTR p) {
    while (*p == ' ')
        p++;
    return p;
}

static int RunJob(LPCSTR tail) {
    LPCSTR p = tail;

    while (*p == ' ' || *p == '-' || *p == '/')
        p++;
    switch (*p) {
    case '\0':
        return RunConfigure(NULL);
    case 's':
    case 'S':
        return RunSaverWindow(NULL);
    case 'c':
    case 'C':
        return RunConfigure(GetForegroundWindow());
    case 'p':
    case 'P':
    case 'l':
    case 'L':
        return RunPreview(SkipBlanks(p + 1));
    case 'a':
    case 'A':
        return RunChangePassword(SkipBlanks(p + 1));
    default:
        return -1;
    }
}

int SaverMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show) {
    static LPTOP_LEVEL_EXCEPTION_FILTER previousFilter;
    static int result;

    ModuleInstance = instance;
    previousFilter = SetUnhandledExceptionFilter(SaverFaultFilter);
    if (__builtin_setjmp(FaultResume) == 0) {
        result = RunJob(tail);
    } else {
        /* The job died: the system must not go on counting a screen saver as running. */
        SetSaverRunning(0);
        result = (int)FaultCode;
    }
    SetUnhandledExceptionFilter(previousFilter);
    return result;
}
