/* The saver shell: command line, saver window, message loop, dismissal and the password gate. */
#ifndef VELMORA_SHELL_H
#define VELMORA_SHELL_H

#include <windows.h>

/* The password-check message the gate sends to the saver window. */
#define WM_CHECKPASSWORD WM_APP

/* The largest movement, summed over both axes, that does not close the saver. */
#define MOVEMENT_THRESHOLD 4u

extern HINSTANCE ModuleInstance;

extern HWND SaverWindow;
extern LONG PreviewFlag;
extern LONG ClosingFlag;
extern LONG CheckingFlag;
extern POINT ReferenceCursorPos;

/* The provider's VerifyScreenSavePwd, or null while no password provider is loaded. */
typedef BOOL(WINAPI *VerifyPasswordProc)(HWND window);
extern VerifyPasswordProc ProviderEntry;

int SaverMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show);
LPSTR CommandTail(LPSTR commandLine);
HWND ParseWindowHandle(LPCSTR text);
int RunPreview(LPCSTR text);
int RunConfigure(HWND owner);
BOOL PrepareConfigClasses(HINSTANCE instance);
int RunChangePassword(LPCSTR text);

int RunSaverWindow(HWND parent);
LRESULT CALLBACK ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetSaverRunning(BOOL flag);

/* Tick counts wrap every 49.7 days: the distance from earlier to later, modulo 2^32. */
DWORD ElapsedTicks(DWORD earlier, DWORD later);
void LoadPasswordProvider(void);
void UnloadPasswordProvider(void);
LONG VerifyPassword(HWND window);
void ChangeSaverPassword(HWND window);

#endif
