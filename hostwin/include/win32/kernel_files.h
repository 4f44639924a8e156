/* hostwin's Win32 declarations: files, DOS paths, global memory, private profile files, strings, named mutexes. Included by <windows.h>. */
#ifndef HOSTWIN_WIN32_KERNEL_FILES_H
#define HOSTWIN_WIN32_KERNEL_FILES_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_WIN32_KERNEL_FILES_H */
