/* hostwin's Win32 declarations: the registry. Included by <windows.h>. */
#ifndef HOSTWIN_WIN32_REGISTRY_H
#define HOSTWIN_WIN32_REGISTRY_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_WIN32_REGISTRY_H */
