#include "driver.h"
#include "slideshow_ids.h"

#include <stdio.h>

/* Each area with points that only it covers, in its own coordinates, and the picture it must
 * show there, read from the program's own resources. */
struct Picture {
    int width, height, stride;
    const BYTE *bits; /* bottom row first, one byte a pixel */
    const RGBQUAD *table;
    int tableSize;
};

struct Area {
    const char *name;
    UINT bitmapId;
    int left, top, width, height;
    int scaled;
    POINT own[4];
};

static const struct Area Areas[AREA_COUNT] = {
    /* The middle picture alone covers the crossing of the two gaps, x 364-423, y 242-295. */
    {"imgMain", IDB_MIDDLE, 208, 152, 409, 297, 1, {{156, 90}, {215, 90}, {156, 143}, {190, 120}}},
    {"Image3", IDB_UPPER_LEFT, 64, 32, 300, 210, 0, {{0, 0}, {299, 0}, {0, 209}, {100, 60}}},
    {"Image5", IDB_UPPER_RIGHT, 424, 32, 300, 210, 0, {{0, 0}, {299, 0}, {299, 209}, {250, 150}}},
    {"Image2", IDB_LOWER_LEFT, 64, 296, 300, 212, 0, {{0, 0}, {0, 211}, {299, 211}, {60, 100}}},
    {"Image4", IDB_LOWER_RIGHT, 424, 296, 300, 212, 0, {{299, 0}, {299, 211}, {0, 211}, {200, 50}}},
};

static struct Picture Pictures[AREA_COUNT];

static const struct Picture *PictureOf(const struct Area *a) {
    return &Pictures[a - Areas];
}

/* Where the middle picture lies over each quadrant picture, on the screen. */
static const POINT OverlapPoints[AREA_COUNT] = {
    {0, 0}, {300, 200}, {550, 200}, {300, 400}, {550, 400}};

/* Screen points that no area covers: the margins, the gaps, the rest of the screen. */
static const POINT BlackPoints[] = {
    {0, 0},     {63, 100},  {364, 100}, {423, 100}, {390, 151}, {724, 100},  {100, 270},
    {207, 270}, {617, 270}, {700, 270}, {390, 449}, {390, 507}, {63, 507},   {724, 507},
    {100, 508}, {700, 508}, {800, 400}, {512, 700}, {1000, 20}, {1023, 767},
};

static int LoadPicture(HMODULE module, const struct Area *area, struct Picture *p) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(area->bitmapId), (LPCSTR)RT_BITMAP);
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    const BITMAPINFOHEADER *info = loaded ? LockResource(loaded) : NULL;
    if (!info || info->biBitCount != 8 || info->biCompression != BI_RGB || info->biHeight <= 0)
        return 0;
    p->width = info->biWidth;
    p->height = info->biHeight;
    p->stride = (p->width + 3) & ~3;
    p->tableSize = info->biClrUsed ? (int)info->biClrUsed : 256;
    p->table = (const RGBQUAD *)((const BYTE *)info + info->biSize);
    p->bits = (const BYTE *)(p->table + p->tableSize);
    return 1;
}

