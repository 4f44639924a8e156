/* What the command line says: the tail behind the program name and window handles in it. */
#include "shell.h"

LPSTR CommandTail(LPSTR commandLine) {
    LPSTR p = commandLine;

    if (*p == '"') {
        /* A quoted program name may hold blanks; step over double-byte characters whole. */
        p++;
        while (*p != '\0' && *p != '"')
            p = CharNextA(p);
        if (*p == '"')
            p++;
    } else {
        while ((unsigned char)*p > ' ')
            p++;
    }
    while (*p != '\0' && (unsigned char)*p <= ' ')
        p++;
    return p;
}

HWND ParseWindowHandle(LPCSTR text) {
    DWORD value = 0;

    /* Handles travel as 32-bit numbers; longer numbers wrap as the system's own parser does. */
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + (DWORD)(*text - '0');
        text++;
    }
    return (HWND)(UINT_PTR)value;
}
