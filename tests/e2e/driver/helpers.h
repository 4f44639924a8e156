/* The helpers every end-to-end driver shares: the scenario report, one program process per
 * scenario, window waits, input as the hardware would give it and copies of the screen.
 * Everything runs on the driver's one thread; every wait pumps the driver's own queue. */
#ifndef VELMORA_E2E_HELPERS_H
#define VELMORA_E2E_HELPERS_H

#include <windows.h>

#include "report.h"

#define APPEAR_MS 15000
#define EXIT_MS 10000
/* A closed window can take about two seconds to go away under the test platform, so a
 * check that a window stays must wait clearly longer than that. */
#define STAY_OPEN_MS 3000

/* The class of velmora's windows, full screen and preview. */
#define SAVER_CLASS "WindowsScreenSaverClass"

/* process.c: one program process per scenario. */
struct SaverRun {
    PROCESS_INFORMATION pi;
    int started;
};
int StartSaver(struct SaverRun *run, const char *program, const char *tail);
/* Pumps the driver's queue until the process ends or ms pass; 0 when it still runs. */
int WaitForExit(struct SaverRun *run, DWORD ms, DWORD *code);
int IsRunning(const struct SaverRun *run);
/* Waits up to EXIT_MS for the process to end and expects that exit code. */
void ExpectExitCode(struct Scenario *s, struct SaverRun *run, DWORD expected);
/* ExpectExitCode with 0. */
void ExpectCleanExit(struct Scenario *s, struct SaverRun *run);
/* Ends the process if it still runs (a failed scenario must not leave it to the next one). */
void EndRun(struct SaverRun *run);

/* windows.c */
/* Handles the driver's messages for ms; with 0, only those already waiting. */
void Pump(DWORD ms);
int ProcessHasVisibleWindow(DWORD pid);
/* A visible top-level window of the process with that class (NULL: any class), or NULL. */
HWND FindProcessWindow(DWORD pid, const char *className);
/* The visible top-level windows of that class, of any process. */
int CountWindowsOfClass(const char *className);
/* Waits until the run has a visible top-level window of that class, or ms pass, or the
 * process ends. */
HWND WaitForProcessWindow(const struct SaverRun *run, const char *className, DWORD ms);
/* Waits until the window is the foreground one, where keys reach it, or ms pass. */
int BecomesForeground(HWND hwnd, DWORD ms);
int WindowTextIs(HWND hwnd, const char *text);
int WindowClassIs(HWND hwnd, const char *name);
/* Pumps for ms, then says whether the window and its process are both still there. */
int StaysOpen(const struct SaverRun *run, HWND hwnd, DWORD ms);

/* input.c: input as the hardware would give it, to the focus window or to the window under
 * the pointer. */
void PressKey(WORD vk);
/* A press and a release of a mouse button where the pointer is, as MOUSEEVENTF_ flags. */
void Click(DWORD downFlag, DWORD upFlag);
void ClickLeft(void);
void MoveCursorTo(int x, int y);

/* screen.c: the whole screen, copied into memory at one moment. */
struct Shot {
    DWORD at; /* tick count right after the copy */
    int width, height;
    const DWORD *pixels; /* 0x00RRGGBB, top row first */
};
int TakeShot(struct Shot *shot);
/* The pixel at x, y; 0 (black) outside the screen. */
DWORD ShotPixel(const struct Shot *shot, int x, int y);

#endif
