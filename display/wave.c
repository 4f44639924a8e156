/* Reads the wave file of the settings whole into one movable block. */
#include "wave.h"
#include "settings.h"

#define READ_CHUNK 32768u

struct WaveImageFields WaveImage;

DWORD QueryFileSize(LPCSTR path) {
    WIN32_FILE_ATTRIBUTE_DATA status;

    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &status))
        return 0;
    return status.nFileSizeLow;
}

void LoadWaveFile(void) {
    DWORD size, remaining, chunk;
    HFILE file;
    BYTE *place;
    UINT got;

    WaveImage.data = NULL;
    size = QueryFileSize(SaverSettings.WavFile);
    file = _lopen(SaverSettings.WavFile, OF_READ);
    if (file == HFILE_ERROR)
        return;
    WaveImage.block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (WaveImage.block == NULL) {
        _lclose(file);
        return;
    }
    WaveImage.data = (BYTE *)GlobalLock(WaveImage.block);
    place = WaveImage.data;
    /* Exactly as many reads as the size needs; a failed read delivers nothing and the place
       never moves back, so no read can write outside the block. */
    for (remaining = size; remaining > 0; remaining -= chunk) {
        chunk = remaining < READ_CHUNK ? remaining : READ_CHUNK;
        got = _lread(file, place, chunk);
        if (got != (UINT)HFILE_ERROR && got <= chunk)
            place += got;
    }
    _lclose(file);
}
