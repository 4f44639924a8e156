/* Runs inside the saver's process as a message hook of the driver. */
#include <windows.h>

#include "class_probe.h"

static int IconIs32(HICON icon) {
    ICONINFO info;
    BITMAP bm;
    int ok = 0;
    if (!GetIconInfo(icon, &info))
        return 0;
    /* A monochrome icon has no colour bitmap and keeps its two masks stacked in hbmMask, so a 32 x
       32 icon measures 32 x 64 there. */
    if (GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm))
        ok = bm.bmWidth == 32 && bm.bmHeight == (info.hbmColor ? 32 : 64);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    /* GetIconInfo makes new bitmaps that the caller must delete. */
    DeleteObject(info.hbmMask);
    return ok;
}

static LPARAM ReadClass(HWND hwnd) {
    HICON icon = (HICON)GetClassLongPtrA(hwnd, GCLP_HICON);
    /* The program's own icon 100 is loaded once per process, so the same handle comes back. */
    HICON own = LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(100));
    /* A class with no cursor, icon 100 at 32 x 32 and the black brush gives 0x11F. */
    LPARAM found = PROBE_ANSWERED;
    if (!GetClassLongPtrA(hwnd, GCLP_HCURSOR))
        found |= PROBE_NO_CURSOR;
    if (icon) {
        found |= PROBE_HAS_ICON;
        if (icon == own)
            found |= PROBE_ICON_IS_100;
        if (IconIs32(icon))
            found |= PROBE_ICON_32;
    }
    if ((HGDIOBJ)GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND) == GetStockObject(BLACK_BRUSH))
        found |= PROBE_BLACK_BRUSH;
    return found;
}

__declspec(dllexport) LRESULT CALLBACK ClassProbeHook(int code, WPARAM wp, LPARAM lp) {
    const MSG *msg = (const MSG *)lp;
    /* A message peeked at without removal passes the hook again later; testing for PM_REMOVE gives
       one report per probe. */
    if (code == HC_ACTION && wp == PM_REMOVE && msg->message == WM_CLASS_PROBE) {
        HWND sink = FindWindowA(CLASS_PROBE_SINK, NULL);
        /* Posting does not make the saver's thread wait for the driver. */
        if (sink)
            PostMessageA(sink, WM_CLASS_PROBE_REPORT, (WPARAM)msg->hwnd, ReadClass(msg->hwnd));
    }
    return CallNextHookEx(NULL, code, wp, lp);
}