int LoadLayout(void) {
    static int loaded;
    HMODULE module;
    int i;
    if (loaded)
        return 1;
    /* Kept loaded: the pictures are read straight from the mapped image. */
    module = LoadLibraryExA(SaverProgram, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return 0;
    for (i = 0; i < AREA_COUNT; i++)
        if (!LoadPicture(module, &Areas[i], &Pictures[i]))
            return 0;
    loaded = 1;
    return 1;
}

const char *AreaName(int area) {
    return Areas[area].name;
}

int PictureSize(int area, int *width, int *height) {
    *width = Pictures[area].width;
    *height = Pictures[area].height;
    return *width > 0;
}

static DWORD PicturePixel(const struct Picture *p, int x, int y) {
    BYTE index;
    RGBQUAD c;
    if (x < 0 || y < 0 || x >= p->width || y >= p->height)
        return 0xFFFFFFFF;
    index = p->bits[(size_t)(p->height - 1 - y) * p->stride + x];
    if (index >= p->tableSize)
        return 0xFFFFFFFF;
    c = p->table[index];
    return ((DWORD)c.rgbRed << 16) | ((DWORD)c.rgbGreen << 8) | c.rgbBlue;
}

/* Whether the screen shows the area's picture at screen point x, y. A scaled picture may take
 * a neighbouring source pixel, depending on how the platform rounds; a picture at its own
 * size must match exactly. */
static int ShowsPictureAt(const struct Shot *shot, const struct Area *a, int x, int y) {
    DWORD seen = ShotPixel(shot, x, y);
    int ax = x - a->left, ay = y - a->top, sx, sy, dx, dy;
    if (!a->scaled)
        return seen == PicturePixel(PictureOf(a), ax, ay);
    sx = ax * PictureOf(a)->width / a->width;
    sy = ay * PictureOf(a)->height / a->height;
    for (dy = -1; dy <= 1; dy++)
        for (dx = -1; dx <= 1; dx++)
            if (seen == PicturePixel(PictureOf(a), sx + dx, sy + dy))
                return 1;
    return 0;
}

int AreaShownAt(const struct Shot *shot, int area, int x, int y) {
    const struct Area *a = &Areas[area];
    return ShowsPictureAt(shot, a, a->left + x, a->top + y);
}

/* 1: the area shows its picture at all of its own points; 0: all of them are black;
 * -1: anything else (half drawn, or the wrong picture). */
static int AreaState(const struct Shot *shot, const struct Area *a) {
    int shown = 0, black = 0, i;
    for (i = 0; i < 4; i++) {
        int x = a->left + a->own[i].x, y = a->top + a->own[i].y;
        if (ShowsPictureAt(shot, a, x, y))
            shown++;
        else if (ShotPixel(shot, x, y) == 0)
            black++;
    }
    return shown == 4 ? 1 : black == 4 ? 0 : -1;
}

int VisibleAreas(const struct Shot *shot) {
    int set = 0, i;
    for (i = 0; i < AREA_COUNT; i++) {
        int state = AreaState(shot, &Areas[i]);
        if (state < 0)
            return VISIBLE_UNCLEAR;
        if (state)
            set |= 1 << i;
    }
    return set;
}

int CheckOverlaps(const struct Shot *shot, int visible, char *why, size_t size) {
    int i;
    for (i = 1; i < AREA_COUNT; i++) {
        POINT p = OverlapPoints[i];
        int ok;
        const char *expected;
        if (visible & AREA_BIT(AREA_MAIN)) {
            ok = ShowsPictureAt(shot, &Areas[AREA_MAIN], p.x, p.y);
            expected = "the middle picture on top";
        } else if (visible & AREA_BIT(i)) {
            ok = ShowsPictureAt(shot, &Areas[i], p.x, p.y);
            expected = Areas[i].name;
        } else {
            ok = ShotPixel(shot, p.x, p.y) == 0;
            expected = "black";
        }
        if (!ok) {
            snprintf(why, size, "at %ld,%ld, where %s overlaps imgMain, 0x%06lx is not %s", p.x,
                     p.y, Areas[i].name, (unsigned long)ShotPixel(shot, p.x, p.y), expected);
            return 0;
        }
    }
    return 1;
}

int CheckBlackOutside(const struct Shot *shot, char *why, size_t size) {
    size_t i;
    for (i = 0; i < sizeof BlackPoints / sizeof BlackPoints[0]; i++) {
        DWORD seen = ShotPixel(shot, BlackPoints[i].x, BlackPoints[i].y);
        if (seen != 0) {
            snprintf(why, size, "0x%06lx at %ld,%ld, outside every area", (unsigned long)seen,
                     BlackPoints[i].x, BlackPoints[i].y);
            return 0;
        }
    }
    return 1;
}

void DescribeVisible(int visible, char *out, size_t size) {
    size_t used = 0;
    int i;
    if (visible == VISIBLE_UNCLEAR) {
        snprintf(out, size, "(half drawn)");
        return;
    }
    out[0] = 0;
    for (i = 0; i < AREA_COUNT && used < size; i++)
        if (visible & AREA_BIT(i))
            used += snprintf(out + used, size - used, "%s%s", used ? "+" : "", Areas[i].name);
    if (!used)
        snprintf(out, size, "(none)");
}
