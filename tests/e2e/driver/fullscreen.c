/*
 * Starts the saver full screen and checks its command-line spellings, the shape and class of its
 * window, its answer to a title change and what a second start does. A scenario opens with
 * ScenarioBegin, gets a foreground window from StartFullScreen, makes its checks with Expect and
 * closes the saver through CloseWithKey. EndRun and ScenarioEnd are called whether or not the
 * start succeeded, so a failed scenario is still reported and its process ended.
 */
#include "driver.h"

#include "../probe/class_probe.h"

/* Every spelling of the s mode runs the full-screen saver, and a key ends it normally. */
static const char *const FullScreenTails[] = {"/s", "-s", "s", "S", "//s", "/s extra text"};

/* The key is injected as system input and names no window, so the saver must hold the foreground
   when this is called. */
static void CloseWithKey(struct Scenario *s, struct SaverRun *run) {
    PressKey(VK_SPACE);
    ExpectCleanExit(s, run);
}

static void RunVariant(const char *tail) {
    struct Scenario s;
    struct SaverRun run;
    ScenarioBegin(&s, "mode \"%s\" runs the full-screen saver until a key", tail);
    /* On NULL the reason is already recorded in s, and the process may still be running; EndRun
       deals with that. */
    if (StartFullScreen(&s, &run, SaverProgram, tail))
        CloseWithKey(&s, &run);
    EndRun(&run);
    ScenarioEnd(&s);
}

/* What only the saver's own process can read: cursor, icon and brush of its class. */
static void ExpectClassResources(struct Scenario *s, HWND hwnd) {
    DWORD found = ProbeSaverClass(hwnd);
    /* Without the answered bit the other bits carry no meaning, so nothing more is checked. */
    if (!Expect(s, found & PROBE_ANSWERED, "the class probe did not answer"))
        return;
    /* This bit reports an absence: it must be set for a class without a cursor, unlike the bits
       below. */
    Expect(s, found & PROBE_NO_CURSOR, "the class has a cursor");
    Expect(s, found & PROBE_HAS_ICON, "the class has no icon");
    Expect(s, found & PROBE_ICON_IS_100, "the class icon is not the program's icon 100");
    Expect(s, found & PROBE_ICON_32, "the class icon is not 32 x 32");
    Expect(s, found & PROBE_BLACK_BRUSH, "the class background is not the stock black brush");
}

static void RunWindowShape(void) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    ScenarioBegin(&s, "full-screen window: topmost popup over the whole screen");
    if ((hwnd = StartFullScreen(&s, &run, SaverProgram, "/s")) != NULL) {
        DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
        DWORD exStyle = (DWORD)GetWindowLongA(hwnd, GWL_EXSTYLE);
        DWORD classStyle = (DWORD)GetClassLongA(hwnd, GCL_STYLE);
        int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
        RECT rc;
        GetWindowRect(hwnd, &rc);
        Expect(&s, style == FULL_SCREEN_STYLE, "style 0x%08lx", (unsigned long)style);
        Expect(&s, exStyle & WS_EX_TOPMOST, "extended style 0x%08lx lacks WS_EX_TOPMOST",
               (unsigned long)exStyle);
        Expect(&s, classStyle == SAVER_CLASS_STYLE, "class style %lu", (unsigned long)classStyle);
        /* The window must start at 0,0, so its right and bottom edges equal the screen's width and
           height: 0,0-1920,1080 on a 1920x1080 screen. */
        Expect(&s, rc.left == 0 && rc.top == 0 && rc.right == cx && rc.bottom == cy,
               "window rectangle %ld,%ld-%ld,%ld on a %dx%d screen", rc.left, rc.top, rc.right,
               rc.bottom, cx, cy);
        ExpectClassResources(&s, hwnd);
        CloseWithKey(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

static void RunSetTextIgnored(void) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    ScenarioBegin(&s, "full-screen window keeps its title against WM_SETTEXT");
    if ((hwnd = StartFullScreen(&s, &run, SaverProgram, "/s")) != NULL) {
        /* SendMessageA returns after the saver has handled the message, so the title can be
           checked at once. Default handling would store the text and return 1; a result of 0 shows
           that the saver answers the message itself. */
        LRESULT r = SendMessageA(hwnd, WM_SETTEXT, 0, (LPARAM) "other");
        Expect(&s, r == 0, "WM_SETTEXT returned %ld", (long)r);
        Expect(&s, WindowTextIs(hwnd, FULL_SCREEN_TITLE), "the title changed");
        /* A second run looks the first one up by class and title. */
        Expect(&s, FindWindowA(SAVER_CLASS, FULL_SCREEN_TITLE) == hwnd,
               "the window is no longer found by its class and title");
        CloseWithKey(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

static void RunSecondSaver(void) {
    struct Scenario s;
    struct SaverRun first, second;
    HWND hwnd, other = NULL;
    int most = 0;
    DWORD code = 0, start = 0;
    ScenarioBegin(&s, "a second \"/s\" leaves the running saver alone and ends with 0");
    /* EndRun reads this flag at the end even when the first saver failed to start and StartSaver
       never filled in the second run. */
    second.started = 0;
    if ((hwnd = StartFullScreen(&s, &first, SaverProgram, "/s")) != NULL) {
        /* Take the foreground away, so that bringing the first saver back is the second
         * run's doing. */
        other = CreatePreviewParent();
        if (other)
            SetForegroundWindow(other);
        Expect(&s, other && BecomesForeground(other, FOREGROUND_MS),
               "the driver could not take the foreground from the saver");
        Expect(&s, StartSaver(&second, SaverProgram, "/s"), "cannot start the second saver");
        /* Samples the window count about every 5 ms while the second process lives. A second
           window that came and went would be missed by a single count at the end, so the highest
           count is kept: two windows in one sample make it 2 and fail the scenario. */
        for (start = GetTickCount(); IsRunning(&second) && GetTickCount() - start < EXIT_MS;) {
            int n = CountSaverWindows();
            if (n > most)
                most = n;
            Pump(5);
        }
        /* The loop has already done the waiting. The 1 ms gives WaitForExit one look at the
           process, as a limit of 0 would return before looking. */
        if (Expect(&s, WaitForExit(&second, 1, &code), "the second saver is still running")) {
            Expect(&s, code == 0, "the second saver's exit code is %lu", (unsigned long)code);
            Expect(&s, GetTickCount() - start < QUICK_EXIT_MS, "the second saver took %lu ms",
                   (unsigned long)(GetTickCount() - start));
        }
        Expect(&s, most == 1, "%d saver windows were seen at once", most);
        Expect(&s, IsWindow(hwnd) && IsRunning(&first), "the first saver went away");
        Expect(&s, BecomesForeground(hwnd, FOREGROUND_MS),
               "the first saver was not brought to the foreground");
        /* If the first saver is gone, the key would land in whatever window has the focus. */
        if (IsRunning(&first))
            CloseWithKey(&s, &first);
    }
    EndRun(&second);
    EndRun(&first);
    if (other)
        DestroyPreviewParent(other);
    ScenarioEnd(&s);
}

void RunFullScreenScenarios(void) {
    size_t i;
    for (i = 0; i < sizeof FullScreenTails / sizeof FullScreenTails[0]; i++)
        RunVariant(FullScreenTails[i]);
    RunWindowShape();
    RunSetTextIgnored();
    RunSecondSaver();
}
