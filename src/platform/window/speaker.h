#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace vev {

// The bell through SDL's audio. The device is opened at the first bell, so
// that a run that never rings touches no sound system; a machine without a
// sound device stays silent, without a word.
class Speaker {
public:
    explicit Speaker(bool muted) : muted_(muted) {}
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;
    ~Speaker();

    // Starts the tone; one still sounding starts over, as a speaker's would
    // when keys keep coming.
    void ring();

private:
    void open();

    bool muted_;
    bool tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::vector<int16_t> tone_;
};

} // namespace vev
