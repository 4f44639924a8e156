#include "slideshow.h"

/* One step of the seven-step cycle: the middle picture alone, then the quadrant pictures one
 * more each second, then the middle picture over all four for two seconds. */
void Timer1Tick(void) {
    Phase = Phase + 1;
    if (Phase == 7)
        Phase = 0;
    switch (Phase) {
    case 1:
        ShowWindow(Image2, SW_HIDE);
        ShowWindow(Image3, SW_HIDE);
        ShowWindow(Image4, SW_HIDE);
        ShowWindow(Image5, SW_HIDE);
        break;
    case 2:
        ShowWindow(imgMain, SW_HIDE);
        ShowWindow(Image3, SW_SHOWNA);
        break;
    case 3:
        ShowWindow(Image4, SW_SHOWNA);
        break;
    case 4:
        ShowWindow(Image2, SW_SHOWNA);
        break;
    case 5:
        ShowWindow(Image5, SW_SHOWNA);
        break;
    case 6:
        ShowWindow(imgMain, SW_SHOWNA);
        break;
    default:
        break;
    }
}
