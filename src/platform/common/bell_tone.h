#pragma once

// The bell, sounded when a key would overfill an edit line: a short, quiet
// square wave like a PC speaker's. One tone for every platform that has a
// speaker: the window plays these samples through SDL's audio, the page asks
// the browser for the same wave.

#include <cstdint>
#include <vector>

namespace vev {

inline constexpr int bellHertz = 800;
inline constexpr double bellSeconds = 0.25;
inline constexpr double bellVolume = 0.1; // of full scale

// The tone as signed 16-bit mono samples at `sampleRate` a second: bellSeconds
// long (rounded to whole samples), +-bellVolume of full scale, starting high.
std::vector<int16_t> bellSamples(int sampleRate);

} // namespace vev
