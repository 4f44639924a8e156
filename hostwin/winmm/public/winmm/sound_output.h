// The boundary between the sound player and whatever makes the sound heard. The player checks
// the image and decides what plays; an output (an audio driver, drivers/audio) sounds it. The
// recorder records and consumes the samples on the headless driver's virtual clock; the
// speakers play them on the default audio device, or, without one, count them as playing on
// the real clock.
#pragma once

#include "winmm/wave.h"

#include <windows.h>

#include <cstdint>
#include <memory>

namespace hostwin::winmm {

enum class SoundSource { Memory, File, Default };

struct PlayRequest {
    SoundSource source = SoundSource::Memory;
    UINT flags = 0; // as the program passed them
    Wave wave;      // empty for the default sound
    bool loop = false;
    // What keeps the samples alive when they are the player's own (a sound read from a file);
    // null when they are the program's memory.
    std::shared_ptr<const void> owner;
};

class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // Starts `request` now; whatever sounds ends first. The samples stay the caller's memory:
    // the output reads them while they play, and not after they have ended or been stopped.
    virtual void Play(const PlayRequest &request) = 0;
    // Ends what sounds now, if anything.
    virtual void Stop() = 0;
    // Time has reached `now` (virtual milliseconds): play what falls before it.
    virtual void Advance(std::uint64_t now) = 0;
    virtual bool Sounding() const = 0;
    // For a synchronous play, once the sound's duration has passed on the driver's clock:
    // returns when what sounds has played to its end, so that its samples are not read again;
    // at once when nothing sounds or what sounds is a loop. An output that keeps the driver's
    // clock has nothing left to wait for; a device that runs on its own clock may.
    virtual void WaitForEnd() {}
};

} // namespace hostwin::winmm
