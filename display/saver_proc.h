/* The display's window procedure, called by the shell for every message it does not consume. */
#ifndef VELMORA_SAVER_PROC_H
#define VELMORA_SAVER_PROC_H

#include <windows.h>

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
