/* QuorvexSCR2: five built-in pictures cycling on a black window until the user comes back.
 * Plain procedures over process-wide state on the program's one thread. */
#ifndef QUORVEX_SLIDESHOW_H
#define QUORVEX_SLIDESHOW_H

#include <windows.h>

/* startup.c: the program's own module, for its resources. */
extern HINSTANCE ModuleInstance;

/* main.c: start-up and modes. */
void Main(void);

/* mouse.c: drive the cursor display count below zero and back. */
void HideMouse(void);
void ShowMouse(void);

/* screensaver.c: the window frmScreenSaver, its picture areas and its state. */
extern HWND frmScreenSaver;
extern HWND imgMain, Image2, Image3, Image4, Image5;
extern short Phase;
extern short LastX, LastY;
/* Creates the window in its initial state and shows it; returns without waiting. */
void ShowScreenSaver(void);
/* Shows the cursor again and ends the program; it does not return. */
void EndScreenSaver(void);

/* cycle.c */
void Timer1Tick(void);

/* movement.c: one pointer-move event at window position x, y. */
void PointerMoved(double x, double y);

/* picture_area.c: a child window that shows one bitmap, at its own size or scaled. */
#define PICTURE_AREA_CLASS "QuorvexPictureArea"
/* Class style bit: stretch the picture over the whole area, each axis by its own factor. */
#define PAS_SCALED 0x0001L
BOOL RegisterPictureAreaClass(void);
HWND CreatePictureArea(HWND parent, UINT bitmapId, int left, int top, int width, int height,
                       DWORD flags);

#endif
