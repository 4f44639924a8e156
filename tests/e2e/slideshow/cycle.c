#include "driver.h"

#include <stdio.h>

/* The cycle as a user sees it: which pictures show, read from the screen many times a second
 * for more than two full cycles. */

#define WATCH_MS 16500
#define SHOT_EVERY_MS 50
/* A state seen for less than this is a moment of a repaint: between hiding one area and
 * showing the next, or while the platform brings an area's pixels to the screen a part at a
 * time. Only a state that holds longer is the program's. */
#define TRANSIENT_MS 160
#define TICK_MS 1000
#define TICK_SLACK_MS 350
#define MAX_RUNS 400

#define M AREA_BIT(AREA_MAIN)
#define UL AREA_BIT(AREA_UPPER_LEFT)
#define UR AREA_BIT(AREA_UPPER_RIGHT)
#define LL AREA_BIT(AREA_LOWER_LEFT)
#define LR AREA_BIT(AREA_LOWER_RIGHT)

/* What stays on the screen after each tick, and for how many ticks. The first state also holds
 * the two seconds at the start, before the first tick has changed anything visible. */
static const struct {
    int visible;
    int ticks;
} Cycle[] = {
    {M, 1}, {UL, 1}, {UL | LR, 1}, {UL | LR | LL, 1}, {UL | LR | LL | UR, 1}, {ALL_AREAS, 2},
};
#define CYCLE_STEPS ((int)(sizeof Cycle / sizeof Cycle[0]))

struct StateRun {
    int visible; /* VISIBLE_UNCLEAR also for a shot that breaks the layout */
    DWORD first, last;
    char why[160]; /* the first broken rule of an unclear run, if any */
};

/* With all five shown, the quadrant pictures show in full wherever the middle one leaves
 * them uncovered, each at its own size. Read at every such shot: one shot may catch an area
 * half brought to the screen, so only a state that holds decides. */
static int CheckQuadrantsInFull(const struct Shot *shot, char *why, size_t size) {
    static const POINT origin[AREA_COUNT] = {
        {208, 152}, {64, 32}, {424, 32}, {64, 296}, {424, 296}};
    int area, x, y, width, height;
    for (area = AREA_UPPER_LEFT; area < AREA_COUNT; area++) {
        PictureSize(area, &width, &height);
        for (y = 0; y < height; y += 7)
            for (x = 0; x < width; x += 7) {
                int sx = origin[area].x + x, sy = origin[area].y + y;
                if (sx >= 208 && sx < 617 && sy >= 152 && sy < 449)
                    continue;
                if (!AreaShownAt(shot, area, x, y)) {
                    snprintf(why, size, "%s does not show its picture at %d,%d of its area",
                             AreaName(area), x, y);
                    return 0;
                }
            }
    }
    return 1;
}

/* The set of areas a shot shows, or VISIBLE_UNCLEAR with the rule it breaks: black outside
 * the areas, the one on top where two overlap, and all four quadrants whole with all five. */
static int ShownState(const struct Shot *shot, char *why, size_t size) {
    int visible = VisibleAreas(shot);
    why[0] = 0;
    if (visible == VISIBLE_UNCLEAR)
        return visible;
    if (!CheckBlackOutside(shot, why, size) || !CheckOverlaps(shot, visible, why, size) ||
        (visible == ALL_AREAS && !CheckQuadrantsInFull(shot, why, size)))
        return VISIBLE_UNCLEAR;
    return visible;
}

static int Watch(struct Scenario *s, struct StateRun *runs, int *count) {
    struct Shot shot;
    char why[160];
    DWORD start = GetTickCount();
    int n = 0;
    while (GetTickCount() - start < WATCH_MS) {
        int visible;
        if (!Expect(s, TakeShot(&shot), "cannot copy the screen"))
            return 0;
        visible = ShownState(&shot, why, sizeof why);
        /* The watch begins with the first picture; before it the window is still being drawn. */
        if (n == 0 && visible <= 0) {
            Pump(10);
            continue;
        }
        if (n > 0 && runs[n - 1].visible == visible) {
            runs[n - 1].last = shot.at;
            if (!runs[n - 1].why[0])
                snprintf(runs[n - 1].why, sizeof runs[n - 1].why, "%s", why);
        } else if (n < MAX_RUNS) {
            runs[n].visible = visible;
            runs[n].first = runs[n].last = shot.at;
            snprintf(runs[n].why, sizeof runs[n].why, "%s", why);
            n++;
        }
        Pump(SHOT_EVERY_MS);
    }
    *count = n;
    return !ScenarioFailed(s);
}

/* Drops the short states between two steps and joins what they split. */
static int Settle(struct StateRun *runs, int n) {
    int kept = 0, i;
    for (i = 0; i < n; i++) {
        if (runs[i].last - runs[i].first < TRANSIENT_MS && i > 0 && i < n - 1)
            continue;
        if (kept > 0 && runs[kept - 1].visible == runs[i].visible)
            runs[kept - 1].last = runs[i].last;
        else
            runs[kept++] = runs[i];
    }
    return kept;
}

static void CheckSequence(struct Scenario *s, const struct StateRun *runs, int n) {
    char seen[96], expected[96];
    int i, step;
    DescribeVisible(runs[0].visible, seen, sizeof seen);
    if (!Expect(s, runs[0].visible == M, "the slideshow began with %s", seen))
        return;
    for (i = 1, step = 0; i < n; i++) {
        int next = (step + 1) % CYCLE_STEPS;
        DescribeVisible(runs[i].visible, seen, sizeof seen);
        DescribeVisible(Cycle[next].visible, expected, sizeof expected);
        if (!Expect(s, runs[i].visible == Cycle[next].visible,
                    "step %d showed %s for %lu ms%s%s, expected %s", i, seen,
                    (unsigned long)(runs[i].last - runs[i].first), runs[i].why[0] ? ": " : "",
                    runs[i].why, expected))
            return;
        /* A step lasts from its first sight to the next one's. The first step is seen only
         * once the window is up, and the last is cut off by the end of the watch. */
        if (i >= 2) {
            long lasted = (long)(runs[i].first - runs[i - 1].first);
            long want = Cycle[step].ticks * TICK_MS;
            if (!Expect(s, lasted > want - TICK_SLACK_MS && lasted < want + TICK_SLACK_MS,
                        "step %d lasted %ld ms, expected %ld", i - 1, lasted, want))
                return;
        }
        step = next;
    }
    Expect(s, n >= 12, "only %d steps in %u ms", n, WATCH_MS);
}

static void RunCycle(void) {
    static struct StateRun runs[MAX_RUNS];
    struct Scenario s;
    struct SaverRun run;
    int n = 0;
    ScenarioBegin(&s, "the seven-step cycle on the screen: middle, upper left, lower right, "
                      "lower left, upper right, all five for two seconds, again");
    if (Expect(&s, LoadLayout(), "cannot read the pictures from %s", SaverProgram) &&
        StartSlideshow(&s, &run, "/s") != NULL && Watch(&s, runs, &n)) {
        n = Settle(runs, n);
        CheckSequence(&s, runs, n);
        Expect(&s, IsRunning(&run), "the slideshow ended by itself");
        PressKey(VK_SPACE);
        ExpectCleanExit(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

void RunCycleScenarios(void) {
    RunCycle();
}
