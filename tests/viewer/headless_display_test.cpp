// The display through the headless runner, as the README's pictures are made:
// a key script, the trace and a snapshot.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run.h"
#include "temp_folder.h"

namespace vev {
namespace {

struct HeadlessRun {
    std::vector<std::string> trace;
    std::vector<std::string> shot; // the lines of the snapshot "shot.txt"
};

// Runs the program once with the given key script and hands back what it wrote. A nonzero status
// is only an EXPECT failure, so the files are still read and the caller's own checks go on.
HeadlessRun runHeadless(const std::string& keys)
{
    // Declared first so that it is destroyed last: the returned lines are built from both files
    // before the folder object goes.
    const test::TempFolder scratch;
    const std::filesystem::path& directory = scratch.path();
    // Named strings, because argv keeps only their c_str() pointers, which must stay valid until
    // runVev returns.
    const std::string trace = (directory / "trace.txt").string();
    const std::string snapshots = directory.string();
    const char* const argv[] = {"vev", "--headless", "--keys", keys.c_str(), "--trace", trace.c_str(),
                                "--snapshots", snapshots.c_str()};
    EXPECT_EQ(runVev(static_cast<int>(std::size(argv)), argv), 0);
    return HeadlessRun{test::fileLines(trace), test::fileLines(directory / "shot.txt")};
}

// Gives lines.size() when nothing matches, so callers test the result against the size; passing
// that value back as `from` simply finds nothing again.
size_t find(const std::vector<std::string>& lines, const std::string& line, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return lines.size();
}

TEST(HeadlessDisplay, TexturedCubeTraceHoldsTheWorkedExample)
{
    // Counts 3 and 10, cube "y" in object 1, texture setup of object 1 with
    // ON and the rainbow (and a key after the view), the display.
    const HeadlessRun run = runHeadless("3\n10\n4\n1\ny\n12\n1\n1\n2\n\n 8\n {wait 2600}{shot shot}q11\n  ");
    const size_t display = find(run.trace, "printText \"|  INSTRUCTIONS                       |\"");
    ASSERT_LT(display, run.trace.size());
    size_t firstLine = display;
    // Passes over everything but line drawing, and over the two crosshair lines. A wireframe side
    // drawn before the face would stop the loop early and fail the comparison below.
    while (firstLine < run.trace.size() &&
           (!run.trace[firstLine].starts_with("drawLine") || run.trace[firstLine] == "drawLine 1 100 300 100 100" ||
            run.trace[firstLine] == "drawLine 150 1 150 200 100"))
        ++firstLine;
    ASSERT_LT(firstLine, run.trace.size());
    EXPECT_EQ(run.trace[firstLine], "drawLine 94 149 96 149 0");
    bool row49Reaches = false;
    // Only the end point and colour 98 are fixed; the start of the row's last piece is left open.
    for (size_t i = firstLine; i < run.trace.size() && !row49Reaches; ++i)
        row49Reaches = run.trace[i].starts_with("drawLine") && run.trace[i].ends_with(" 163 104 98");
    EXPECT_TRUE(row49Reaches) << "row 49 ends at screen (163, 104)";

    // Index 3 is read below, so a shorter snapshot has to end the test here.
    ASSERT_GE(run.shot.size(), 4u);
    EXPECT_EQ(run.shot[0], "mode graphics 40x25");
    EXPECT_TRUE(run.shot[2].starts_with("Active Object :  1")) << run.shot[2];
    EXPECT_TRUE(run.shot[3].starts_with("Accel Factor  :  4")) << run.shot[3];
}

TEST(HeadlessDisplay, CubeSidesAreDrawnInColour100)
{
    const HeadlessRun run = runHeadless("3\n10\n4\n1\nn\n8\n {wait 12}{shot shot}q11\n  ");
    size_t at = find(run.trace, "setMode graphics");
    for (const char* side : {"drawLine 134 104 94 149 100", "drawLine 163 104 195 149 100",
                             "drawLine 134 104 163 104 100", "drawLine 94 149 195 149 100"}) {
        // Each search starts where the last side was found, which checks the order as well. Once a
        // side is missing, `at` is the size and the later sides fail too.
        at = find(run.trace, side, at);
        EXPECT_LT(at, run.trace.size()) << side;
    }
    ASSERT_GE(run.shot.size(), 1u);
    EXPECT_EQ(run.shot[0], "mode graphics 40x25");
}

} // namespace
} // namespace vev
