/* The display driver: runs velmora full screen under the platform with pictures written by
 * an independent encoder and finds them on the screen, pixel for pixel, as they move. It
 * shares the scenario report, the saver processes, the window waits, the input and the screen
 * copies of the main driver (../driver). */
#ifndef VELMORA_E2E_DISPLAY_H
#define VELMORA_E2E_DISPLAY_H

#include "driver.h"

#define SECTION "Velmora Screen Saver"
#define INI_FILE "velmora.ini"
#define INSTALL_DIR "C:\\Program Files\\Velmora"
/* BitFile holds at most 79 characters, and a build folder can lie deeper than that: each
 * picture is copied to a short path in the prefix before the saver is pointed at it. */
#define PICTURE_DIR "C:\\pictures"
/* Fast enough to see several steps in a second, slow enough that a shot rarely meets one. */
#define TEST_SPEED 200
#define DEFAULT_SPEED 500

/* media.c: the pictures that run-display.sh made, listed in cases.txt beside them. */
enum Role { ROLE_SHOW, ROLE_FALLBACK, ROLE_SHIPPED };
struct Picture {
    enum Role role;
    char name[64];
    int width, height;
    DWORD *pixels; /* 0x00RRGGBB, top row first, from the encoder's own RGB dump */
};
/* Reads the list and every dump; 0 with a message on stderr when anything is missing. */
int LoadMedia(const char *listPath);
int PictureCount(void);
const struct Picture *PictureAt(int i);
const struct Picture *PictureOfRole(enum Role role);
/* The Windows path of a file beside the list, such as "bmp3-8.bmp". */
void MediaPath(char *out, size_t size, const char *name, const char *suffix);
/* The folder of the list, on the drive the driver was started from. */
const char *MediaFolder(void);

/* prefix.c: the settings file and the installed files of the saver, in the test prefix. */
void ForgetSettings(void);
int WriteSetting(const char *key, const char *value);
int WriteSpeed(DWORD speed);
/* Copies a media file into PICTURE_DIR; its Windows path in out. */
int CopyToPrefix(const char *media, char *out, size_t size);
/* Clears INSTALL_DIR and copies the named media files there as the shipped names. */
int InstallFiles(const char *bitmapMedia, const char *waveMedia);
void RemoveInstalledFiles(void);
/* Where the saver's process starts: its current drive decides where the fallback is. */
int EnterFolder(const char *folder);
const char *WindowsFolder(void);

/* screen.c: the picture looked up in a copy of the screen (TakeShot, of the main driver). */
/* Whether the picture is on the screen exactly once, pixel for pixel, with every other pixel
 * black; its top-left corner in x, y, or the reason in why. */
int FindPicture(const struct Shot *shot, const struct Picture *picture, int *x, int *y, char *why,
                size_t size);
/* Whether every pixel is black; the first one that is not in why. */
int ScreenIsBlack(const struct Shot *shot, char *why, size_t size);

/* The scenario groups. */
void RunPictureScenarios(void);
void RunMissingScenario(void);
void RunFallbackScenarios(void);
void RunShippedScenario(void);

#endif
