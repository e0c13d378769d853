// Runs one benchmark case a given number of times, for counting its
// instructions under callgrind (scripts/count): the difference between two
// counts is what the extra steps cost, whatever the setup costs.
//   vev_count CASE TIMES      CASE: displayStep, displayStepBusy, displayStepTraced,
//                             displayStepStores or texturedFace

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "cases.h"

namespace {

int usage()
{
    std::fputs("usage: vev_count displayStep|displayStepBusy|displayStepTraced|displayStepStores|texturedFace TIMES\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace vev::bench;
    if (argc != 3) return usage();
    const std::string_view name = argv[1];
    const std::string_view timesText = argv[2];
    long times = 0;
    const auto [end, error] = std::from_chars(timesText.data(), timesText.data() + timesText.size(), times);
    if (error != std::errc{} || end != timesText.data() + timesText.size() || times < 0) return usage();

    long done = 0;
    const auto more = [&] { return done++ < times; };
    if (name == "displayStep") {
        displaySteps(more);
    } else if (name == "displayStepBusy") {
        displaySteps(more, nullptr, 100);
    } else if (name == "displayStepTraced") {
        std::ofstream trace("/dev/null", std::ios::binary);
        displaySteps(more, &trace);
    } else if (name == "displayStepStores") {
        StoreOnlySteps steps;
        size_t stores = 0;
        while (more()) stores += steps.step();
        // What was stored must count, or the compiler may leave it out.
        std::printf("%zu stores, pixel (150, 1): %d\n", stores, steps.pixels()[vev::screenWidth + 150]);
    } else if (name == "texturedFace") {
        texturedFaces(more);
    } else {
        return usage();
    }
    return 0;
}
