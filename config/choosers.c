/* Both choosers fill the one open-file record, so the filter the user last confirmed carries
   over to the next chooser of either kind; each chooser's first call starts both on pair 1. */
#include "choosers.h"
#include "settings.h"

#include <commdlg.h>

static const char BitmapFilter[] = "BMP Files (*.BMP)\0*.BMP\0All Files (*.*)\0*.*\0";
static const char WaveFilter[] = "Wave Files(*.WAV)\0*.WAV\0All Files (*.*)\0*.*\0";

static OPENFILENAMEA FileRecord;
BOOL FirstBitmapChoice = TRUE;
BOOL FirstWaveChoice = TRUE;

/* A chosen path too long for the array makes the platform write the size it needs into the
   array's first bytes: the previous path is put back, as after a cancel. */
static BOOL ChooseInto(HWND owner, DWORD size, LPCSTR filter, LPSTR path) {
    char previous[PATH_CAPACITY];
    BOOL chosen;

    lstrcpynA(previous, path, sizeof previous);
    /* The Windows 95 record: what the platform reads of it is the same in every build. */
    FileRecord.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    FileRecord.hwndOwner = owner;
    FileRecord.lpstrFilter = filter;
    FileRecord.lpstrCustomFilter = NULL;
    FileRecord.lpstrFile = path;
    FileRecord.nMaxFile = size;
    FileRecord.lpstrFileTitle = NULL;
    FileRecord.lpstrInitialDir = NULL;
    FileRecord.lpstrTitle = NULL;
    FileRecord.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    FileRecord.lpstrDefExt = NULL;
    chosen = GetOpenFileNameA(&FileRecord);
    if (!chosen)
        lstrcpynA(path, previous, PATH_CAPACITY);
    return chosen;
}

BOOL ChooseBitmapFile(HWND owner, DWORD size) {
    if (FirstBitmapChoice) {
        FirstBitmapChoice = FALSE;
        FileRecord.nFilterIndex = 1;
    }
    return ChooseInto(owner, size, BitmapFilter, SaverSettings.BitFile);
}

BOOL ChooseWaveFile(HWND owner, DWORD size) {
    if (FirstWaveChoice) {
        FirstWaveChoice = FALSE;
        FileRecord.nFilterIndex = 1;
    }
    return ChooseInto(owner, size, WaveFilter, SaverSettings.WavFile);
}
