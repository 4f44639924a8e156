#include "display.h"

#include <stdio.h>

/* Long enough for the first step after the window shows, on a busy machine. */
#define FIRST_LOOK_MS 3000
/* Shots until one is clean: a shot taken in the middle of a step can show the new place
 * drawn and the old strips not yet painted. */
#define SHOT_RETRY_MS 1500

struct Sample {
    DWORD at;
    int x, y;
};

static int LookFor(struct Scenario *s, const struct Picture *picture, DWORD ms,
                   struct Sample *sample, const char *when) {
    char why[512] = "cannot copy the screen";
    DWORD start = GetTickCount();
    struct Shot shot;
    for (;;) {
        if (TakeShot(&shot) &&
            FindPicture(&shot, picture, &sample->x, &sample->y, why, sizeof why)) {
            sample->at = shot.at;
            return 1;
        }
        if (GetTickCount() - start >= ms)
            return Expect(s, 0, "%s: %s", when, why);
        Pump(30);
    }
}

/* From (1, 1) every step adds one to both coordinates until the first bounce, which is far
 * away on this screen: the corner stays on the diagonal and moves one pixel per interval.
 * Steps that fall between two shots only shift it further along. */
static void ExpectWalk(struct Scenario *s, const struct Picture *picture, DWORD speed) {
    struct Sample a, b, c;
    DWORD elapsed;
    int steps;
    if (!LookFor(s, picture, FIRST_LOOK_MS, &a, "first look"))
        return;
    Pump(4 * speed);
    if (!LookFor(s, picture, SHOT_RETRY_MS, &b, "second look"))
        return;
    Pump(5 * speed);
    if (!LookFor(s, picture, SHOT_RETRY_MS, &c, "third look"))
        return;
    if (!Expect(s, a.x == a.y && b.x == b.y && c.x == c.y,
                "the corner left the diagonal: %d,%d then %d,%d then %d,%d", a.x, a.y, b.x, b.y,
                c.x, c.y) ||
        !Expect(s, a.x < b.x && b.x < c.x,
                "the corner did not move on: %d,%d then %d,%d then %d,%d", a.x, a.y, b.x, b.y, c.x,
                c.y))
        return;
    /* At most one step per interval, and not far behind it. */
    elapsed = c.at - a.at;
    steps = c.x - a.x;
    Expect(s, (DWORD)steps * speed <= elapsed + 2 * speed && (DWORD)steps * speed * 2 >= elapsed,
           "%d steps in %lu ms at an interval of %lu ms", steps, (unsigned long)elapsed,
           (unsigned long)speed);
}

static void CloseWithKey(struct Scenario *s, struct SaverRun *run) {
    PressKey(VK_SPACE);
    ExpectCleanExit(s, run);
}

static void ShowAndWalk(struct Scenario *s, const struct Picture *picture, DWORD speed) {
    struct SaverRun run;
    if (StartFullScreen(s, &run, SaverProgram, "/s")) {
        ExpectWalk(s, picture, speed);
        CloseWithKey(s, &run);
    }
    EndRun(&run);
}

/* Waits up to ms for the whole screen to be black; with 0, reads it once. */
static void ExpectBlack(struct Scenario *s, DWORD ms, const char *when) {
    char why[512] = "cannot copy the screen";
    DWORD start = GetTickCount();
    struct Shot shot;
    for (;;) {
        if (TakeShot(&shot) && ScreenIsBlack(&shot, why, sizeof why))
            return;
        if (GetTickCount() - start >= ms) {
            Expect(s, 0, "%s: %s", when, why);
            return;
        }
        Pump(30);
    }
}

/* Nothing to show is no reason to end: the saver stays, black, until the user comes back. */
static void StaysBlack(struct Scenario *s) {
    struct SaverRun run;
    HWND hwnd = StartFullScreen(s, &run, SaverProgram, "/s");
    if (hwnd) {
        ExpectBlack(s, FIRST_LOOK_MS, "at the start");
        if (Expect(s, StaysOpen(&run, hwnd, STAY_OPEN_MS), "the saver went away within %u ms",
                   STAY_OPEN_MS)) {
            ExpectBlack(s, 0, "later");
            CloseWithKey(s, &run);
        }
    }
    EndRun(&run);
}

