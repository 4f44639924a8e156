/* hostwin's Win32 declarations: device bitmaps, DIBs, palettes and blits. Included by <windows.h>. */
#ifndef HOSTWIN_WIN32_GDI_H
#define HOSTWIN_WIN32_GDI_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_WIN32_GDI_H */
