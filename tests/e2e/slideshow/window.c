#include "driver.h"

#include <stdio.h>

/* Any one of these bits in the window's style fails the check for a frameless popup. */
#define FRAME_STYLES                                                                               \
    (WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |          \
     WS_MAXIMIZEBOX)

static void RunShape(void) {
    struct Scenario s;
    struct SaverRun run;
    HWND hwnd;
    ScenarioBegin(&s, "slideshow window: borderless, maximized over the whole screen, no "
                      "taskbar button, titled \" \"");
    if ((hwnd = StartSlideshow(&s, &run, "/s")) != NULL) {
        DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
        DWORD exStyle = (DWORD)GetWindowLongA(hwnd, GWL_EXSTYLE);
        int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
        RECT rc;
        Pump(500);
        GetWindowRect(hwnd, &rc);
        Expect(&s, WindowTextIs(hwnd, " "), "the title is not one blank");
        Expect(&s, (style & WS_POPUP) && !(style & (WS_CHILD | FRAME_STYLES)),
               "style 0x%08lx is not a frameless popup", (unsigned long)style);
        Expect(&s, IsZoomed(hwnd), "the window is not maximized");
        /* A tool window gets no taskbar button unless WS_EX_APPWINDOW forces one, so both bits
           matter. */
        Expect(&s, (exStyle & WS_EX_TOOLWINDOW) && !(exStyle & WS_EX_APPWINDOW),
               "extended style 0x%08lx would give it a taskbar button", (unsigned long)exStyle);
        Expect(&s, rc.left == 0 && rc.top == 0 && rc.right == cx && rc.bottom == cy,
               "window rectangle %ld,%ld-%ld,%ld on a %dx%d screen", rc.left, rc.top, rc.right,
               rc.bottom, cx, cy);
        PressKey(VK_SPACE);
        ExpectCleanExit(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

/* Whether the middle picture fills its area: every point of a grid over the whole area,
 * corners included, shows the picture stretched to 409 x 297, and the pixels just outside it
 * are black. 0 with the first point that does not. */
static int MiddlePictureFills(const struct Shot *shot, char *why, size_t size) {
    const int width = 409, height = 297;
    int x, y;
    for (y = 0; y <= 8; y++)
        for (x = 0; x <= 8; x++)
            if (!AreaShownAt(shot, AREA_MAIN, x * (width - 1) / 8, y * (height - 1) / 8)) {
                snprintf(why, size, "imgMain does not show the middle picture scaled at %d,%d",
                         x * (width - 1) / 8, y * (height - 1) / 8);
                return 0;
            }
    if (ShotPixel(shot, 207, 152) != 0 || ShotPixel(shot, 208, 151) != 0 ||
        ShotPixel(shot, 617, 448) != 0 || ShotPixel(shot, 616, 449) != 0) {
        snprintf(why, size, "imgMain reaches beyond 208,152-617,449");
        return 0;
    }
    return 1;
}

/* Waits for the first picture to be on the screen whole. The platform may bring a window's
 * pixels to the screen a part at a time, so a shot that shows some of the picture is not yet
 * the picture; what the last shot broke is the reason when it never comes whole. */
static int WaitForFirstPicture(struct Shot *shot, int *visible, char *why, size_t size) {
    DWORD start = GetTickCount();
    snprintf(why, size, "no picture appeared");
    do {
        if (TakeShot(shot) && (*visible = VisibleAreas(shot)) > 0 &&
            CheckBlackOutside(shot, why, size) && MiddlePictureFills(shot, why, size))
            return 1;
        Pump(20);
    } while (GetTickCount() - start < APPEAR_MS);
    return 0;
}

static void RunFirstPicture(void) {
    struct Scenario s;
    struct SaverRun run;
    struct Shot shot;
    char why[256], seen[96];
    int visible = 0;
    ScenarioBegin(&s, "at the start the middle picture alone fills 208,152-617,449, scaled, on "
                      "black");
    if (Expect(&s, LoadLayout(), "cannot read the pictures from %s", SaverProgram) &&
        StartSlideshow(&s, &run, "/s") != NULL &&
        Expect(&s, WaitForFirstPicture(&shot, &visible, why, sizeof why), "%s", why)) {
        DescribeVisible(visible, seen, sizeof seen);
        Expect(&s, visible == AREA_BIT(AREA_MAIN), "first visible: %s", seen);
        PressKey(VK_SPACE);
        ExpectCleanExit(&s, &run);
    }
    EndRun(&run);
    ScenarioEnd(&s);
}

void RunWindowScenarios(void) {
    RunShape();
    RunFirstPicture();
}
