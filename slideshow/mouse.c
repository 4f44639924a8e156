#include "slideshow.h"

/* The display count is narrowed to 16 bits before it is tested, as the program always has;
 * a count that far from zero cannot come from this program. */

void HideMouse(void) {
    short count = (short)ShowCursor(FALSE);
    while (count > -1)
        count = (short)ShowCursor(FALSE);
}

void ShowMouse(void) {
    short count = (short)ShowCursor(TRUE);
    while (count < 0)
        count = (short)ShowCursor(TRUE);
}
