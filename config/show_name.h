/* A path's last component, as the name boxes of the settings dialog show it. */
#ifndef VELMORA_SHOW_NAME_H
#define VELMORA_SHOW_NAME_H

#include <windows.h>

/* Where the name is put together, with room for a whole path. */
extern char NameText[81];

/* Sets box `box` of the dialog to the file name and extension of `path`. */
void ShowName(HWND dialog, int box, LPCSTR path);

#endif
