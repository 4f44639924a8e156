/* Settings live in a private INI file whose name comes from the string table. */
#include "settings.h"
#include "resource_ids.h"

#define DEFAULT_SPEED 500
#define DEFAULT_SOUND 1
#define DEFAULT_WAV_FILE "c:\\Program Files\\Velmora\\Velmply.wav"
#define DEFAULT_BIT_FILE "c:\\Program Files\\Velmora\\Velmora.bmp"

/* One less than the arrays hold: a stored path comes back with at most 79 characters. */
#define READ_SIZE 80

struct SaverSettingsFields SaverSettings;
char IniFileName[13];
char HelpFailureText[255];

extern HINSTANCE ModuleInstance;

void LoadResourceStrings(void) {
    LoadStringA(ModuleInstance, IDS_INI_FILE_NAME, IniFileName, sizeof IniFileName);
    LoadStringA(ModuleInstance, IDS_HELP_FAILURE, HelpFailureText, sizeof HelpFailureText);
}

void ReadSettings(void) {
    SaverSettings.Speed =
        GetPrivateProfileIntA(SETTINGS_SECTION, "Speed", DEFAULT_SPEED, IniFileName);
    SaverSettings.Sound =
        GetPrivateProfileIntA(SETTINGS_SECTION, "Sound", DEFAULT_SOUND, IniFileName);
    GetPrivateProfileStringA(SETTINGS_SECTION, "WavFile", DEFAULT_WAV_FILE, SaverSettings.WavFile,
                             READ_SIZE, IniFileName);
    GetPrivateProfileStringA(SETTINGS_SECTION, "BitFile", DEFAULT_BIT_FILE, SaverSettings.BitFile,
                             READ_SIZE, IniFileName);
}

void WriteIntSetting(LPCSTR section, LPCSTR key, DWORD value) {
    char text[40];

    wsprintfA(text, "%u", value);
    WritePrivateProfileStringA(section, key, text, IniFileName);
}
