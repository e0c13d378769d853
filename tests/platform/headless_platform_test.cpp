#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/headless/headless_platform.h"
#include "shell/shell.h"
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
        HeadlessSession host(scriptOptions("7\n", folder.path(), false));
        Console console(host);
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
    HeadlessSession host(scriptOptions("{wait 3}", folder.path(), false));
    Console console(host);
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(console.pollKey(), Key{}) << "poll " << poll;
    EXPECT_THROW(console.pollKey(), RunEnded);
}

TEST_F(HeadlessFixture, WritesTheFinalSnapshotWhenAsked)
{
    HeadlessSession host(scriptOptions("{shot before}", folder.path(), true));
    Console console(host);
    console.printText("last words");
    EXPECT_THROW(console.pollKey(), RunEnded);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "before.txt"));
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "final.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "final.png"));
    const std::vector<std::string> lines = test::fileLines(folder.path() / "final.txt");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "mode text 80x25");
    EXPECT_EQ(lines[2].substr(0, 10), "last words");
}

// A stop signal ends the run at the next keyboard read, keys left or not, as
// the end of the script does: final snapshot, then RunEnded with 128 + signal;
// and a signal during a stopping error's last key still says so in the status.
TEST_F(HeadlessFixture, AStopSignalEndsTheRunAtTheNextReadWithTheFinalSnapshot)
{
    volatile std::sig_atomic_t stop = 0;
    HeadlessOptions options = scriptOptions("12\n{wait 5}34", folder.path(), true);
    options.stopSignal = &stop;
    HeadlessSession host(std::move(options));
    Console console(host);
    EXPECT_EQ(console.readInteger("N: "), 12);
    EXPECT_EQ(console.pollKey(), Key{});
    stop = SIGTERM;
    try {
        console.pollKey();
        FAIL() << "the run went on after the signal";
    } catch (const RunEnded& ended) {
        EXPECT_EQ(ended.exitStatus, 128 + SIGTERM);
        EXPECT_EQ(ended.signal, SIGTERM);
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "final.txt"));
}

// The headless platform with a stop flag that goes up at the tenth keyboard read.
struct SignalAtTenthRead : ConsoleHost {
    explicit SignalAtTenthRead(HeadlessOptions options) : inner((options.stopSignal = &stop, std::move(options))) {}
    void keyboardRead(Console& console, bool blocking) override
    {
        if (++reads == 10) stop = SIGHUP;
        inner.keyboardRead(console, blocking);
    }
    double timeOfDay() override { return 0; }
    volatile std::sig_atomic_t stop = 0;
    HeadlessSession inner;
    int reads = 0;
};

TEST_F(HeadlessFixture, ASignalDuringAStoppingErrorEndsWithTheSignalsStatus)
{
    // The scene cannot be made (five keys): the stopping error waits for its
    // key through a long wait, and the signal comes first.
    SignalAtTenthRead host(scriptOptions("-1\n5\n{wait 100}x", folder.path(), false));
    Console console(host);
    EXPECT_EQ(runProgram(console), 128 + SIGHUP);
}

TEST_F(HeadlessFixture, AFixedClockGivesTheSameTimeEveryCall)
{
    HeadlessOptions options = scriptOptions("", folder.path(), false);
    options.clock = 3723.04;
    HeadlessSession host(std::move(options));
    Console console(host);
    EXPECT_EQ(console.timeOfDay(), 3723.04f);
    EXPECT_EQ(console.timeOfDay(), 3723.04f);
}

} // namespace
} // namespace vev
