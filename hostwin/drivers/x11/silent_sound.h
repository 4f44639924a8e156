// The X11 driver's sound output: the machine's speakers when there is an output device;
// otherwise silence that still reports what plays.
#pragma once

#include "winmm/sound_output.h"

#include <memory>

namespace hostwin::x11 {

std::unique_ptr<winmm::SoundOutput> MakeSoundOutput();

} // namespace hostwin::x11
