/* The .BMP loader: both header forms, 1, 4, 8 and 24 bits, no compression. */
#include "bitmap_loader.h"

/* Loads a BMP file into LoadedBitmap and LoadedPalette and also draws it at the window's origin.
   LoadBitmapFile opens the file and LoadFromOpenFile works through headers, colour table, palette
   and pixels in that order, turning the older core form into the info form on the way. Each
   failure frees the blocks held so far and returns its own code. An earlier load's handles are
   overwritten, not deleted, so a caller that loads again must delete them first. */
#define FILE_HEADER_SIZE 14
#define INFO_HEADER_SIZE 40
#define CORE_HEADER_SIZE 12
#define MAX_TABLE_ENTRIES 256
/* 40 + 1024 = 1064 bytes, enough for the longer header and a full table, so every header and table
   read fits. */
#define HEADER_BLOCK_SIZE (INFO_HEADER_SIZE + MAX_TABLE_ENTRIES * 4)
#define READ_CHUNK 32768u
/* The letters "BM" read low byte first: 0x42, then 0x4D. */
#define BITMAP_SIGNATURE 0x4D42

HBITMAP LoadedBitmap;
/* Set before the pixels are read and deleted again if a later step fails, so it is meaningful only
   after LOAD_OK. For 24-bit files it is the stock palette. */
HPALETTE LoadedPalette;

/* A read error comes back as (UINT)-1, which matches none of the small counts asked for, so it
   fails like a short read. */
static BOOL ReadExactly(HFILE file, void *to, UINT count) {
    return _lread(file, to, count) == count;
}

static void FreeBlock(HGLOBAL block) {
    GlobalUnlock(block);
    GlobalFree(block);
}

/* Works byte by byte because the field at offset 10 need not be aligned. The casts come before the
   shifts so that a high byte is not shifted into the sign of an int. */
