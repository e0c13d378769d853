/*
 * Plays the bell by queueing one tone, computed once when the device opens, anew at each ring.
 */
#include "platform/window/speaker.h"

#include "platform/common/bell_tone.h"

namespace vev {

Speaker::~Speaker()
{
    // Nonzero only after open() succeeded, so the audio subsystem is still held here.
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::ring()
{
    if (muted_) return;
    if (!tried_) open();
    if (device_ == 0) return;
    SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, tone_.data(), static_cast<Uint32>(tone_.size() * sizeof tone_[0]));
}

void Speaker::open()
{
    // Set before anything can fail, so later bells don't retry.
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    // No changes allowed: SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    tone_ = bellSamples(wanted.freq);
    // SDL opens devices paused; queued samples would stay silent.
    SDL_PauseAudioDevice(device_, 0);
}

} // namespace vev
