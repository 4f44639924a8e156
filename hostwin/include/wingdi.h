/* hostwin's Win32 declarations: device bitmaps, DIBs, palettes and blits. Included by <windows.h>.

   The display is a true-colour device of 32 bits per pixel: device bitmaps are 32-bit (or
   monochrome), palettes are kept and selected but change no pixel, and RC_PALETTE is not among
   the raster capabilities. */
#ifndef HOSTWIN_WINGDI_H
#define HOSTWIN_WINGDI_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- bitmap and DIB structures -------------------------------------------------------- */
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    /* Bytes from one row to the next, padding included. Step through bmBits by this and not by
       bmWidth * bmBitsPixel / 8: a monochrome row 10 pixels wide needs at least 2 bytes, where the
       division gives 1. */
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    /* A pointer, so the structure's size depends on the target. With 8-byte pointers the fields
       above end at 20, 4 bytes of padding follow and the whole takes 32 bytes; pass sizeof(BITMAP)
       to GetObjectA, not a fixed number. */
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

/* Blue comes first, as in the colour table of a DIB. PALETTEENTRY starts with red, so a copy
   between the two must swap the bytes field by field; a memcpy would exchange red and blue. */
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

/* Three bytes with no padding, the entry of a core-header colour table. 256 entries take 768 bytes
   here and 1024 as RGBQUAD, so the header form must be known before the pixels can be found. */
typedef struct tagRGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
} RGBTRIPLE, *PRGBTRIPLE, *LPRGBTRIPLE;

typedef struct tagBITMAPINFOHEADER {
    /* Tells the header forms apart: 40 here, 12 for BITMAPCOREHEADER. Read it before the other
       fields, because width and height are 4 bytes each in this form and 2 in the other. */
    DWORD biSize;
    LONG biWidth;
    /* Positive means the rows are stored bottom row first, negative means top row first. Take the
       absolute value before computing sizes. */
    LONG biHeight;
    WORD biPlanes;
    /* Rows are padded to 4 bytes, so the stride is ((biWidth * biBitCount + 31) / 32) * 4. For 5
       pixels of 24 bits: 120 + 31 = 151, 151 / 32 = 4, which gives 16 bytes for 15 bytes of
       pixels. */
    WORD biBitCount;
    DWORD biCompression;
    /* May be 0 for BI_RGB, in which case the size is stride times absolute height. Run-length data
       has no such formula and needs the real count. */
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    /* Zero at 8 bits per pixel or fewer means a full table, not an empty one: a 4-bit image with 0
       here has 16 entries, 64 bytes, before its pixels. */
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    /* Unsigned 16-bit sizes, so this form can't express a top-down image. It has no count of used
       colours either, and its table has the full 2^bcBitCount entries. */
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER, *PBITMAPCOREHEADER, *LPBITMAPCOREHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* First element of a table whose real length comes from the header. An 8-bit image needs 40 +
       256 * 4 = 1064 bytes, while sizeof(BITMAPINFO) is only 44. With BI_BITFIELDS the colour
       masks stand here, and with DIB_PAL_COLORS the entries are 16-bit palette indexes. */
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagBITMAPCOREINFO {
    BITMAPCOREHEADER bmciHeader;
    /* The table starts at offset 12, but sizeof(BITMAPCOREINFO) is 16: 12 + 3 rounded up to the
       header's alignment. Compute sizes from the header and the entry count, never from that
       sizeof. */
    RGBTRIPLE bmciColors[1];
} BITMAPCOREINFO, *PBITMAPCOREINFO, *LPBITMAPCOREINFO;

/* The file header of a .BMP file: 14 bytes, its fields on 2-byte boundaries. */
#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    /* At offset 2, directly after bfType. Under default packing it would move to offset 4, and a
       header read straight from a file would be wrong from here on. */
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    /* Counted from the start of the file header, not from the info header. Bitmap resources carry
       no file header, so there the pixels must be located from the info header and the colour
       table. */
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

#ifdef __cplusplus
/* These structures mirror bytes stored in files and resources. A typedef of another width stops
   the build here instead of silently shifting the later fields. */
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
static_assert(sizeof(BITMAPCOREHEADER) == 12, "BITMAPCOREHEADER");
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER");
static_assert(sizeof(RGBTRIPLE) == 3, "RGBTRIPLE");
#else
/* The C spelling of the same checks; keep both lists alike, since a given compilation sees only
   one of them. */
_Static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
_Static_assert(sizeof(BITMAPCOREHEADER) == 12, "BITMAPCOREHEADER");
_Static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER");
_Static_assert(sizeof(RGBTRIPLE) == 3, "RGBTRIPLE");
#endif

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

/* Passed as flInit to CreateDIBitmap. Without it the pixel data is not used and the new bitmap's
   contents are undefined. */
#define CBM_INIT 0x04L

/* ---- palettes ------------------------------------------------------------------------- */
typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    /* First of palNumEntries entries. A palette of 256 needs sizeof(LOGPALETTE) + 255 * 4 = 8 +
       1020 = 1028 bytes. */
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

/* ---- raster operations and stretch modes ---------------------------------------------- */
#define SRCCOPY ((DWORD)0x00CC0020)
/* Bits 16 to 23 of a code are its truth table. Take pattern = F0, source = CC and destination =
   AA, then apply the operation: CC | AA = EE here, CC & AA = 88 for SRCAND, CC ^ AA = 66 for
   SRCINVERT. */
#define SRCPAINT ((DWORD)0x00EE0086)
#define SRCAND ((DWORD)0x008800C6)
#define SRCINVERT ((DWORD)0x00660046)
#define SRCERASE ((DWORD)0x00440328)
#define NOTSRCCOPY ((DWORD)0x00330008)
#define NOTSRCERASE ((DWORD)0x001100A6)
#define MERGECOPY ((DWORD)0x00C000CA)
#define MERGEPAINT ((DWORD)0x00BB0226)
#define PATCOPY ((DWORD)0x00F00021)
/* Combines pattern, inverted source and destination: F0 | 33 | AA = FB. It therefore needs a
   source and doesn't suit PatBlt, unlike PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS. */
#define PATPAINT ((DWORD)0x00FB0A09)
#define PATINVERT ((DWORD)0x005A0049)
#define DSTINVERT ((DWORD)0x00550009)
#define BLACKNESS ((DWORD)0x00000042)
#define WHITENESS ((DWORD)0x00FF0062)

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

/* Where long has 64 bits this is a positive number, so an int result of -1 equals it only after a
   cast to DWORD. */
#define GDI_ERROR (0xFFFFFFFFL)

/* ---- object types --------------------------------------------------------------------- */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

/* ---- device capabilities -------------------------------------------------------------- */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
/* This index and the two below describe a palette device; test RC_PALETTE in RASTERCAPS before
   relying on them. */
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_RASDISPLAY 1

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

/* ---- images from resources ------------------------------------------------------------ */
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
/* Matters when cx or cy is 0: icons and cursors then take the system's standard size. Without this
   flag a zero means the size stored in the image. */
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
/* A handle loaded with this flag belongs to the system and must not be destroyed by the caller. */
#define LR_SHARED 0x00008000

/* ---- device contexts and objects ------------------------------------------------------ */
HDC WINAPI CreateCompatibleDC(HDC hdc);
BOOL WINAPI DeleteDC(HDC hdc);
/* Returns the number of bytes stored, 0 on failure. With a null pv it returns the size needed,
   which suits objects of varying length. */
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
DWORD WINAPI GetObjectType(HGDIOBJ h);
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
int WINAPI GetDeviceCaps(HDC hdc, int index);

/* ---- bitmaps -------------------------------------------------------------------------- */
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                            const VOID *lpBits);
/* Takes its format from what is selected in hdc. A fresh memory DC holds a 1 by 1 monochrome
   bitmap, so pass the display DC to get a colour bitmap. */
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit,
                              const VOID *pjBits, const BITMAPINFO *pbmi, UINT iUsage);
HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);

/* ---- palettes ------------------------------------------------------------------------- */
HPALETTE WINAPI CreatePalette(const LOGPALETTE *plpal);
/* Returns the palette selected before. Put that one back before deleting hPal, and call
   RealizePalette after selecting. */
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT WINAPI RealizePalette(HDC hdc);
UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                              LPPALETTEENTRY pPalEntries);

/* ---- blits ---------------------------------------------------------------------------- */
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                       int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                         int ySrc, int SrcWidth, int SrcHeight, const VOID *lpBits,
                         const BITMAPINFO *lpbmi, UINT iUsage, DWORD rop);
int WINAPI SetStretchBltMode(HDC hdc, int mode);
int WINAPI GetStretchBltMode(HDC hdc);

/* ---- fonts and text ------------------------------------------------------------------- */
#define LF_FACESIZE 32

typedef struct tagLOGFONTA {
    /* Negative asks for a character height, positive for a cell height that includes internal
       leading, and 0 for a default. A 12-point font at 96 dots per inch is -(12 * 96 / 72) = -16. */
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    /* Includes the terminating null, so a name has at most 31 characters. */
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
typedef LOGFONTA LOGFONT;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    /* Ascent and descent add up to tmHeight. Internal leading lies inside that height and external
       leading outside it, so the distance between baselines is tmHeight + tmExternalLeading. */
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
/* The pitch sits in the low two bits and the family in the high four, so one of each is combined
   with |: VARIABLE_PITCH | FF_SWISS is 0x22. */
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

/* tmPitchAndFamily: TMPF_FIXED_PITCH set means the font is NOT fixed pitch. */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_DEVICE 0x08
#define TMPF_TRUETYPE 0x04

#define TRANSPARENT 1
#define OPAQUE 2

#define DT_TOP 0x00000000
/* Zero, like DT_TOP, so it can't be tested with &; left alignment is the absence of DT_CENTER and
   DT_RIGHT. DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE. */
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
/* Measures instead of drawing: DrawTextA then writes the needed size into lprc. */
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
/* Lets DrawTextA write the shortened text back. The parameter is declared const, yet with this
   flag and an ellipsis flag the caller must pass a writable buffer with room for the added
   characters. */
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

HFONT WINAPI CreateFontIndirectA(const LOGFONTA *lplf);
HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName);
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int mode);
int WINAPI GetBkMode(HDC hdc);

/* Plain macros that replace the word wherever it appears after this header, so a C++ member called
   DrawText or GetObject is renamed too. Its declaration and its callers must agree on whether the
   header was included. */
#define CreateFontIndirect CreateFontIndirectA
#define CreateFont CreateFontA
#define TextOut TextOutA
#define DrawText DrawTextA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextMetrics GetTextMetricsA
#define GetTextFace GetTextFaceA

/* ---- rectangles ----------------------------------------------------------------------- */
BOOL WINAPI EqualRect(const RECT *lprc1, const RECT *lprc2);

#define GetObject GetObjectA
#define LoadBitmap LoadBitmapA
#define LoadImage LoadImageA

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_WINGDI_H */
