#include "driver.h"

/* The pointer rests here while a saver starts, so that the saver's reference position is
 * known; every movement below is measured from it. */
#define REF_X 400
#define REF_Y 300

struct Move {
    int dx, dy;
};

/* Each of these sums to 5 over both axes: one pixel more than the saver tolerates. */
static const struct Move ClosingMoves[] = {{5, 0}, {-5, 0}, {2, -3}};

struct Posted {
    UINT message;
    const char *name;
};

/* Only the down messages close; their counterparts and double clicks must not. */
static const struct Posted HarmlessMessages[] = {
    {WM_KEYUP, "WM_KEYUP"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
};

/* System commands that would otherwise switch away from the saver or start another one. */
static const struct Posted SwallowedCommands[] = {
    {SC_SCREENSAVE, "SC_SCREENSAVE"},
    {SC_NEXTWINDOW, "SC_NEXTWINDOW"},
    {SC_PREVWINDOW, "SC_PREVWINDOW"},
};

static HWND StartAtReference(struct Scenario *s, struct SaverRun *run) {
    HWND hwnd;
    MoveCursorTo(REF_X, REF_Y);
    Pump(100);
    hwnd = StartFullScreen(s, run, SaverProgram, "/s");
    /* Let the saver settle before the first input is judged. */
    if (hwnd)
        Pump(200);
    return hwnd;
}

static void ExpectStays(struct Scenario *s, struct SaverRun *run, HWND hwnd, const char *after) {
    Expect(s, StaysOpen(run, hwnd, STAY_OPEN_MS), "the saver closed after %s", after);
}

/* Closes a saver that must still be open, and expects the normal end. */
static void CloseFromOutside(struct Scenario *s, struct SaverRun *run, HWND hwnd) {
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    ExpectCleanExit(s, run);
}

static void RunKey(void) {
    struct Scenario s;
    struct SaverRun run;
    ScenarioBegin(&s, "a key press closes the full-screen saver");
    if (StartAtReference(&s, &run)) {
        PressKey('A');
        ExpectCleanExit(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

static void RunClick(void) {
    struct Scenario s;
    struct SaverRun run;
    ScenarioBegin(&s, "a click closes the full-screen saver");
    if (StartAtReference(&s, &run)) {
        ClickLeft();
        ExpectCleanExit(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

static void RunSmallMovesAddUp(void) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    ScenarioBegin(&s, "moving (+3,+1) keeps the saver, one pixel further closes it");
    if ((hwnd = StartAtReference(&s, &run)) != NULL) {
        MoveCursorTo(REF_X + 3, REF_Y + 1);
        ExpectStays(&s, &run, hwnd, "a movement of 4");
        if (!ScenarioFailed(&s)) {
            MoveCursorTo(REF_X + 4, REF_Y + 1);
            ExpectCleanExit(&s, &run);
        }
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

static void RunClosingMove(const struct Move *m) {
    struct Scenario s;
    struct SaverRun run;
    ScenarioBegin(&s, "moving (%+d,%+d) closes the full-screen saver", m->dx, m->dy);
    if (StartAtReference(&s, &run)) {
        MoveCursorTo(REF_X + m->dx, REF_Y + m->dy);
        ExpectCleanExit(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

static void RunHarmlessMessage(const struct Posted *p) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    ScenarioBegin(&s, "a posted %s keeps the full-screen saver", p->name);
    if ((hwnd = StartAtReference(&s, &run)) != NULL) {
        PostMessageA(hwnd, p->message, 0, MAKELPARAM(REF_X, REF_Y));
        ExpectStays(&s, &run, hwnd, p->name);
        if (!ScenarioFailed(&s))
            CloseFromOutside(&s, &run, hwnd);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

static void RunSwallowedCommand(const struct Posted *p) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    ScenarioBegin(&s, "WM_SYSCOMMAND %s returns 0 and the saver stays", p->name);
    if ((hwnd = StartAtReference(&s, &run)) != NULL) {
        LRESULT r = SendMessageA(hwnd, WM_SYSCOMMAND, p->message, 0);
        Expect(&s, r == 0, "it returned %ld", (long)r);
        ExpectStays(&s, &run, hwnd, p->name);
        if (!ScenarioFailed(&s))
            CloseFromOutside(&s, &run, hwnd);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

void RunDismissalScenarios(void) {
    size_t i;
    RunKey();
    RunClick();
    RunSmallMovesAddUp();
    for (i = 0; i < sizeof ClosingMoves / sizeof ClosingMoves[0]; i++)
        RunClosingMove(&ClosingMoves[i]);
    for (i = 0; i < sizeof HarmlessMessages / sizeof HarmlessMessages[0]; i++)
        RunHarmlessMessage(&HarmlessMessages[i]);
    for (i = 0; i < sizeof SwallowedCommands / sizeof SwallowedCommands[0]; i++)
        RunSwallowedCommand(&SwallowedCommands[i]);
}
