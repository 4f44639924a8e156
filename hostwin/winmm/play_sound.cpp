// sndPlaySoundA: plays a wave image from memory, or stops what plays.
#include "backend/headless.h"
#include "backend/headless_sound.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "winmm/wave.h"

#include <mmsystem.h>
#include <windows.h>

namespace {

using namespace hostwin;

constexpr DWORD kErrorBadFormat = 11; // ERROR_BAD_FORMAT

// What a request names: a wave from memory, or nothing playable (with the reason).
struct Resolved {
    bool ok = false;
    DWORD error = 0;
    winmm::SoundSource source = winmm::SoundSource::Memory;
    winmm::Wave wave;
};

Resolved FromMemory(const void *image) {
    Resolved resolved;
    winmm::WaveError error = winmm::WaveError::None;
    const auto extent = winmm::ImageExtent(image, error);
    if (error == winmm::WaveError::None) {
        const auto parse = winmm::ParseWave(extent);
        error = parse.error;
        resolved.wave = parse.wave;
    }
    resolved.ok = error == winmm::WaveError::None;
    resolved.error = resolved.ok ? 0 : kErrorBadFormat;
    return resolved;
}

// A name is a sound alias of the registry or a file. There are no aliases here, and the runtime
// has no file layer to open a DOS path through yet, so no name can be played.
Resolved FromName(LPCSTR name) {
    Resolved resolved;
    resolved.source = winmm::SoundSource::File;
    resolved.error = ERROR_FILE_NOT_FOUND;
    return resolved;
}

BOOL Play(LPCSTR sound, UINT flags) {
    auto &output = backend::SoundDevice();
    output.Advance(backend::Now());
    if (sound == nullptr) {
        output.Stop();
        return TRUE;
    }
    if ((flags & SND_NOSTOP) && output.Sounding())
        return FALSE;
    const bool async = flags & SND_ASYNC;
    // Only a sound that plays on its own can repeat until it is stopped.
    if ((flags & SND_LOOP) && !async) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    output.Stop();

    const Resolved resolved = (flags & SND_MEMORY) ? FromMemory(sound) : FromName(sound);
    if (!resolved.ok) {
        SetLastError(resolved.error);
        if (!(flags & SND_NODEFAULT)) {
            winmm::PlayRequest fallback;
            fallback.source = winmm::SoundSource::Default;
            fallback.flags = flags;
            output.Play(fallback);
        }
        return FALSE;
    }
    winmm::PlayRequest request;
    request.source = resolved.source;
    request.flags = flags;
    request.wave = resolved.wave;
    request.loop = flags & SND_LOOP;
    output.Play(request);
    if (!async) {
        // The caller waits while the sound plays out; no message is delivered meanwhile.
        backend::AdvanceTo(backend::Now() + resolved.wave.DurationMs());
        output.Advance(backend::Now());
    }
    return TRUE;
}

} // namespace

BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags) {
    core::Init();
    const auto entry = core::JournalOpen("sndPlaySoundA", {core::Arg(sound), core::Arg(flags)});
    const BOOL result = Play(sound, flags);
    core::JournalClose(entry, "sndPlaySoundA", static_cast<std::uint64_t>(result));
    return result;
}
