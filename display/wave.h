/* The wave file, held whole in memory and played from there. */
#ifndef VELMORA_WAVE_H
#define VELMORA_WAVE_H

#include <windows.h>

struct WaveImageFields {
    BYTE *data; /* null while no image is held */
    HGLOBAL block;
};

extern struct WaveImageFields WaveImage;

void LoadWaveFile(void);
DWORD QueryFileSize(LPCSTR path);

#endif
