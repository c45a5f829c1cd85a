// SDL2 audio output.  The audio subsystem is brought up here on its own, so
// sound works whichever platform backend runs the window.
#include "platform/sdl_audio.h"

#include <SDL.h>

#include "platform/audio.h"

namespace {

SDL_AudioDeviceID g_device = 0;
void (*g_mix)(int16_t*, uint32_t) = nullptr;

void SDLCALL Callback(void*, Uint8* stream, int len) {
    g_mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
}

}  // namespace

int SdlAudioOpen(void (*mix)(int16_t* out, uint32_t frames), uint32_t blockFrames) {
    if (g_device) return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    g_mix = mix;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kAudioOutputRate);
    want.format = AUDIO_S16LSB;
    want.channels = kAudioOutputChannels;
    want.samples = static_cast<Uint16>(blockFrames);
    want.callback = Callback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return 1;
}

void SdlAudioClose() {
    if (!g_device) return;
    // Waits for a running callback to return.
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
