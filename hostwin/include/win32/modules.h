/* hostwin's Win32 declarations: modules loaded by name. Included by <windows.h>.
   LoadLibraryA, GetModuleHandleA, GetProcAddress and FreeLibrary are declared with the kernel. */
#ifndef HOSTWIN_WIN32_MODULES_H
#define HOSTWIN_WIN32_MODULES_H

#ifdef __cplusplus
extern "C" {
#endif

/* A file was found for the module name but is no module that can be loaded. */
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_WIN32_MODULES_H */