static int PrepareSettings(struct Scenario *s, const char *bitFile, DWORD speed) {
    ForgetSettings();
    return Expect(s, WriteSetting("BitFile", bitFile) && WriteSpeed(speed),
                  "cannot write " INI_FILE);
}

void RunPictureScenarios(void) {
    int i;
    RemoveInstalledFiles();
    EnterFolder(WindowsFolder());
    for (i = 0; i < PictureCount(); i++) {
        const struct Picture *picture = PictureAt(i);
        struct Scenario s;
        char media[80], path[MAX_PATH];
        if (picture->role != ROLE_SHOW)
            continue;
        ScenarioBegin(&s, "%s.bmp shows pixel for pixel and moves diagonally", picture->name);
        snprintf(media, sizeof media, "%s.bmp", picture->name);
        if (Expect(&s, CopyToPrefix(media, path, sizeof path), "cannot copy %s to %s", media,
                   PICTURE_DIR) &&
            PrepareSettings(&s, path, TEST_SPEED))
            ShowAndWalk(&s, picture, TEST_SPEED);
        ScenarioEnd(&s);
    }
}

void RunMissingScenario(void) {
    struct Scenario s;
    ScenarioBegin(&s, "a missing bitmap leaves the screen black and the saver running");
    RemoveInstalledFiles();
    EnterFolder(WindowsFolder());
    if (PrepareSettings(&s, "C:\\no such folder\\no such picture.bmp", TEST_SPEED))
        StaysBlack(&s);
    ScenarioEnd(&s);
}

void RunFallbackScenarios(void) {
    const struct Picture *picture = PictureOfRole(ROLE_FALLBACK);
    char media[80];
    struct Scenario s;

    ScenarioBegin(&s, "an empty BitFile shows \\Program Files\\Velmora\\velmora.bmp of drive C:");
    if (Expect(&s, picture != NULL, "no fallback picture was made")) {
        snprintf(media, sizeof media, "%s.bmp", picture->name);
        /* Started from the Windows folder: a path taken from the current folder instead of
         * the root of the drive would miss. */
        if (Expect(&s, InstallFiles(media, NULL), "cannot install the picture in " INSTALL_DIR) &&
            Expect(&s, EnterFolder(WindowsFolder()), "cannot enter %s", WindowsFolder()) &&
            PrepareSettings(&s, "", TEST_SPEED))
            ShowAndWalk(&s, picture, TEST_SPEED);
    }
    ScenarioEnd(&s);

    /* The same settings from a folder on another drive, which has no such file. */
    ScenarioBegin(&s, "an empty BitFile looks on the current drive only");
    if (Expect(&s, EnterFolder(MediaFolder()), "cannot enter %s", MediaFolder()) &&
        PrepareSettings(&s, "", TEST_SPEED))
        StaysBlack(&s);
    EnterFolder(WindowsFolder());
    RemoveInstalledFiles();
    ScenarioEnd(&s);
}

void RunShippedScenario(void) {
    const struct Picture *picture = PictureOfRole(ROLE_SHIPPED);
    char media[80];
    struct Scenario s;
    ScenarioBegin(&s, "no settings file: the installed picture shows and moves at 500 ms");
    if (Expect(&s, picture != NULL, "the shipped picture was not prepared")) {
        snprintf(media, sizeof media, "%s.bmp", picture->name);
        ForgetSettings();
        if (Expect(&s, InstallFiles(media, "shipped.wav"),
                   "cannot install the shipped files in " INSTALL_DIR) &&
            Expect(&s, EnterFolder(WindowsFolder()), "cannot enter %s", WindowsFolder()))
            ShowAndWalk(&s, picture, DEFAULT_SPEED);
        RemoveInstalledFiles();
    }
    ScenarioEnd(&s);
}
