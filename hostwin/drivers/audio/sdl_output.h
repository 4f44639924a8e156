// Sound heard on the machine's default output (PipeWire, PulseAudio or ALSA, whichever SDL2's
// audio subsystem finds), for a display driver with a real clock.
#pragma once

#include "winmm/sound_output.h"

#include <memory>

namespace hostwin::audio {

// An output on the default device, or null when SDL finds none that opens (no sound server, no
// card, SDL_AUDIODRIVER naming a driver that is not there): the program then runs silent.
//
// Each play opens the device in the wave's own format and lets SDL convert to what the device
// takes; the device stays open for the next play of the same format. The samples are read from
// the caller's memory by SDL's audio thread as the device asks for them, and never after Stop or
// the play that replaces them has returned. WaitForEnd returns on the real clock, once the device
// has taken the last frame. Advance is not needed: the device keeps its own time.
std::unique_ptr<winmm::SoundOutput> MakeSdlOutput();

} // namespace hostwin::audio
