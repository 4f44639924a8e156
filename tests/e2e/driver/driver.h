/* The end-to-end driver: starts saver processes under the platform, watches their windows,
 * feeds them input and reads what they leave behind. Everything runs on the driver's one
 * thread; every wait pumps the driver's own queue, because a preview child of another
 * process shares the input of the driver's window and sends it messages. The helpers that the
 * other drivers share are declared in helpers.h. */
#ifndef VELMORA_E2E_DRIVER_H
#define VELMORA_E2E_DRIVER_H

#include "helpers.h"

#define FULL_SCREEN_TITLE "Screen Saver"
#define PREVIEW_TITLE "Preview"

/* The window style of each form, and the class style (CS_OWNDC | CS_DBLCLKS | CS_HREDRAW |
 * CS_VREDRAW), as the saver must create them. */
#define FULL_SCREEN_STYLE 0x96000000u
#define PREVIEW_STYLE 0x52000000u
#define SAVER_CLASS_STYLE 43u

/* -1 as the platform hands an exit code to the parent. */
#define EXIT_REFUSED 4294967295u

#define FOREGROUND_MS 3000
/* A run that has nothing to do: start-up, one look and the end. */
#define QUICK_EXIT_MS 5000

/* The programs under test, as paths the platform understands. */
extern const char *SaverProgram;
extern const char *FaultSaverProgram;

/* windows.c */
HWND FindSaverWindow(const struct SaverRun *run);
HWND WaitForSaverWindow(const struct SaverRun *run, DWORD ms);
HWND WaitForPreviewChild(HWND parent, DWORD ms);
int CountSaverWindows(void);
/* A number that names no window, as the command line would carry it. */
DWORD DeadWindowNumber(void);
/* Starts a full-screen saver and waits until its window is up and in front; NULL, with the
 * reason in the scenario, when that does not happen. */
HWND StartFullScreen(struct Scenario *s, struct SaverRun *run, const char *program,
                     const char *tail);

/* class_probe_client.c: reads the class of a saver window from inside its process. Gives the
 * findings of probe/class_probe.h, or 0 when the probe could not run. */
DWORD ProbeSaverClass(HWND saver);

/* preview.c: a visible top-level window of the driver that a preview can live in. */
HWND CreatePreviewParent(void);
void DestroyPreviewParent(HWND parent);

/* Scenario groups. */
int GroupSelected(const char *group);
void RunModeScenarios(void);
void RunFullScreenScenarios(void);
void RunDismissalScenarios(void);
void RunPreviewScenarios(void);
void RunFaultScenarios(void);

#endif
