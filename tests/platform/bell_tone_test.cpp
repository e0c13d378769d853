#include "platform/common/bell_tone.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vev {
namespace {

// A quarter second of 800 Hz: 400 half periods, so 399 changes of sign, at
// a tenth of full scale; each half period 1/1600 s long, to a sample.
TEST(BellTone, AQuarterSecondSquareWaveOf800Hertz)
{
    const struct {
        int rate;
        size_t samples;
    } cases[] = {{8000, 2000}, {22050, 5513}, {44100, 11025}, {48000, 12000}};
    for (const auto& c : cases) {
        const int rate = c.rate;
        const std::vector<int16_t> samples = bellSamples(rate);
        EXPECT_EQ(samples.size(), c.samples) << rate;
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples.front(), 3277) << rate;
        int changes = 0;
        size_t runStart = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            ASSERT_EQ(std::abs(samples[i]), 3277) << rate << ", sample " << i;
            if (i > 0 && samples[i] != samples[i - 1]) {
                ++changes;
                const double run = static_cast<double>(i - runStart);
                EXPECT_NEAR(run, rate / 1600.0, 1.0) << rate << ", sample " << i;
                runStart = i;
            }
        }
        EXPECT_EQ(changes, 399) << rate;
    }
}

} // namespace
} // namespace vev
