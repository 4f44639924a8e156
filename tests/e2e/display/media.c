/*
 * Turns the encoder's text list and raw RGB dumps into a table of expected pictures, which the
 * scenarios compare with copies of the screen. LoadMedia has to run first: it takes the folder
 * from the list's own path, and MediaPath builds on that folder. Each line then passes through
 * ParseRole and LoadDump into the next table entry. The pixel buffers stay allocated until the
 * process ends, so pointers handed out remain usable.
 */
#include "display.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_PICTURES 32
/* Nothing the checks use comes near this; a bigger size means a damaged list. */
#define MAX_SIDE 4096

static struct Picture Pictures[MAX_PICTURES];
static int Count;
static char Folder[MAX_PATH];

const char *MediaFolder(void) {
    return Folder;
}

void MediaPath(char *out, size_t size, const char *name, const char *suffix) {
    snprintf(out, size, "%s\\%s%s", Folder, name, suffix);
}

int PictureCount(void) {
    return Count;
}

const struct Picture *PictureAt(int i) {
    return i >= 0 && i < Count ? &Pictures[i] : NULL;
}

/* The first match in list order wins when several pictures share a role. */
const struct Picture *PictureOfRole(enum Role role) {
    int i;
    for (i = 0; i < Count; i++)
        if (Pictures[i].role == role)
            return &Pictures[i];
    return NULL;
}

static int ParseRole(const char *text, enum Role *role) {
    static const struct {
        const char *name;
        enum Role role;
    } Roles[] = {{"show", ROLE_SHOW}, {"fallback", ROLE_FALLBACK}, {"shipped", ROLE_SHIPPED}};
    size_t i;
    for (i = 0; i < sizeof Roles / sizeof Roles[0]; i++)
        if (strcmp(text, Roles[i].name) == 0) {
            *role = Roles[i].role;
            return 1;
        }
    return 0;
}

/* The dump holds three bytes per pixel, red first, top row first. */
static int LoadDump(struct Picture *picture) {
    char path[MAX_PATH + 80];
    size_t n = (size_t)picture->width * picture->height, i;
    unsigned char *rgb = malloc(n * 3);
    FILE *f;
    int ok;
    MediaPath(path, sizeof path, picture->name, ".rgb");
    picture->pixels = malloc(n * sizeof *picture->pixels);
    f = fopen(path, "rb");
    /* A wrong size fails in both directions: a short dump yields fewer than n pixels, a long one
       leaves a byte before EOF. A 2 x 2 picture needs exactly 12 bytes. */
    ok = rgb && picture->pixels && f && fread(rgb, 3, n, f) == n && fgetc(f) == EOF;
    if (f)
        fclose(f);
    /* Bytes 0x12, 0x34, 0x56 become 0x00123456. */
    for (i = 0; ok && i < n; i++)
        picture->pixels[i] = (DWORD)rgb[3 * i] << 16 | (DWORD)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    free(rgb);
    if (!ok)
        fprintf(stderr, "cannot read %s as %d x %d pixels\n", path, picture->width,
                picture->height);
    return ok;
}

int LoadMedia(const char *listPath) {
    char line[256];
    const char *slash = strrchr(listPath, '\\');
    FILE *f;
    int ok = 1;
    /* A bare file name is refused, and >= keeps room for the terminating zero. */
    if (!slash || (size_t)(slash - listPath) >= sizeof Folder) {
        fprintf(stderr, "the list %s has no folder\n", listPath);
        return 0;
    }
    memcpy(Folder, listPath, (size_t)(slash - listPath));
    Folder[slash - listPath] = 0;
    if ((f = fopen(listPath, "r")) == NULL) {
        fprintf(stderr, "cannot open %s\n", listPath);
        return 0;
    }
    while (ok && fgets(line, sizeof line, f)) {
        struct Picture *picture = &Pictures[Count];
        char role[16];
        /* The full-table test comes first, so that sscanf never writes past the last entry. A
           blank line counts as bad too. */
        if (Count == MAX_PICTURES ||
            sscanf(line, "%15s %63s %d %d", role, picture->name, &picture->width,
                   &picture->height) != 4 ||
            !ParseRole(role, &picture->role) || picture->width <= 0 || picture->width > MAX_SIDE ||
            picture->height <= 0 || picture->height > MAX_SIDE) {
            fprintf(stderr, "%s: bad line: %s", listPath, line);
            ok = 0;
        } else {
            ok = LoadDump(picture);
            Count++;
        }
    }
    fclose(f);
    /* An empty list is a failure. */
    return ok && Count > 0;
}
