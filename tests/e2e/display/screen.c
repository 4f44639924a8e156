#include "display.h"

#include <stdio.h>

/* The pixel at x, y, which the callers keep on the screen: no bounds check in the loops that
 * compare whole pictures. */
static DWORD Pixel(const struct Shot *shot, int x, int y) {
    return shot->pixels[(size_t)y * shot->width + x] & 0xFFFFFF;
}

/* The smallest rectangle that holds every pixel that is not black; 0 when there is none. */
static int LitArea(const struct Shot *shot, RECT *lit) {
    int x, y, found = 0;
    SetRect(lit, shot->width, shot->height, 0, 0);
    for (y = 0; y < shot->height; y++)
        for (x = 0; x < shot->width; x++)
            if (Pixel(shot, x, y)) {
                found = 1;
                if (x < lit->left)
                    lit->left = x;
                if (x >= lit->right)
                    lit->right = x + 1;
                if (y < lit->top)
                    lit->top = y;
                if (y >= lit->bottom)
                    lit->bottom = y + 1;
            }
    return found;
}

int ScreenIsBlack(const struct Shot *shot, char *why, size_t size) {
    RECT lit;
    if (!LitArea(shot, &lit))
        return 1;
    snprintf(why, size, "pixels that are not black in %ld,%ld-%ld,%ld, first 0x%06lx at %ld,%ld",
             lit.left, lit.top, lit.right, lit.bottom,
             (unsigned long)Pixel(shot, lit.left, lit.top), lit.left, lit.top);
    return 0;
}

/* Differences between the picture placed with its corner at x, y and the screen; the first
 * one in *at. Stops counting past the first few, which is all a verdict needs. */
static int Differences(const struct Shot *shot, const struct Picture *picture, int x, int y,
                       POINT *at) {
    int px, py, n = 0;
    for (py = 0; py < picture->height; py++)
        for (px = 0; px < picture->width; px++)
            if (Pixel(shot, x + px, y + py) != picture->pixels[py * picture->width + px]) {
                if (n == 0) {
                    at->x = px;
                    at->y = py;
                }
                if (++n > 64)
                    return n;
            }
    return n;
}

int FindPicture(const struct Shot *shot, const struct Picture *picture, int *x, int *y, char *why,
                size_t size) {
    RECT lit;
    int cx, cy, matches = 0, fewest = -1, bestX = 0, bestY = 0;
    POINT first = {0, 0}, bestFirst = {0, 0};
    if (!LitArea(shot, &lit)) {
        snprintf(why, size, "the screen is black");
        return 0;
    }
    if (lit.right - lit.left > picture->width || lit.bottom - lit.top > picture->height) {
        snprintf(why, size, "a %d x %d picture, but pixels that are not black in %ld,%ld-%ld,%ld",
                 picture->width, picture->height, lit.left, lit.top, lit.right, lit.bottom);
        return 0;
    }
    /* Every place for the whole picture on the screen that covers all the lit pixels; black
     * pixels of the picture itself may lie outside the lit area. */
    for (cy = lit.bottom - picture->height; cy <= lit.top; cy++)
        for (cx = lit.right - picture->width; cx <= lit.left; cx++) {
            int n;
            if (cx < 0 || cy < 0 || cx + picture->width > shot->width ||
                cy + picture->height > shot->height)
                continue;
            n = Differences(shot, picture, cx, cy, &first);
            if (n == 0 && matches++ == 0) {
                *x = cx;
                *y = cy;
            }
            if (fewest < 0 || n < fewest) {
                fewest = n;
                bestX = cx;
                bestY = cy;
                bestFirst = first;
            }
        }
    if (matches == 1)
        return 1;
    if (matches > 1)
        snprintf(why, size, "the picture fits %d places", matches);
    else if (fewest < 0)
        snprintf(why, size, "the lit area %ld,%ld-%ld,%ld leaves no room for the whole picture",
                 lit.left, lit.top, lit.right, lit.bottom);
    else
        snprintf(why, size,
                 "no exact copy; the closest, at %d,%d, differs in %s%d pixels, first at %ld,%ld "
                 "of the picture: 0x%06lx on the screen, 0x%06lx expected",
                 bestX, bestY, fewest > 64 ? "over " : "", fewest > 64 ? 64 : fewest, bestFirst.x,
                 bestFirst.y, (unsigned long)Pixel(shot, bestX + bestFirst.x, bestY + bestFirst.y),
                 (unsigned long)picture->pixels[bestFirst.y * picture->width + bestFirst.x]);
    return 0;
}
