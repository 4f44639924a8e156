/* The saver's settings, their INI file and the strings of the string table. */
#ifndef VELMORA_SETTINGS_H
#define VELMORA_SETTINGS_H

#include <windows.h>

#define SETTINGS_SECTION "Velmora Screen Saver"
#define PATH_CAPACITY 81 /* 80 characters and the terminator */

struct SaverSettingsFields {
    DWORD Speed;
    DWORD Sound;
    char WavFile[PATH_CAPACITY];
    char BitFile[PATH_CAPACITY];
};

extern struct SaverSettingsFields SaverSettings;
extern char IniFileName[13];
extern char HelpFailureText[255];

void LoadResourceStrings(void);
void ReadSettings(void);
void WriteIntSetting(LPCSTR section, LPCSTR key, DWORD value);

#endif
