/*
 * Checks the slideshow window itself, then the first picture it draws. RunShape asks the system
 * for the window's styles, title and rectangle; RunFirstPicture judges pixels, taken in a Shot and
 * compared with the pictures that LoadLayout reads, so LoadLayout has to come first. Both end the
 * program with a key press and expect a clean exit.
 */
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

/* Waits for the first complete picture of the slideshow. */
static int WaitForFirstPicture(struct Shot *shot, int *visible) {
    DWORD start = GetTickCount();
    do {
        /* The result 0 stands for a screen where no area shows yet, so only a positive set ends
           the wait; visible is left alone when no shot could be taken. */
        if (TakeShot(shot) && (*visible = VisibleAreas(shot)) > 0)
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
    int visible = 0, width, height, x, y, shown = 1, inside;
    ScenarioBegin(&s, "at the start the middle picture alone fills 208,152-617,449, scaled, on "
                      "black");
    if (Expect(&s, LoadLayout(), "cannot read the pictures from %s", SaverProgram) &&
        StartSlideshow(&s, &run, "/s") != NULL &&
        Expect(&s, WaitForFirstPicture(&shot, &visible), "no picture appeared")) {
        DescribeVisible(visible, seen, sizeof seen);
        Expect(&s, visible == AREA_BIT(AREA_MAIN), "first visible: %s", seen);
        Expect(&s, CheckBlackOutside(&shot, why, sizeof why), "%s", why);
        /* Every point of a grid over the whole area, corners included, shows the picture
         * stretched to 409 x 297; the pixels just outside it are black. */
        width = 409;
        height = 297;
        /* The steps are 408 / 8 = 51 across and 296 / 8 = 37 down, so the 81 points run from 0,0
           to 408,296, the last pixel inside the area. */
        for (y = 0; y <= 8 && shown; y++)
            for (x = 0; x <= 8 && shown; x++)
                shown = AreaShownAt(&shot, AREA_MAIN, x * (width - 1) / 8, y * (height - 1) / 8);
        /* Both loops still increment after a mismatch, so x - 1 and y - 1 name the point that
           failed. */
        Expect(&s, shown, "imgMain does not show the middle picture scaled at %d,%d",
               (x - 1) * (width - 1) / 8, (y - 1) * (height - 1) / 8);
        /* The area ends before 208 + 409 = 617 and 152 + 297 = 449, so 616,448 is its last pixel.
           The four points lie one pixel beyond the left, top, right and bottom edges. */
        inside = ShotPixel(&shot, 207, 152) == 0 && ShotPixel(&shot, 208, 151) == 0 &&
                 ShotPixel(&shot, 617, 448) == 0 && ShotPixel(&shot, 616, 449) == 0;
        Expect(&s, inside, "imgMain reaches beyond 208,152-617,449");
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
