/* The two file choosers of the settings dialog, sharing one open-file record. */
#ifndef VELMORA_CHOOSERS_H
#define VELMORA_CHOOSERS_H

#include <windows.h>

extern BOOL FirstBitmapChoice;
extern BOOL FirstWaveChoice;

/* Let the user pick an existing file; its full path then stands in the setting's array. */
BOOL ChooseBitmapFile(HWND owner, DWORD size);
BOOL ChooseWaveFile(HWND owner, DWORD size);

#endif
