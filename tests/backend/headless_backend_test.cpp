/*
 * Drives a Console over a HeadlessBackend with short key scripts and checks how the run ends,
 * which snapshot files it leaves and what a fixed clock reads. scriptOptions parses the script and
 * points the snapshots at the fixture's temporary folder. The end of a run reaches a test as the
 * exception RunEnded, thrown by a key read once the script is used up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backend/headless/headless_backend.h"
#include "temp_folder.h"

namespace vev {
namespace {

HeadlessOptions scriptOptions(const std::string& script, const std::filesystem::path& folder, bool finalSnapshot)
{
    HeadlessOptions options;
    options.script = parseKeyScript(script);
    options.snapshotDirectory = folder;
    options.finalSnapshot = finalSnapshot;
    return options;
}

struct HeadlessFixture : testing::Test {
    test::TempFolder folder;
};

TEST_F(HeadlessFixture, TheRunEndsAtTheFirstReadAfterTheScriptIsUsedUp)
{
    for (const bool blocking : {true, false}) {
        SCOPED_TRACE(blocking ? "line input" : "polling");
        HeadlessBackend backend(scriptOptions("7\n", folder.path(), false));
        Console console(backend);
        EXPECT_EQ(console.readInteger("N: "), 7);
        try {
            if (blocking)
                console.waitKey();
            else
                console.pollKey();
            FAIL() << "the run went on with no keys left";
        } catch (const RunEnded& ended) {
            EXPECT_EQ(ended.exitStatus, 0);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "final.txt"));
}

TEST_F(HeadlessFixture, AWaitKeepsTheRunGoingWithoutAKey)
{
    // The wait covers polls 0 to 2, which give an empty Key; the fourth finds the script used up
    // and throws.
    HeadlessBackend backend(scriptOptions("{wait 3}", folder.path(), false));
    Console console(backend);
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(console.pollKey(), Key{}) << "poll " << poll;
    EXPECT_THROW(console.pollKey(), RunEnded);
}

TEST_F(HeadlessFixture, WritesTheFinalSnapshotWhenAsked)
{
    HeadlessBackend backend(scriptOptions("{shot before}", folder.path(), true));
    Console console(backend);
    console.printText("last words");
    // The script holds no key, so this one poll both takes the shot and ends the run.
    EXPECT_THROW(console.pollKey(), RunEnded);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "before.txt"));
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "final.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "final.png"));
    const std::vector<std::string> lines = test::fileLines(folder.path() / "final.txt");
    // Fatal, because lines[2] below would read past the end of a shorter file.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "mode text 80x25");
    EXPECT_EQ(lines[2].substr(0, 10), "last words");
}

TEST_F(HeadlessFixture, AFixedClockGivesTheSameTimeEveryCall)
{
    HeadlessOptions options = scriptOptions("", folder.path(), false);
    options.clock = 3723.04;
    HeadlessBackend backend(std::move(options));
    Console console(backend);
    // 3723.04 has no exact float, so the expected value needs the f suffix to compare equal.
    EXPECT_EQ(console.timeOfDay(), 3723.04f);
    EXPECT_EQ(console.timeOfDay(), 3723.04f);
}

} // namespace
} // namespace vev
