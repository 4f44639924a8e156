#include "helpers.h"

/* One copy of the screen in a 32-bit top-down DIB section, reused by every shot: reading the
 * screen once and the pixels from memory keeps a shot short enough to sample a moving screen
 * many times a second. */
static HDC ShotDc;
static HBITMAP ShotBitmap;
static DWORD *ShotBits;
static int ShotWidth, ShotHeight;

static int PrepareShots(void) {
    BITMAPINFO info;
    void *bits = NULL;
    if (ShotDc)
        return 1;
    ShotWidth = GetSystemMetrics(SM_CXSCREEN);
    ShotHeight = GetSystemMetrics(SM_CYSCREEN);
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = ShotWidth;
    info.bmiHeader.biHeight = -ShotHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ShotDc = CreateCompatibleDC(NULL);
    ShotBitmap = CreateDIBSection(ShotDc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!ShotDc || !ShotBitmap || !bits)
        return 0;
    SelectObject(ShotDc, ShotBitmap);
    ShotBits = bits;
    return 1;
}

int TakeShot(struct Shot *shot) {
    HDC screen;
    BOOL copied;
    if (!PrepareShots())
        return 0;
    screen = GetDC(NULL);
    copied = BitBlt(ShotDc, 0, 0, ShotWidth, ShotHeight, screen, 0, 0, SRCCOPY);
    ReleaseDC(NULL, screen);
    GdiFlush();
    shot->at = GetTickCount();
    shot->width = ShotWidth;
    shot->height = ShotHeight;
    shot->pixels = ShotBits;
    return copied;
}

DWORD ShotPixel(const struct Shot *shot, int x, int y) {
    if (x < 0 || y < 0 || x >= shot->width || y >= shot->height)
        return 0;
    return shot->pixels[(size_t)y * shot->width + x] & 0xFFFFFF;
}
