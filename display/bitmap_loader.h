/* Reads a .BMP file into a device bitmap and a palette for the saver window. */
#ifndef VELMORA_BITMAP_LOADER_H
#define VELMORA_BITMAP_LOADER_H

#include <windows.h>

enum LoadResult {
    LOAD_OK = 0,
    LOAD_CANNOT_OPEN = 1,
    LOAD_PIXEL_READ_FAILED = 2,
    LOAD_BAD_FILE = 3,
    LOAD_UNSUPPORTED_FORMAT = 4,
    LOAD_COMPRESSED = 5,
    LOAD_NO_MEMORY = 6
};

extern HBITMAP LoadedBitmap;
extern HPALETTE LoadedPalette;

int LoadBitmapFile(HWND window, LPCSTR path);

#endif
