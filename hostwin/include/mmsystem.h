/* Multimedia sound of the hostwin runtime. */
#ifndef HOSTWIN_MMSYSTEM_H
#define HOSTWIN_MMSYSTEM_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_NOWAIT 0x00002000L
#define SND_ALIAS 0x00010000L
#define SND_FILENAME 0x00020000L
#define SND_RESOURCE 0x00040004L

typedef UINT MMRESULT;

/* The format tag of uncompressed samples, the only kind sndPlaySoundA plays here. */
#define WAVE_FORMAT_PCM 1

/* Plays a RIFF WAVE image (SND_MEMORY: pszSound points at the whole image, whose extent its
   RIFF header gives) or stops what plays (pszSound null). With SND_ASYNC the call returns at once
   and the image keeps being read while it plays: stop it before freeing the memory. */
BOOL WINAPI sndPlaySoundA(LPCSTR pszSound, UINT fuSound);

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_MMSYSTEM_H */
