/*
 * Resolves the SDL audio functions at run time and hands them out as one table, or null unless all
 * are found.
 */
#include "audio/sdl_library.h"

#include "core/shared_library.h"

namespace hostwin::audio {

namespace {

const SdlAudio *Load() {
    // Never unloaded: SDL's audio thread may outlive anything that would unload it.
    static const core::SharedLibrary library("libSDL2-2.0.so.0");
    // The order must match SdlAudio's fields: QuitSubSystem and CloseAudioDevice have the same
    // signature, so swapping them would still compile.
    static const SdlAudio sdl{
        library.Find<decltype(SdlAudio::SetHint)>("SDL_SetHint"),
        library.Find<decltype(SdlAudio::InitSubSystem)>("SDL_InitSubSystem"),
        library.Find<decltype(SdlAudio::QuitSubSystem)>("SDL_QuitSubSystem"),
        library.Find<decltype(SdlAudio::OpenAudioDevice)>("SDL_OpenAudioDevice"),
        library.Find<decltype(SdlAudio::PauseAudioDevice)>("SDL_PauseAudioDevice"),
        library.Find<decltype(SdlAudio::CloseAudioDevice)>("SDL_CloseAudioDevice"),
    };
    const bool whole =
        core::AllFound(sdl.SetHint, sdl.InitSubSystem, sdl.QuitSubSystem, sdl.OpenAudioDevice,
                       sdl.PauseAudioDevice, sdl.CloseAudioDevice);
    return whole ? &sdl : nullptr;
}

} // namespace

const SdlAudio *Sdl() {
    // The result is kept even when null, so a failed load is not tried again in this process.
    static const SdlAudio *const sdl = Load();
    return sdl;
}

} // namespace hostwin::audio
