/*
 * Prepares what a saver process finds when it starts: its settings, the picture it is pointed at,
 * the installed files and the current folder. The scenarios call these functions before they start
 * the saver, because settings and files left by an earlier scenario would otherwise still count.
 */
#include "display.h"

#include <stdio.h>
#include <string.h>

static char WindowsDir[MAX_PATH];

const char *WindowsFolder(void) {
    if (!WindowsDir[0] && !GetWindowsDirectoryA(WindowsDir, sizeof WindowsDir))
        strcpy(WindowsDir, "C:\\windows");
    return WindowsDir;
}

/* Every scenario starts from no settings file, so that only what it writes counts. */
void ForgetSettings(void) {
    char path[MAX_PATH + 16];
    snprintf(path, sizeof path, "%s\\%s", WindowsFolder(), INI_FILE);
    DeleteFileA(path);
}

int WriteSetting(const char *key, const char *value) {
    /* Given a file name without a path, Windows uses the Windows folder, which is where
       ForgetSettings deletes the file. */
    return WritePrivateProfileStringA(SECTION, key, value, INI_FILE) != 0;
}

int WriteSpeed(DWORD speed) {
    char text[16];
    snprintf(text, sizeof text, "%lu", (unsigned long)speed);
    return WriteSetting("Speed", text);
}

/* The order matters: InstallFiles takes entry 0 for the bitmap and entry 1 for the wave. */
static const char *const InstalledNames[] = {"Velmora.bmp", "Velmply.wav"};

void RemoveInstalledFiles(void) {
    char path[MAX_PATH];
    size_t i;
    for (i = 0; i < sizeof InstalledNames / sizeof InstalledNames[0]; i++) {
        snprintf(path, sizeof path, "%s\\%s", INSTALL_DIR, InstalledNames[i]);
        DeleteFileA(path);
    }
}

static int InstallOne(const char *media, const char *installedName) {
    char from[MAX_PATH + 80], to[MAX_PATH];
    MediaPath(from, sizeof from, media, "");
    snprintf(to, sizeof to, "%s\\%s", INSTALL_DIR, installedName);
    return CopyFileA(from, to, FALSE) != 0;
}

int CopyToPrefix(const char *media, char *out, size_t size) {
    char from[MAX_PATH + 80];
    MediaPath(from, sizeof from, media, "");
    /* The folder may already exist, so the result is ignored; without a folder the copy below
       fails. */
    CreateDirectoryA(PICTURE_DIR, NULL);
    snprintf(out, size, "%s\\%s", PICTURE_DIR, media);
    return CopyFileA(from, out, FALSE) != 0;
}

int InstallFiles(const char *bitmapMedia, const char *waveMedia) {
    /* Without this, an earlier wave file would survive a call with a null waveMedia. */
    RemoveInstalledFiles();
    CreateDirectoryA(INSTALL_DIR, NULL);
    return InstallOne(bitmapMedia, InstalledNames[0]) &&
           (!waveMedia || InstallOne(waveMedia, InstalledNames[1]));
}

int EnterFolder(const char *folder) {
    return SetCurrentDirectoryA(folder) != 0;
}
