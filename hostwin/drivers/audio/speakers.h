// The machine's speakers when SDL finds an output device that opens, else silence that still
// reports what plays: what a program on a real display hears through.
#pragma once

#include "winmm/sound_output.h"

#include <memory>

namespace hostwin::audio {

// The device is looked for at the first sound: a program that plays none never starts SDL's
// audio, and never has the sound libraries report a missing card on its stderr.
std::unique_ptr<winmm::SoundOutput> MakeSpeakersOutput();

} // namespace hostwin::audio
