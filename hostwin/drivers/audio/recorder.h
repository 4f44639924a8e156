// The recorder: nothing is heard; each play is recorded for the testing API, and its samples are
// read from the program's memory as the display driver's clock (virtual, headless) passes over
// them.
#pragma once

#include "winmm/sound_output.h"

#include <cstdint>

namespace hostwin::audio {

// The recorder of this process (one: its records are the process's).
winmm::SoundOutput &Recorder();

} // namespace hostwin::audio
