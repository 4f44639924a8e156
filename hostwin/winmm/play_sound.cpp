// sndPlaySoundA: plays a wave image from memory, or stops what plays.
#include "drivers/audio/audio.h"
#include "drivers/driver.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "kernel/global_memory.h"
#include "player.h"
#include "sound_file.h"
#include "winmm/wave.h"

#include <mmsystem.h>
#include <windows.h>

#include <memory>
#include <span>

namespace {

using namespace hostwin;
// What a request names: a wave, or nothing playable (with the reason).
struct Resolved {
    bool ok = false;
    DWORD error = 0;
    winmm::SoundSource source = winmm::SoundSource::Memory;
    winmm::Wave wave;
    std::shared_ptr<const void> owner;
};

Resolved Parsed(std::span<const std::byte> image, winmm::SoundSource source) {
    Resolved resolved;
    resolved.source = source;
    const auto parse = winmm::ParseWave(image);
    resolved.ok = parse.Ok();
    resolved.error = resolved.ok ? 0 : ERROR_BAD_FORMAT;
    resolved.wave = parse.wave;
    return resolved;
}

Resolved FromMemory(const void *image) {
    // Within a global block the image also ends where the block does, whatever its header
    // claims: a wave file cut short and loaded whole plays what it holds.
    const auto block = kernel::global_memory::BytesFrom(image);
    if (block && block->size() < 8)
        return Parsed(*block, winmm::SoundSource::Memory);
    winmm::WaveError error = winmm::WaveError::None;
    auto extent = winmm::ImageExtent(image, error);
    if (error != winmm::WaveError::None) {
        Resolved resolved;
        resolved.error = ERROR_BAD_FORMAT;
        return resolved;
    }
    if (block && block->size() < extent.size())
        extent = extent.first(block->size());
    return Parsed(extent, winmm::SoundSource::Memory);
}

// A name is a sound alias or a file. There are no sound aliases here; a file is read whole and
// plays from the player's own copy.
Resolved FromName(LPCSTR name) {
    DWORD error = 0;
    auto bytes = winmm::ReadSoundFile(name, error);
    if (!bytes) {
        Resolved resolved;
        resolved.source = winmm::SoundSource::File;
        resolved.error = error;
        return resolved;
    }
    Resolved resolved = Parsed(*bytes, winmm::SoundSource::File);
    resolved.owner = std::move(bytes);
    return resolved;
}

} // namespace

BOOL hostwin::winmm::PlaySoundThrough(SoundOutput &output, LPCSTR sound, UINT flags) {
    output.Advance(driver::Current().Now());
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
    request.owner = resolved.owner;
    output.Play(request);
    if (!async) {
        // The caller waits while the sound plays out; no message is delivered meanwhile. A
        // device that started late or holds the last frames in its buffer is waited for too.
        driver::Current().Sleep(resolved.wave.DurationMs());
        output.Advance(driver::Current().Now());
        output.WaitForEnd();
    }
    return TRUE;
}

BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags) {
    core::Init();
    const auto entry = core::JournalOpen("sndPlaySoundA", {core::Arg(sound), core::Arg(flags)});
    const BOOL result = winmm::PlaySoundThrough(audio::Current(), sound, flags);
    core::JournalClose(entry, "sndPlaySoundA", static_cast<std::uint64_t>(result));
    return result;
}
