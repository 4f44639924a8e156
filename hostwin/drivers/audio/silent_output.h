// Nothing is heard; a sound counts as playing for its duration on the real clock, so that the
// player answers as it does with a device.
#pragma once

#include "winmm/sound_output.h"

#include <memory>

namespace hostwin::audio {

std::unique_ptr<winmm::SoundOutput> MakeSilentOutput();

} // namespace hostwin::audio
