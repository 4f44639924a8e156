/* The bitmap's diagonal walk over the saver window, bouncing off its edges. */
#ifndef VELMORA_BOUNCE_H
#define VELMORA_BOUNCE_H

#include <windows.h>

struct BounceFields {
    LONG X, Y;
    LONG StartX, StartY;
    LONG Dx;
    LONG DefaultDy;
    LONG Dy; /* 0 until the first step takes DefaultDy over */
};

extern struct BounceFields BounceState;

void StepBitmap(HWND window);

#endif
