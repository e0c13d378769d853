// The headless runner with a fixed clock: a cube in object 1 of a 3 x 10
// scene, random colours on it, then the display. The colours drawn must be
// the generator's, and the same in every run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"

namespace vev {
namespace {

// Start-up 3 x 10, cube "n" in object 1, choice 1 on object 1, the display
// (its instruction box takes a key) for a while, then q and the exit screens.
const char* const keyScript = "3\n10\n4\n1\nn\n1\n1\n8\nx{wait 200}q11\nxy";

std::string runHeadless(const std::string& clock, const std::filesystem::path& trace)
{
    const std::string traceArgument = trace.string();
    const char* const argv[] = {"vev", "--headless", "--clock", clock.c_str(), "--keys", keyScript,
                                "--trace", traceArgument.c_str()};
    EXPECT_EQ(runVev(static_cast<int>(std::size(argv)), argv), 0);
    std::stringstream text;
    {
        std::ifstream in(trace);
        text << in.rdbuf();
    }
    std::filesystem::remove(trace);
    return text.str();
}

// Colours of the traced lines ("drawLine x1 y1 x2 y2 colour"), leaving out
// the crosshair's 100 and the 0 of the empty objects.
std::set<int> segmentColours(const std::string& trace)
{
    std::set<int> colours;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string operation;
        int x1, y1, x2, y2, colour;
        if (!(words >> operation) || operation != "drawLine") continue;
        if (!(words >> x1 >> y1 >> x2 >> y2 >> colour)) {
            ADD_FAILURE() << "unreadable trace line: " << line;
            continue;
        }
        if (colour != 100 && colour != 0) colours.insert(colour);
    }
    return colours;
}

TEST(HeadlessRandomColours, FixedClockDrawsTheGeneratorsColoursInEveryRun)
{
    // With drawStep 2 the display draws the segments from slots 1, 3, 5, 7
    // and 9: every other draw of the generator from its start state.
    struct Case {
        const char* clock;
        std::set<int> colours;
    };
    const Case cases[] = {
        {"12:00:00.00", {140, 63, 116, 139, 106}},
        {"00:00:00.00", {195, 118, 171, 194, 160}},
        {"12:34:56.75", {30, 209, 6, 29, 251}},
    };
    const std::filesystem::path folder = testing::TempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        const std::string first = runHeadless(c.clock, folder / "vev-tools-trace-1.txt");
        const std::string second = runHeadless(c.clock, folder / "vev-tools-trace-2.txt");
        EXPECT_EQ(segmentColours(first), c.colours);
        EXPECT_TRUE(first == second) << "two runs with the same clock differ";
    }
}

} // namespace
} // namespace vev
