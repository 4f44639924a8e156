#include "driver.h"

#include <stdio.h>

/* Over the middle picture, over the upper-left picture (shown from the second tick on), and
 * over the black margin. */
#define OVER_MIDDLE 412, 300
#define OVER_UPPER_LEFT 100, 100
#define OVER_BLACK 900, 600

enum InputKind { KEY, BUTTON };

/* Any key or any button ends the slideshow at once, in any step of the cycle and wherever the
 * pointer is. */
static const struct EndCase {
    const char *what;
    enum InputKind kind;
    WORD vk;
    DWORD down, up;
    int x, y;
    DWORD afterMs; /* from the window's appearance */
} EndCases[] = {
    {"space key", KEY, VK_SPACE, 0, 0, OVER_BLACK, 500},
    {"shift key", KEY, VK_SHIFT, 0, 0, OVER_BLACK, 2500},
    {"alt key", KEY, VK_MENU, 0, 0, OVER_BLACK, 6300},
    {"left button over the middle picture", BUTTON, 0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP,
     OVER_MIDDLE, 500},
    {"right button over the upper-left picture", BUTTON, 0, MOUSEEVENTF_RIGHTDOWN,
     MOUSEEVENTF_RIGHTUP, OVER_UPPER_LEFT, 2500},
    {"middle button over black", BUTTON, 0, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP,
     OVER_BLACK, 4500},
};

static void RunEnd(const struct EndCase *c) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    ScenarioBegin(&s, "%s after %lu ms ends the slideshow", c->what, (unsigned long)c->afterMs);
    MoveCursorTo(c->x, c->y);
    if ((hwnd = StartSlideshow(&s, &run, "/s")) != NULL) {
        Pump(c->afterMs);
        if (Expect(&s, IsRunning(&run) && IsWindow(hwnd), "the slideshow ended before the input")) {
            if (c->kind == KEY)
                PressKey(c->vk);
            else
                Click(c->down, c->up);
            ExpectCleanExit(&s, &run);
        }
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

/* Moves the pointer by dx, dy and gives the program time to see it as a move of its own. */
static void Step(POINT *at, int dx, int dy) {
    at->x += dx;
    at->y += dy;
    MoveCursorTo(at->x, at->y);
    Pump(100);
}

/* Steps of 3 pixels on both axes never end it, however far they go in all; 4 on one axis
 * does, over a picture or over black alike. */
static const struct MoveCase {
    const char *where;
    int x, y;
    int endDx, endDy;
} MoveCases[] = {
    {"over the middle picture", OVER_MIDDLE, 4, 0},
    {"over black", OVER_BLACK, 0, -4},
};

static void RunMove(const struct MoveCase *c) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    POINT at = {c->x, c->y};
    int i;
    ScenarioBegin(&s, "pointer %s: steps of 3 pixels stay, %d,%d ends", c->where, c->endDx,
                  c->endDy);
    MoveCursorTo(at.x, at.y);
    if ((hwnd = StartSlideshow(&s, &run, "/s")) != NULL) {
        Pump(700);
        /* Whatever the program has seen so far, this is close enough to record a position. */
        Step(&at, 1, 1);
        Step(&at, 3, 3);
        if (Expect(&s, StaysOpen(&run, hwnd, STAYS_MS), "a move of 3,3 ended the slideshow")) {
            for (i = 0; i < 15; i++)
                Step(&at, 3, i % 2 ? 3 : -3);
            for (i = 0; i < 15; i++)
                Step(&at, -3, 0);
            if (Expect(&s, StaysOpen(&run, hwnd, STAYS_MS), "slow travel ended the slideshow")) {
                Step(&at, c->endDx, c->endDy);
                ExpectCleanExit(&s, &run);
            }
        }
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

/* While the recorded position lies in the leftmost column, the next move is only recorded,
 * however far it goes; the one after it is tested again. */
static void RunLeftEdge(void) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    POINT at = {0, 300};
    ScenarioBegin(&s, "pointer at the left edge: the next jump is only recorded, the one after "
                      "it ends");
    MoveCursorTo(at.x, at.y);
    if ((hwnd = StartSlideshow(&s, &run, "/s")) != NULL) {
        Pump(700);
        Step(&at, 0, 20);
        if (Expect(&s, StaysOpen(&run, hwnd, STAYS_MS), "a jump from x 0 ended the slideshow")) {
            Step(&at, 40, 0);
            if (Expect(&s, StaysOpen(&run, hwnd, STAYS_MS),
                       "a jump away from x 0 ended the slideshow")) {
                Step(&at, 10, 0);
                ExpectCleanExit(&s, &run);
            }
        }
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

void RunInputScenarios(void) {
    size_t i;
    for (i = 0; i < sizeof EndCases / sizeof EndCases[0]; i++)
        RunEnd(&EndCases[i]);
    for (i = 0; i < sizeof MoveCases / sizeof MoveCases[0]; i++)
        RunMove(&MoveCases[i]);
    RunLeftEdge();
}
