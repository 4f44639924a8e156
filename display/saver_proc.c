/* The display's part of each message: set-up, black background, steps, sound and release. */
#include <windows.h>
#include <mmsystem.h>

#include "saver_proc.h"
#include "bitmap_loader.h"
#include "bounce.h"
#include "settings.h"
#include "shell.h"
#include "wave.h"

/* Ties the bitmap and the sound to the window's life. Creation reads the settings, then the two
   files they name, and starts two timers; each timer message moves the bitmap or plays the wave;
   destruction stops timers and sound before freeing the wave. All messages but the background
   erase also go on to DefaultSaverProc. */
#define STEP_TIMER 200
#define SOUND_TIMER 201
#define SOUND_INTERVAL 30000
#define FALLBACK_BIT_FILE "\\Program Files\\Velmora\\velmora.bmp"

static UINT_PTR StepTimer;
static UINT_PTR SoundTimer;

static void SetUpDisplay(HWND window) {
    LoadResourceStrings();
    ReadSettings();
    if (SaverSettings.BitFile[0] == '\0')
        lstrcpyA(SaverSettings.BitFile, FALLBACK_BIT_FILE);
    LoadBitmapFile(window, SaverSettings.BitFile);
    LoadWaveFile();
    StepTimer = SetTimer(window, STEP_TIMER, SaverSettings.Speed, NULL);
    SoundTimer = SetTimer(window, SOUND_TIMER, SOUND_INTERVAL, NULL);
    /* Timer messages wait for the message loop, so no step runs before the start position is in
       place. */
    BounceState.X = BounceState.StartX;
    BounceState.Y = BounceState.StartY;
}

static void ReleaseDisplay(HWND window) {
    if (LoadedBitmap != NULL) {
        DeleteObject(LoadedBitmap);
        DeleteObject(LoadedPalette);
    }
    if (StepTimer != 0)
        KillTimer(window, STEP_TIMER);
    if (SoundTimer != 0)
        KillTimer(window, SOUND_TIMER);
    /* The player reads the block while it sounds: stop it before the block goes. */
    sndPlaySoundA(NULL, 0);
    /* LoadWaveFile clears data first and sets it only once a block exists, so data tells whether
       there is a block to free. */
    if (WaveImage.data != NULL)
        GlobalFree(WaveImage.block);
}

static void EraseBlack(HWND window, HDC dc) {
    RECT client;

    GetClientRect(window, &client);
    FillRect(dc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetUpDisplay(window);
        break;
    case WM_DESTROY:
        ReleaseDisplay(window);
        break;
    case WM_ERASEBKGND:
        EraseBlack(window, (HDC)wParam);
        return 0;
    case WM_TIMER:
        /* Any timer but the step timer plays the wave, first after 30 seconds. SND_ASYNC returns
           at once, so the block must stay allocated while it sounds. */
        if (wParam == StepTimer)
            StepBitmap(window);
        else
            sndPlaySoundA((LPCSTR)WaveImage.data, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
        break;
    }
    return DefaultSaverProc(window, message, wParam, lParam);
}
