/* The slideshow's end-to-end driver: starts QuorvexSCR2 under the platform, one process per
 * scenario, and checks what a user would see and do: windows, message boxes, the pixels on
 * the screen, and how input ends the slideshow. */
#ifndef SLIDESHOW_E2E_DRIVER_H
#define SLIDESHOW_E2E_DRIVER_H

#include <windows.h>

#define SLIDESHOW_CLASS "frmScreenSaver"
#define DIALOG_CLASS "#32770"
#define SAVER_NAME "Quorvex Screen Saver"
#define SETUP_TEXT "No setup necessary for this screen saver!"

#define APPEAR_MS 15000
#define EXIT_MS 10000
#define FOREGROUND_MS 5000
/* The slideshow ends with the process, at once; a second and a half is long enough to tell
 * that an input did not end it. */
#define STAYS_MS 1500

extern const char *SaverProgram;

/* report.c: one line per scenario, and the closing count. */
struct Scenario {
    char name[160];
    char why[512];
};
void ScenarioBegin(struct Scenario *s, const char *fmt, ...);
/* Records the first failed expectation; returns cond so that callers can stop early. */
int Expect(struct Scenario *s, int cond, const char *fmt, ...);
int ScenarioFailed(const struct Scenario *s);
void ScenarioEnd(struct Scenario *s);
int ReportSummary(void);

/* process.c */
struct Run {
    PROCESS_INFORMATION pi;
    int started;
};
int StartSaver(struct Run *run, const char *tail);
int IsRunning(const struct Run *run);
/* Pumps the driver's queue until the process ends or ms pass; 0 when it still runs. */
int WaitForExit(struct Run *run, DWORD ms, DWORD *code);
/* Expects the process to end within EXIT_MS with exit code 0. */
void ExpectCleanExit(struct Scenario *s, struct Run *run);
/* Ends the process if it still runs, so that a failed scenario leaves nothing behind. */
void EndRun(struct Run *run);

/* windows.c */
void Pump(DWORD ms);
/* The first window of the process with that class (NULL: any class); visible ones only. */
HWND FindProcessWindow(DWORD pid, const char *className);
int CountWindowsOfClass(const char *className);
HWND WaitForProcessWindow(const struct Run *run, const char *className, DWORD ms);
int WindowTextIs(HWND hwnd, const char *text);
/* Waits for the slideshow window of the run to be up and in front; on failure the scenario
 * says why. */
HWND StartSlideshow(struct Scenario *s, struct Run *run, const char *tail);

/* screen.c: the whole screen, copied into memory at one moment. */
struct Shot {
    DWORD at; /* tick count when it was taken */
    int width, height;
    const DWORD *pixels; /* 0x00RRGGBB, top row first */
};
int TakeShot(struct Shot *shot);
DWORD ShotPixel(const struct Shot *shot, int x, int y);

/* layout.c: where the five areas lie and what they show, from the program's resources. */
enum {
    AREA_MAIN,
    AREA_UPPER_LEFT,
    AREA_UPPER_RIGHT,
    AREA_LOWER_LEFT,
    AREA_LOWER_RIGHT,
    AREA_COUNT
};
#define AREA_BIT(area) (1 << (area))
#define ALL_AREAS ((1 << AREA_COUNT) - 1)
/* A shot taken while an area is half drawn. */
#define VISIBLE_UNCLEAR (-1)
int LoadLayout(void);
const char *AreaName(int area);
int PictureSize(int area, int *width, int *height);
/* Whether the area's picture shows at x, y of the area (scaled where the area is scaled). */
int AreaShownAt(const struct Shot *shot, int area, int x, int y);
/* The set of areas that show their pictures, or VISIBLE_UNCLEAR. */
int VisibleAreas(const struct Shot *shot);
/* Where the middle picture overlaps a quadrant, the one on top must show; 0 with a reason. */
int CheckOverlaps(const struct Shot *shot, int visible, char *why, size_t size);
int CheckBlackOutside(const struct Shot *shot, char *why, size_t size);
void DescribeVisible(int visible, char *out, size_t size);

/* input.c: input as the hardware would give it. */
void PressKey(WORD vk);
void Click(DWORD downFlag, DWORD upFlag);
void MoveCursorTo(int x, int y);

/* Scenario groups. */
void RunModeScenarios(void);
void RunWindowScenarios(void);
void RunCycleScenarios(void);
void RunInputScenarios(void);
void RunProgramFileScenarios(void);

#endif
