/* The profile readings of tests/support/profile_cases.h from the platform itself: each case's
 * bytes go into velmora.ini in the Windows directory, and GetPrivateProfileStringA or
 * GetPrivateProfileIntA must give what the host's profile tests expect of the runtime.
 *
 *   profile_driver.exe [SAVER.scr]   (the saver run-wine.sh passes is not needed) */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "profile_cases.h"
#include "report.h"

#define INI_NAME "velmora.ini"

/* Gives one reading a scenario of its own, so a failed case is counted and the cases after it
   still run. */
static void Report(const char *what, int ok, const char *got, const char *expected) {
    struct Scenario s;

    ScenarioBegin(&s, "%s", what);
    Expect(&s, ok, "\"%s\", expected \"%s\"", got, expected);
    ScenarioEnd(&s);
}

/* Returns 1 only when all length bytes reached the file, so a case never reads an incomplete one. */
static int Store(const char *bytes, size_t length) {
    char path[MAX_PATH];
    HANDLE file;
    DWORD written = 0;
    UINT n = GetWindowsDirectoryA(path, MAX_PATH);
    /* The joined literal takes 13 bytes with its terminator, so a directory path of up to 247
       characters fits in the 260 of MAX_PATH. */
    if (n == 0 || n + sizeof "\\" INI_NAME > MAX_PATH)
        return 0;
    strcat(path, "\\" INI_NAME);
    /* CREATE_ALWAYS empties an existing file, so nothing of the previous case remains behind
       shorter content. The handle shares no access, so it must be closed before the profile call
       reads the file. */
    file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    WriteFile(file, bytes, (DWORD)length, &written, NULL);
    CloseHandle(file);
    return written == length;
}

int main(void) {
    size_t i;
    for (i = 0; i < sizeof ProfileStringCases / sizeof ProfileStringCases[0]; i++) {
        const struct ProfileStringCase *c = &ProfileStringCases[i];
        char got[256];
        if (!Store(c->content, c->length)) {
            Report(c->what, 0, "(the file could not be written)", c->expected);
            continue;
        }
        /* A file name without a path makes the platform look in the Windows directory, which is
           where Store has just written. */
        GetPrivateProfileStringA(PROFILE_SECTION, c->key, PROFILE_DEFAULT, got, sizeof got,
                                 INI_NAME);
        Report(c->what, strcmp(got, c->expected) == 0, got, c->expected);
    }
    for (i = 0; i < sizeof ProfileIntCases / sizeof ProfileIntCases[0]; i++) {
        const struct ProfileIntCase *c = &ProfileIntCases[i];
        char got[16], expected[16];
        UINT value;
        snprintf(expected, sizeof expected, "%u", c->expected);
        if (!Store(c->content, c->length)) {
            Report(c->what, 0, "(the file could not be written)", expected);
            continue;
        }
        /* The numbers themselves decide the result; their decimal texts serve only the report. */
        value = GetPrivateProfileIntA(PROFILE_SECTION, c->key, c->fallback, INI_NAME);
        snprintf(got, sizeof got, "%u", value);
        Report(c->what, value == c->expected, got, expected);
    }
    return ReportSummary();
}
