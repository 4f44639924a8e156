// The sound player behind sndPlaySoundA, for any output: the API plays through the driver's
// output, and whatever holds an output of its own can play through that one.
#pragma once

#include "winmm/sound_output.h"

#include <windows.h>

namespace hostwin::winmm {

// What sndPlaySoundA(sound, flags) does, with `output` making the sound heard.
BOOL PlaySoundThrough(SoundOutput &output, LPCSTR sound, UINT flags);

} // namespace hostwin::winmm
