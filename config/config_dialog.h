/* The settings dialog's procedure, for dialog resource IDD_CONFIGURE. */
#ifndef VELMORA_CONFIG_DIALOG_H
#define VELMORA_CONFIG_DIALOG_H

#include <windows.h>

/* The dialog button last taken as owner of the file chooser and of the write-failure box. */
extern HWND OwnerButton;

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
