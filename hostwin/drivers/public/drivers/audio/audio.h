// The audio drivers: how sndPlaySoundA's sounds are made heard, apart from the display
// drivers. HOSTWIN_AUDIO names one; unset, the recorder where the display driver's clock is
// virtual (headless: sound is consumed on that clock), else the speakers.
#pragma once

#include "winmm/sound_output.h"

#include <cstdint>
#include <memory>
#include <span>

namespace hostwin::audio {

struct Entry {
    const char *name; // as HOSTWIN_AUDIO names it
    std::unique_ptr<winmm::SoundOutput> (*create)();
};

// The audio drivers this build has.
std::span<const Entry> Table();

// The output of this process, chosen when the program first plays.
winmm::SoundOutput &Current();

// The display driver's virtual clock has moved to `now`: the output consumes what it played
// meanwhile. Nothing when no sound was played yet.
void TimePassed(std::uint64_t now);

} // namespace hostwin::audio
