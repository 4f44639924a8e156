/*
 * Checks how the command-line tail picks what the program does: end silently, show the settings
 * box, or run the slideshow. One scenario runs for each tail in the three tables, then two more
 * start a second copy beside a running slideshow. A scenario watches the windows of its own
 * process from outside and passes through EndRun before ScenarioEnd, so a program that hangs is
 * not left running into the next one.
 */
#include "driver.h"

#include <stdio.h>
#include <string.h>

/* Tails with neither marker: the program ends at once and shows nothing. */
static const char *const SilentTails[] = {"", "/S", "/C", "/p 1234", "/x", "/l 1234", "s c"};

/* Tails that ask for the settings: only the substring counts. */
static const char *const SettingsTails[] = {"/c", "/c:1234", "x/cy", "/C /c"};

/* Tails that run the slideshow: "/s" anywhere, and before "/c" whatever their order. */
static const char *const SlideshowTails[] = {"/s", "/c /s", "/s /c", "x/sy"};

/* Polls for windows during the whole life of the process, since one that flashes up and vanishes
   would be missed by a single look at the end. */
static void RunSilent(const char *tail) {
    struct Scenario s;
    struct SaverRun run;
    DWORD code = 0, start;
    int shown = 0;
    ScenarioBegin(&s, "tail \"%s\" ends at once without a window", tail);
    if (Expect(&s, StartSaver(&run, SaverProgram, tail), "cannot start %s", SaverProgram)) {
        for (start = GetTickCount(); IsRunning(&run) && GetTickCount() - start < EXIT_MS;) {
            if (FindProcessWindow(run.pi.dwProcessId, NULL))
                shown = 1;
            Pump(5);
        }
        /* The loop has done the waiting, so this call mainly fetches the exit code. The limit is 1
           and not 0 because WaitForExit gives up before looking at the process once the elapsed
           time reaches the limit, which with 0 is at once. */
        if (Expect(&s, WaitForExit(&run, 1, &code), "still running after %u ms", EXIT_MS))
            Expect(&s, code == 0, "exit code %lu, expected 0", (unsigned long)code);
        Expect(&s, !shown, "a window was shown");
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

struct ChildTexts {
    int statics, buttons, matchingText;
    HWND ok;
};

/* Called by EnumChildWindows for the controls of the message box; the tallies go to the ChildTexts
   behind lp. Hidden buttons are left out, so buttons == 1 means one that the user can see. */
static BOOL CALLBACK VisitChild(HWND child, LPARAM lp) {
    struct ChildTexts *t = (struct ChildTexts *)lp;
    char cls[64], text[256];
    GetClassNameA(child, cls, sizeof cls);
    text[0] = 0;
    /* GetWindowTextA gives another process's stored caption only; ask the control itself. */
    SendMessageA(child, WM_GETTEXT, sizeof text, (LPARAM)text);
    if (lstrcmpiA(cls, "Static") == 0) {
        t->statics++;
        if (strcmp(text, SETUP_TEXT) == 0)
            t->matchingText++;
    } else if (lstrcmpiA(cls, "Button") == 0 && IsWindowVisible(child)) {
        t->buttons++;
        if (GetDlgCtrlID(child) == IDOK)
            t->ok = child;
    }
    return TRUE;
}

static void RunSettings(const char *tail) {
    struct Scenario s;
    struct SaverRun run;
    HWND box;
    ScenarioBegin(&s, "tail \"%s\" shows the settings message box until OK", tail);
    if (Expect(&s, StartSaver(&run, SaverProgram, tail), "cannot start %s", SaverProgram) &&
        Expect(&s, (box = WaitForProcessWindow(&run, DIALOG_CLASS, APPEAR_MS)) != NULL,
               "no message box appeared")) {
        struct ChildTexts t = {0, 0, 0, NULL};
        EnumChildWindows(box, VisitChild, (LPARAM)&t);
        Expect(&s, WindowTextIs(box, SAVER_NAME), "the box is not titled \"" SAVER_NAME "\"");
        Expect(&s, t.matchingText == 1, "no static text reads \"" SETUP_TEXT "\"");
        /* The information icon is a second static control beside the text. */
        Expect(&s, t.statics == 2, "%d static controls: the information icon is missing",
               t.statics);
        Expect(&s, t.buttons == 1 && t.ok != NULL, "%d buttons, expected OK alone", t.buttons);
        Expect(&s, FindProcessWindow(run.pi.dwProcessId, SLIDESHOW_CLASS) == NULL,
               "the slideshow window is open as well");
        /* The box has to outlast this pause by itself; only then is OK pressed, so the exit that
           follows is the answer to the button. */
        Pump(STAYS_MS);
        Expect(&s, IsRunning(&run), "the program ended while the box was open");
        /* Posted, not sent, so the driver does not wait on the box's handler. It carries what a
           click on OK would send the dialog: IDOK with BN_CLICKED and the button's handle. */
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)t.ok);
        ExpectCleanExit(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

static void RunSlideshowTail(const char *tail) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    ScenarioBegin(&s, "tail \"%s\" runs the slideshow", tail);
    if ((hwnd = StartSlideshow(&s, &run, tail)) != NULL) {
        Expect(&s, FindProcessWindow(run.pi.dwProcessId, DIALOG_CLASS) == NULL,
               "a message box is open as well");
        PressKey(VK_SPACE);
        ExpectCleanExit(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

/* A copy started while the slideshow runs ends at once, whatever it was asked to do, and the
 * running slideshow goes on. */
static void RunSecondCopy(const char *tail) {
    struct Scenario s;
    struct SaverRun first, second;
    HWND hwnd;
    DWORD code = 0, start;
    int most = 0, boxes = 0;
    ScenarioBegin(&s, "a second copy with \"%s\" ends at once beside a running slideshow", tail);
    /* EndRun below is reached even if the first copy fails to come up and the second is never
       started; started = 0 turns that call into a no-op. */
    second.started = 0;
    if ((hwnd = StartSlideshow(&s, &first, "/s")) != NULL &&
        Expect(&s, StartSaver(&second, SaverProgram, tail), "cannot start the second copy")) {
        for (start = GetTickCount(); IsRunning(&second) && GetTickCount() - start < EXIT_MS;) {
            /* Counts over the windows of every process, so the running slideshow gives 1 and a
               second slideshow window beside it would raise most to 2. */
            int n = CountWindowsOfClass(SLIDESHOW_CLASS);
            if (n > most)
                most = n;
            if (FindProcessWindow(second.pi.dwProcessId, NULL))
                boxes = 1;
            Pump(5);
        }
        if (Expect(&s, WaitForExit(&second, 1, &code), "the second copy is still running"))
            Expect(&s, code == 0, "the second copy's exit code is %lu", (unsigned long)code);
        Expect(&s, most == 1, "%d slideshow windows were seen at once", most);
        Expect(&s, !boxes, "the second copy showed a window");
        Expect(&s, IsRunning(&first) && IsWindow(hwnd), "the first slideshow went away");
        PressKey(VK_SPACE);
        ExpectCleanExit(&s, &first);
    }
    EndRun(&second);
    EndRun(&first);
    ScenarioEnd(&s);
}

void RunModeScenarios(void) {
    size_t i;
    for (i = 0; i < sizeof SilentTails / sizeof SilentTails[0]; i++)
        RunSilent(SilentTails[i]);
    for (i = 0; i < sizeof SettingsTails / sizeof SettingsTails[0]; i++)
        RunSettings(SettingsTails[i]);
    for (i = 0; i < sizeof SlideshowTails / sizeof SlideshowTails[0]; i++)
        RunSlideshowTail(SlideshowTails[i]);
    RunSecondCopy("/s");
    RunSecondCopy("/c");
}
