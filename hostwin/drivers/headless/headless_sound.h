// The headless backend's sound output: nothing is heard; each play is recorded, and its
// samples are read from the program's memory as the virtual clock passes over them.
#pragma once

#include "winmm/sound_output.h"

#include <cstdint>

namespace hostwin::backend {

// The output that sndPlaySoundA plays through.
winmm::SoundOutput &SoundDevice();

// Called whenever the virtual clock has moved to `now`: consumes the frames played since.
void AdvanceSound(std::uint64_t now);

} // namespace hostwin::backend
