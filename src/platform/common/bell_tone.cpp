#include "platform/common/bell_tone.h"

#include <cmath>

namespace vev {

std::vector<int16_t> bellSamples(int sampleRate)
{
    const auto count = static_cast<int64_t>(std::lround(sampleRate * bellSeconds));
    const auto level = static_cast<int16_t>(std::lround(bellVolume * 32767));
    std::vector<int16_t> samples(static_cast<size_t>(count));
    // Sample i lies in half period 2 x hertz x i / rate: high in the even ones.
    for (int64_t i = 0; i < count; ++i)
        samples[static_cast<size_t>(i)] = (2 * bellHertz * i / sampleRate) % 2 == 0 ? level : static_cast<int16_t>(-level);
    return samples;
}

} // namespace vev
