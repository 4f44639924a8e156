/* The password gate of the real velmora.scr under the platform: a test PASSWORD.CPL beside the
 * saver answers from a script and writes its calls to a log; this driver sets the registry
 * value, starts the saver full screen, gives it input as a user would and reads the log.
 *
 *   password_driver.exe SAVER.scr
 *
 * The saver and PASSWORD.CPL (built next to this driver) are copied into a folder of their
 * own, so that the provider lies beside the saver as on a real system. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "helpers.h"

#define FOLDER "C:\\velmora-password"
#define SAVER FOLDER "\\velmora.scr"
#define PROVIDER FOLDER "\\PASSWORD.CPL"
#define LOG FOLDER "\\provider.log"
#define MPR FOLDER "\\MPR.DLL"
#define MPR_LOG FOLDER "\\mpr.log"

static int SetPasswordValue(DWORD value) {
    HKEY key;
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, NULL, 0,
                                  KEY_SET_VALUE, NULL, &key, NULL);

    if (status != ERROR_SUCCESS)
        return 0;
    status = RegSetValueExA(key, "ScreenSaveUsePassword", 0, REG_DWORD, (const BYTE *)&value,
                            sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

/* Calls the provider wrote down so far: one line each. */
static int ProviderCalls(void) {
    FILE *log = fopen(LOG, "r");
    char line[512];
    int calls = 0;

    if (!log)
        return 0;
    while (fgets(line, sizeof line, log))
        if (strncmp(line, "call=", 5) == 0)
            calls++;
    fclose(log);
    return calls;
}

struct Run {
    struct SaverRun process;
    HWND window;
};

/* Starts the saver in the s mode with the provider answering `script`, and waits until its
 * window is up and in front, where keys reach it. */
static int StartWithProvider(struct Scenario *s, struct Run *run, const char *script) {
    const DWORD start = GetTickCount();
    DWORD elapsed;

    run->window = NULL;
    DeleteFileA(LOG);
    SetEnvironmentVariableA("TEST_PROVIDER_SCRIPT", script);
    SetEnvironmentVariableA("TEST_PROVIDER_LOG", LOG);
    if (!Expect(s, StartSaver(&run->process, SAVER, "/s"), "cannot start the saver"))
        return 0;
    run->window = WaitForProcessWindow(&run->process, SAVER_CLASS, APPEAR_MS);
    if (!Expect(s, run->window != NULL, "no saver window appeared"))
        return 0;
    /* The window and the front share one bound: a slow start leaves less time to come up. */
    elapsed = GetTickCount() - start;
    return Expect(s, BecomesForeground(run->window, elapsed < APPEAR_MS ? APPEAR_MS - elapsed : 0),
                  "the saver window never came to the front");
}

static int WaitForCalls(int calls, DWORD ms) {
    const DWORD start = GetTickCount();

    while (ProviderCalls() < calls && GetTickCount() - start < ms)
        Pump(50);
    return ProviderCalls() >= calls;
}

static void ARefusalKeepsTheSaver(void) {
    struct Scenario s = {"a refusal keeps the saver; a later agreement closes it with 0", ""};
    struct Run run = {0};

    if (SetPasswordValue(1) && StartWithProvider(&s, &run, "0,1")) {
        PressKey('A');
        if (Expect(&s, WaitForCalls(1, EXIT_MS), "the provider was not asked")) {
            Expect(&s, StaysOpen(&run.process, run.window, STAY_OPEN_MS),
                   "the saver closed after a refusal");
            PressKey('A');
            Expect(&s, WaitForCalls(2, EXIT_MS), "the provider was not asked again");
            ExpectCleanExit(&s, &run.process);
            Expect(&s, ProviderCalls() == 2, "%d calls of the provider", ProviderCalls());
        }
    }
    EndRun(&run.process);
    ScenarioEnd(&s);
}

static void CloseRequestsDuringTheCheckAreRefused(void) {
    struct Scenario s = {"close requests during a check are refused; the provider decides", ""};
    struct Run run = {0};

    /* The provider runs its own message loop for 5 s before it agrees. */
    if (SetPasswordValue(1) && StartWithProvider(&s, &run, "1@5000")) {
        PressKey('A');
        Pump(500);
        PostMessageA(run.window, WM_CLOSE, 0, 0);
        PressKey('B');
        SendMessageTimeoutA(run.window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 2000, NULL);
        Expect(&s, StaysOpen(&run.process, run.window, STAY_OPEN_MS),
               "the saver closed during the check");
        Expect(&s, ProviderCalls() == 0, "the provider answered early");
        ExpectCleanExit(&s, &run.process);
        Expect(&s, ProviderCalls() == 1, "%d calls of the provider", ProviderCalls());
    }
    EndRun(&run.process);
    ScenarioEnd(&s);
}