static DWORD LittleEndian32(const BYTE *p) {
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

/* The core header becomes an info header in place, so later steps see one form only. */
static void WidenCoreHeader(BITMAPINFOHEADER *header) {
    /* Both headers occupy the same memory, so all core fields are copied out first: writing
       biWidth alone would already destroy bcHeight. */
    const BITMAPCOREHEADER *core = (const BITMAPCOREHEADER *)header;
    WORD width = core->bcWidth, height = core->bcHeight;
    WORD planes = core->bcPlanes, bitCount = core->bcBitCount;

    header->biSize = INFO_HEADER_SIZE;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = planes;
    header->biBitCount = bitCount;
    header->biCompression = 0;
    header->biSizeImage = 0;
    header->biXPelsPerMeter = 0;
    header->biYPelsPerMeter = 0;
    header->biClrUsed = 0;
    header->biClrImportant = 0;
}

/* Rows of whole 32-bit words times the height. Sizes that do not fit 32 bits are refused: the
   block would not cover the rows the header announces. */
static BOOL ComputeImageSize(BITMAPINFOHEADER *header) {
    long long bits = (long long)header->biBitCount * header->biWidth;
    long long row, size;

    if (bits + 31 > 0x7FFFFFFFLL || bits < -0x80000000LL)
        return FALSE;
    /* For example, 5 pixels at 24 bits are 120 bits, rounded up to 128, or 16 bytes. */
    row = ((bits + 31) & ~31LL) / 8;
    size = row * header->biHeight;
    /* A negative height gives a negative size, which passes the range test below but is turned
       away by the caller's sign check. */
    header->biSizeImage = (DWORD)size;
    return size >= -0x80000000LL && size <= 0x7FFFFFFFLL;
}

static void WidenCoreTable(RGBQUAD *table, int count) {
    const BYTE *triples = (const BYTE *)table;
    int i;

    /* Runs from the last entry down: entry i is written at 4 * i and the triples still to be read
       lie below 3 * i. The locals are needed because the first entries overlap their own triples. */
    for (i = count - 1; i >= 0; i--) {
        BYTE blue = triples[3 * i], green = triples[3 * i + 1], red = triples[3 * i + 2];
        table[i].rgbReserved = 0;
        table[i].rgbRed = red;
        table[i].rgbGreen = green;
        table[i].rgbBlue = blue;
    }
}

static BOOL BuildPalette(const RGBQUAD *table, int count) {
    /* The 8 bytes cover the 4-byte head and one entry to spare; 256 colours take 1032 bytes. */
    HGLOBAL block = GlobalAlloc(GHND, 8 + 4 * count);
    LOGPALETTE *palette;
    int i;

    if (block == NULL)
        return FALSE;
    palette = (LOGPALETTE *)GlobalLock(block);
    palette->palVersion = 0x300;
    palette->palNumEntries = (WORD)count;
    for (i = 0; i < count; i++) {
        /* Copied field by field, since the table stores blue first and the palette red first. */
        palette->palPalEntry[i].peRed = table[i].rgbRed;
        palette->palPalEntry[i].peGreen = table[i].rgbGreen;
        palette->palPalEntry[i].peBlue = table[i].rgbBlue;
        palette->palPalEntry[i].peFlags = 0;
    }
    LoadedPalette = CreatePalette(palette);
    FreeBlock(block);
    return TRUE;
}

/* Reads up to the computed size in chunks; a short read ends the image where the file ends.
   The rows the file does not have show colour 0: the block comes zero-filled, and the system
   gives a large one as fresh pages that cost nothing until they are written, so a short file
   that claims a huge picture costs what it holds. */
static BOOL ReadPixels(HFILE file, BYTE *pixels, BITMAPINFOHEADER *header) {
    LONG remaining = (LONG)header->biSizeImage;

    while (remaining > 0) {
        UINT asked = (UINT)remaining < READ_CHUNK ? (UINT)remaining : READ_CHUNK;
        UINT got = _lread(file, pixels, asked);
        if (got == (UINT)HFILE_ERROR)
            return FALSE;
        remaining -= (LONG)got;
        if (got < asked) {
            header->biSizeImage -= (DWORD)remaining;
            break;
        }
        pixels += got;
    }
    return TRUE;
}

/* Everything after the file header, with the header block given: the caller frees the block,
   on every path, once this returns. */
static int LoadIntoHeaderBlock(HWND window, HFILE file, const BYTE *fileHeader, BITMAPINFO *info) {
    BITMAPINFOHEADER *header = &info->bmiHeader;
    HGLOBAL pixelBlock;
    DWORD length, colours;
    UINT colourUse, entrySize;
    BOOL sizeFits;
    BYTE *pixels;
    HDC dc;

    if (!ReadExactly(file, header, 4))
        return LOAD_BAD_FILE;
    length = header->biSize;
    if (length != INFO_HEADER_SIZE && length != CORE_HEADER_SIZE)
        return LOAD_UNSUPPORTED_FORMAT;
    if (!ReadExactly(file, (BYTE *)header + 4, length - 4))
        return LOAD_BAD_FILE;
    if (length == CORE_HEADER_SIZE)
        WidenCoreHeader(header);
    /* The platform must never be told of a colour table that runs past the block. */
    if (header->biClrUsed > MAX_TABLE_ENTRIES)
        header->biClrUsed = MAX_TABLE_ENTRIES;
    sizeFits = ComputeImageSize(header);

    if (header->biCompression != 0)
        return LOAD_COMPRESSED;
    if (header->biBitCount != 1 && header->biBitCount != 4 && header->biBitCount != 8 &&
        header->biBitCount != 24)
        return LOAD_UNSUPPORTED_FORMAT;

    colours = 1u << header->biBitCount;
    if (colours <= MAX_TABLE_ENTRIES) {
        entrySize = length == INFO_HEADER_SIZE ? 4 : 3;
        if (!ReadExactly(file, info->bmiColors, colours * entrySize))
            return LOAD_BAD_FILE;
        if (length == CORE_HEADER_SIZE)
            WidenCoreTable(info->bmiColors, (int)colours);
        if (!BuildPalette(info->bmiColors, (int)colours))
            return LOAD_NO_MEMORY;
        colourUse = DIB_RGB_COLORS;
    } else {
        LoadedPalette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
        colourUse = DIB_PAL_COLORS;
    }

    pixelBlock = NULL;
    if (sizeFits && (LONG)header->biSizeImage >= 0)
        pixelBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header->biSizeImage);
    if (pixelBlock == NULL) {
        DeleteObject(LoadedPalette);
        return LOAD_NO_MEMORY;
    }
    pixels = (BYTE *)GlobalLock(pixelBlock);
    _llseek(file, (LONG)LittleEndian32(fileHeader + 10), 0);
    if (!ReadPixels(file, pixels, header)) {
        FreeBlock(pixelBlock);
        DeleteObject(LoadedPalette);
        return LOAD_PIXEL_READ_FAILED;
    }

    dc = GetDC(window);
    SelectPalette(dc, LoadedPalette, FALSE);
    RealizePalette(dc);
    _lclose(file);
    LoadedBitmap = CreateDIBitmap(dc, header, CBM_INIT, pixels, info, colourUse);
    SetStretchBltMode(dc, WHITEONBLACK);
    StretchDIBits(dc, 0, 0, header->biWidth, header->biHeight, 0, 0, header->biWidth,
                  header->biHeight, pixels, info, DIB_RGB_COLORS, SRCCOPY);
    FreeBlock(pixelBlock);
    ReleaseDC(window, dc);
    return LOAD_OK;
}

static int LoadFromOpenFile(HWND window, HFILE file) {
    BYTE fileHeader[FILE_HEADER_SIZE];
    HGLOBAL headerBlock;
    int result;

    if (!ReadExactly(file, fileHeader, FILE_HEADER_SIZE) ||
        (fileHeader[0] | (fileHeader[1] << 8)) != BITMAP_SIGNATURE)
        return LOAD_BAD_FILE;

    headerBlock = GlobalAlloc(GHND, HEADER_BLOCK_SIZE);
    if (headerBlock == NULL)
        return LOAD_NO_MEMORY;
    result = LoadIntoHeaderBlock(window, file, fileHeader, (BITMAPINFO *)GlobalLock(headerBlock));
    FreeBlock(headerBlock);
    return result;
}

/* If the file cannot be opened, both globals keep their previous values. */
int LoadBitmapFile(HWND window, LPCSTR path) {
    HFILE file = _lopen(path, OF_READ);
    int result;

    if (file == HFILE_ERROR)
        return LOAD_CANNOT_OPEN;
    result = LoadFromOpenFile(window, file);
    /* A successful load has closed the file before making the bitmap. */
    if (result != LOAD_OK)
        _lclose(file);
    return result;
}
