/* What the tests' small window programs share: their one window class and the message loop
   that runs until the window is gone. */
#ifndef VELMORA_TEST_WINDOW_H
#define VELMORA_TEST_WINDOW_H

#include <windows.h>

/* Registers the class `name` with `proc`, painted with the stock brush `background`
   (WHITE_BRUSH, BLACK_BRUSH, ...); 0 when it could not. */
ATOM RegisterTestClass(HINSTANCE instance, const char *name, WNDPROC proc, int background);

/* Dispatches messages until WM_QUIT; gives its exit code, as WinMain returns it. */
int RunMessageLoop(void);

#endif