static void AnAgreementCloses(void) {
    struct Scenario s = {"an agreement closes the saver with 0", ""};
    struct Run run = {0};

    if (SetPasswordValue(1) && StartWithProvider(&s, &run, "1")) {
        PressKey('A');
        ExpectCleanExit(&s, &run.process);
        Expect(&s, ProviderCalls() == 1, "%d calls of the provider", ProviderCalls());
    }
    EndRun(&run.process);
    ScenarioEnd(&s);
}

static void WithTheValueOffTheProviderIsNeverAsked(void) {
    struct Scenario s = {"with the value off the provider is never asked", ""};
    struct Run run = {0};

    if (SetPasswordValue(0) && StartWithProvider(&s, &run, "0")) {
        PressKey('A');
        ExpectCleanExit(&s, &run.process);
        Expect(&s, ProviderCalls() == 0, "%d calls of the provider", ProviderCalls());
    }
    EndRun(&run.process);
    ScenarioEnd(&s);
}

/* The platform has an MPR.DLL of its own, which it prefers to one in the program's folder
 * unless told otherwise for that program. */
static int PreferMprBesideTheSaver(void) {
    static const char value[] = "native,builtin";
    HKEY key;
    LONG status =
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\velmora.scr\\DllOverrides",
                        0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL);
    if (status != ERROR_SUCCESS)
        return 0;
    status = RegSetValueExA(key, "mpr", 0, REG_SZ, (const BYTE *)value, sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

/* The a mode with the test MPR.DLL beside the saver, preferred to the platform's own: it gets
 * "SCRSAVE", the owner from the command line, 0 and 0, and the saver ends with 0. */
static void TheAModeAsksThePasswordService(void) {
    struct Scenario s = {"the a mode asks MPR.DLL with SCRSAVE, the owner, 0 and 0", ""};
    struct SaverRun run = {0};
    char tail[32], expected[128], line[256] = "";
    HWND owner = CreateWindowExA(0, "STATIC", "Display Properties", WS_POPUP | WS_VISIBLE, 0, 0,
                                 200, 100, NULL, NULL, NULL, NULL);
    FILE *log;

    DeleteFileA(MPR_LOG);
    SetEnvironmentVariableA("TEST_MPR_LOG", MPR_LOG);
    snprintf(tail, sizeof tail, "/a %lu", (unsigned long)(UINT_PTR)owner);
    if (Expect(&s, owner != NULL, "no owner window") &&
        Expect(&s, PreferMprBesideTheSaver(), "cannot set the DLL override") &&
        Expect(&s, StartSaver(&run, SAVER, tail), "cannot start the saver")) {
        ExpectCleanExit(&s, &run);
        log = fopen(MPR_LOG, "r");
        if (Expect(&s, log != NULL, "MPR.DLL was not asked")) {
            if (!fgets(line, sizeof line, log))
                line[0] = 0;
            fclose(log);
            snprintf(expected, sizeof expected,
                     "provider=SCRSAVE owner=%lu reserved1=0 reserved2=0 loaded=1\n",
                     (unsigned long)(UINT_PTR)owner);
            Expect(&s, strcmp(line, expected) == 0, "MPR.DLL got: %s", line);
        }
    }
    EndRun(&run);
    if (owner)
        DestroyWindow(owner);
    ScenarioEnd(&s);
}

/* Puts the saver and the provider built next to this driver into the test folder. */
static int Install(const char *saver) {
    char provider[MAX_PATH];
    char *slash;

    if (!GetModuleFileNameA(NULL, provider, sizeof provider))
        return 0;
    slash = strrchr(provider, '\\');
    if (!slash)
        return 0;
    strcpy(slash + 1, "PASSWORD.CPL");
    CreateDirectoryA(FOLDER, NULL);
    if (!CopyFileA(saver, SAVER, FALSE) || !CopyFileA(provider, PROVIDER, FALSE))
        return 0;
    strcpy(slash + 1, "MPR.DLL");
    return CopyFileA(provider, MPR, FALSE);
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s SAVER.scr\n", argv[0]);
        return 2;
    }
    if (!Install(argv[1])) {
        fprintf(stderr, "cannot put the saver and PASSWORD.CPL into %s (%lu)\n", FOLDER,
                (unsigned long)GetLastError());
        return 2;
    }
    ARefusalKeepsTheSaver();
    CloseRequestsDuringTheCheckAreRefused();
    AnAgreementCloses();
    WithTheValueOffTheProviderIsNeverAsked();
    TheAModeAsksThePasswordService();
    return ReportSummary();
}
