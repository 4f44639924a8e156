/* The slideshow's end-to-end driver: starts QuorvexSCR2 under the platform, one process per
 * scenario, and checks what a user would see and do: windows, message boxes, the pixels on
 * the screen, and how input ends the slideshow. The report, the processes, the window waits,
 * the input and the screen copies are the helpers of the main driver (../driver/helpers.h). */
#ifndef SLIDESHOW_E2E_DRIVER_H
#define SLIDESHOW_E2E_DRIVER_H

#include "helpers.h"

#define SLIDESHOW_CLASS "frmScreenSaver"
#define DIALOG_CLASS "#32770"
#define SAVER_NAME "Quorvex Screen Saver"
#define SETUP_TEXT "No setup necessary for this screen saver!"

#define FOREGROUND_MS 5000
/* The slideshow ends with the process, at once; a second and a half is long enough to tell
 * that an input did not end it. */
#define STAYS_MS 1500

extern const char *SaverProgram;

/* start.c: starts the program with the tail and waits for the slideshow window of the run to
 * be up and in front; on failure the scenario says why. */
HWND StartSlideshow(struct Scenario *s, struct SaverRun *run, const char *tail);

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

/* Scenario groups. */
void RunModeScenarios(void);
void RunWindowScenarios(void);
void RunCycleScenarios(void);
void RunInputScenarios(void);
void RunProgramFileScenarios(void);

#endif
