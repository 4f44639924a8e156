/* Tells the system whether a screen saver counts as running. */
#include "shell.h"

BOOL SetSaverRunning(BOOL flag) {
    UINT previous;

    return SystemParametersInfoA(SPI_SCREENSAVERRUNNING, (UINT)flag, &previous, 0);
}
