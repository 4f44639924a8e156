/* hostwin's Win32 declarations: modules loaded by name. Included by <windows.h>. */
#ifndef HOSTWIN_WIN32_MODULES_H
#define HOSTWIN_WIN32_MODULES_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_WIN32_MODULES_H */
