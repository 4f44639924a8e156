/* One step of the bouncing bitmap: drawn straight into the window, bared strips painted black. */
#include "bounce.h"
#include "bitmap_loader.h"

/* Moves the bitmap one step without clearing the window. StepBitmap remembers the old position,
   lets Bounce advance BounceState, copies the bitmap to its new place and then has EraseLeftBehind
   blacken the two strips it uncovered. In that order the picture never vanishes between steps. */
struct BounceFields BounceState = {1, 1, 1, 1, 1, 1, 0};

static void Bounce(const RECT *area, LONG width, LONG height) {
    /* Sideways the test looks before the move, vertically after it, with the direction. */
    if (BounceState.X + width > area->right || BounceState.X <= area->left)
        BounceState.Dx = -BounceState.Dx;
    BounceState.X += BounceState.Dx;
    BounceState.Y += BounceState.Dy;
    /* The sign tests keep a bitmap that still touches an edge from turning back into it. With
       bottom 480, height 50 and Dy 1, Y going from 429 to 430 makes Dy -1. */
    if ((BounceState.Y + height >= area->bottom && BounceState.Dy > 0) ||
        (BounceState.Y <= area->top && BounceState.Dy < 0))
        BounceState.Dy = -BounceState.Dy;
}

static void EraseLeftBehind(HDC dc, LONG oldX, LONG oldY, LONG width, LONG height) {
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    LONG x = BounceState.X, y = BounceState.Y;
    RECT strip;

    if (BounceState.Dx < 0)
        SetRect(&strip, x + width, oldY, oldX + width, oldY + height);
    else
        SetRect(&strip, oldX, oldY, x, oldY + height);
    FillRect(dc, &strip, black);

    /* Dy may already be reversed for the next step, so the positions tell which way this one went.
       Dx turns before the move, so its sign still fits above. */
    if (y > oldY)
        SetRect(&strip, oldX, oldY, oldX + width, y);
    else
        SetRect(&strip, oldX, y + height, oldX + width, oldY + height);
    FillRect(dc, &strip, black);
}

void StepBitmap(HWND window) {
    RECT area;
    BITMAP bitmap;
    LONG oldX, oldY;
    HDC dc, memory;
    HGDIOBJ previous;

    if (LoadedBitmap == NULL)
        return;
    GetClientRect(window, &area);
    GetObjectA(LoadedBitmap, sizeof bitmap, &bitmap);
    oldX = BounceState.X;
    oldY = BounceState.Y;
    if (BounceState.Dy == 0)
        BounceState.Dy = BounceState.DefaultDy;
    Bounce(&area, bitmap.bmWidth, bitmap.bmHeight);

    dc = GetDC(window);
    memory = CreateCompatibleDC(dc);
    previous = SelectObject(memory, LoadedBitmap);
    SelectPalette(dc, LoadedPalette, FALSE);
    RealizePalette(dc);
    if (previous != NULL) {
        BitBlt(dc, BounceState.X, BounceState.Y, bitmap.bmWidth, bitmap.bmHeight, memory, 0, 0,
               SRCCOPY);
        /* A bitmap still selected into a context cannot be deleted, as ReleaseDisplay later does. */
        SelectObject(memory, previous);
        EraseLeftBehind(dc, oldX, oldY, bitmap.bmWidth, bitmap.bmHeight);
    }
    DeleteDC(memory);
    ReleaseDC(window, dc);
}
