/* hostwin's Win32 declarations: dialog boxes, controls, message boxes and help. Included by <windows.h>. */
#ifndef HOSTWIN_WIN32_DIALOG_H
#define HOSTWIN_WIN32_DIALOG_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_WIN32_DIALOG_H */
