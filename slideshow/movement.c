#include "slideshow.h"

#include <math.h>

/* Nearest integer, a half going to the even neighbour, narrowed to 16 bits. */
static short RoundHalfEven(double v) {
    double whole = floor(v);
    double fraction = v - whole;
    if (fraction > 0.5 || (fraction == 0.5 && fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return (short)(int)whole;
}

/* Each event is compared with the one before it, so slow travel never ends the slideshow.
 * A recorded 0 on either axis (nothing recorded yet, or the pointer at the left or top edge)
 * lets the event through and only records it. */
void PointerMoved(double x, double y) {
    if (LastX > 0 && LastY > 0 && (fabs(x - LastX) > 3 || fabs(y - LastY) > 3))
        EndScreenSaver();
    LastX = RoundHalfEven(x);
    LastY = RoundHalfEven(y);
}
