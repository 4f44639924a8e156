/* The settings dialog: the step interval, the bitmap and wave files with their choosers, a
   Play button, and OK that writes all four settings. Commands are told apart by the whole
   wParam, so the edit boxes' notifications match none of them. */
#include "config_dialog.h"
#include "choosers.h"
#include "dialog_ids.h"
#include "settings.h"
#include "show_name.h"
#include "wave.h"

#include <mmsystem.h>

/* The help file has no directory: the help viewer looks for it where it looks for any. */
#define HELP_FILE "VMHLP.HLP"

static const char HelpCaption[] = "Velmora Screen Saver Help";

HWND OwnerButton;

static void SetUpDialog(HWND dialog) {
    LoadResourceStrings();
    ReadSettings();
    SetDlgItemInt(dialog, IDC_INTERVAL, SaverSettings.Speed, FALSE);
    ShowName(dialog, IDC_WAVE_NAME, SaverSettings.WavFile);
    /* Worked out once, from the stored path: an empty one, or one that starts with a blank,
       means no sound. */
    SaverSettings.Sound =
        (SaverSettings.WavFile[0] != '\0' && SaverSettings.WavFile[0] != ' ') ? 1 : 0;
    ShowName(dialog, IDC_BITMAP_NAME, SaverSettings.BitFile);
    OwnerButton = GetDlgItem(dialog, IDOK);
}

/* The box is refreshed from the setting before the chooser opens, so what the user typed
   into it never counts. */
static void ChooseWave(HWND dialog) {
    OwnerButton = GetDlgItem(dialog, IDC_WAVE_FILE);
    ShowName(dialog, IDC_WAVE_NAME, SaverSettings.WavFile);
    if (!ChooseWaveFile(OwnerButton, sizeof SaverSettings.WavFile))
        return;
    ShowName(dialog, IDC_WAVE_NAME, SaverSettings.WavFile);
}

static void ChooseBitmap(HWND dialog) {
    OwnerButton = GetDlgItem(dialog, IDC_BITMAP_FILE);
    ShowName(dialog, IDC_BITMAP_NAME, SaverSettings.BitFile);
    if (!ChooseBitmapFile(OwnerButton, sizeof SaverSettings.BitFile))
        return;
    ShowName(dialog, IDC_BITMAP_NAME, SaverSettings.BitFile);
}

/* Plays the wave file chosen last, saved or not, to its end; the dialog waits meanwhile. */
static void PlayWave(void) {
    LoadWaveFile();
    if (WaveImage.data != NULL)
        sndPlaySoundA((LPCSTR)WaveImage.data, SND_NODEFAULT | SND_MEMORY);
    if (WaveImage.data != NULL)
        GlobalFree(WaveImage.block);
}

static void SaveSettings(HWND dialog) {
    SaverSettings.Speed = GetDlgItemInt(dialog, IDC_INTERVAL, NULL, FALSE);
    WriteIntSetting(SETTINGS_SECTION, "Speed", SaverSettings.Speed);
    WriteIntSetting(SETTINGS_SECTION, "Sound", SaverSettings.Sound);
    WritePrivateProfileStringA(SETTINGS_SECTION, "WavFile", SaverSettings.WavFile, IniFileName);
    if (!WritePrivateProfileStringA(SETTINGS_SECTION, "BitFile", SaverSettings.BitFile,
                                    IniFileName))
        MessageBoxA(OwnerButton, "String could not be added", "WritePrivateProfileString",
                    MB_ICONERROR);
}

static void ShowHelp(HWND dialog) {
    if (!WinHelpA(dialog, HELP_FILE, HELP_CONTENTS, 0))
        MessageBoxA(dialog, HelpFailureText, HelpCaption, MB_OK);
}

static INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    switch (wParam) {
    case IDOK:
        SaveSettings(dialog);
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_WAVE_FILE:
        ChooseWave(dialog);
        return FALSE;
    case IDC_BITMAP_FILE:
        ChooseBitmap(dialog);
        return FALSE;
    case IDC_PLAY:
        PlayWave();
        return FALSE;
    case IDM_HELP:
        ShowHelp(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

/* Only command 110 asks for help: a message that happens to carry some help number, such as
   the WM_NULL the platform sends to see whether a window responds, must not open it. */
INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetUpDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    default:
        return FALSE;
    }
}
