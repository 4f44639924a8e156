// SDL2's audio functions, from the library loaded at the first sound: a program that plays none
// never maps SDL and the forty libraries it brings (the sound servers' clients, their codecs,
// the system's logging and crypto), which cost every start-up their loading and their memory.
#pragma once

#include <SDL.h>

namespace hostwin::audio {

struct SdlAudio {
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
};

// Loaded on the first call; null when the library or one of its functions is missing (the
// program then runs silent).
const SdlAudio *Sdl();

} // namespace hostwin::audio
