#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/snapshot.h"
#include "script/screen_check.h"
#include "session/script_player.h"
#include "temp_folder.h"

namespace vev {
namespace {

using Read = ScriptPlayer::Read;

// A back end that only plays a script, so the console's own reads drive it.
class PlayerBackend : public Backend {
public:
    PlayerBackend(const std::string& script, const std::filesystem::path& folder)
        : player(parseKeyScript(script), snapshotFiles(folder))
    {
    }
    void keyboardRead(Console& console, bool) override { reads.push_back(player.keyboardRead(console)); }
    double timeOfDay() override { return 0.0; }

    ScriptPlayer player;
    std::vector<Read> reads;
};

struct PlayerFixture : testing::Test {
    test::TempFolder folder;
};

TEST_F(PlayerFixture, TypesOneKeyAtEachReadAndWaitsTakeWholePolls)
{
    PlayerBackend backend("ab{wait 2}{enter}{up}", folder.path());
    Console console(backend);
    const std::vector<Key> expected = {Key('a'), Key('b'), Key{}, Key{}, Key('\r'), keys::special(keys::Special::Up),
                                       Key{}, Key{}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(console.pollKey(), expected[i]) << "poll " << i;
        EXPECT_EQ(console.state().keyQueue.size(), 0u) << "poll " << i;
    }
    const std::vector<Read> reads = {Read::Typed,  Read::Typed, Read::Waited, Read::Waited,
                                     Read::Typed,  Read::Typed, Read::UsedUp, Read::UsedUp};
    EXPECT_EQ(backend.reads, reads);
    EXPECT_TRUE(backend.player.usedUp());
}

// A key is typed only when the program reads, so however often the program
// reads before taking a key, the queue never holds more than one key per read.
TEST_F(PlayerFixture, KeysDoNotPileUpWhenThePlayerIsAskedDirectly)
{
    PlayerBackend backend("xyz", folder.path());
    Console console(backend);
    EXPECT_EQ(backend.player.keyboardRead(console), Read::Typed);
    EXPECT_EQ(console.state().keyQueue.size(), 1u);
    console.discardTypedKeys();
    // The discard took only what was typed; the rest of the script is still to come.
    EXPECT_EQ(console.pollKey(), 'y');
    EXPECT_EQ(console.pollKey(), 'z');
}

// A {clock} holds from right after the key or wait before it: the program
// reads the clock between two keyboard reads. Shots and clocks before a key
// are all done at the read that types it.
TEST_F(PlayerFixture, ClocksTakeEffectRightAfterTheKeyOrWaitBeforeThem)
{
    PlayerBackend backend("{clock 01:00:00.00}a{clock 02:00:00.50}{wait 2}{clock 03:00:00.00}{shot s}{clock 04:00:00.00}b",
                          folder.path());
    Console console(backend);
    const auto clock = [&] { return backend.player.clock(); };
    EXPECT_EQ(clock(), 3600.0) << "a clock at the start holds from the start";
    EXPECT_EQ(console.pollKey(), 'a');
    EXPECT_EQ(clock(), 7200.5);
    EXPECT_EQ(console.pollKey(), Key{});
    EXPECT_EQ(clock(), 7200.5) << "the wait is not over";
    EXPECT_EQ(console.pollKey(), Key{});
    EXPECT_EQ(clock(), 10800.0);
    EXPECT_EQ(console.pollKey(), 'b');
    EXPECT_EQ(clock(), 14400.0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "s.txt"));
    EXPECT_TRUE(backend.player.usedUp());

    PlayerBackend noClock("ab", folder.path());
    EXPECT_EQ(noClock.player.clock(), std::nullopt) << "a script without clock items leaves the clock alone";
}

TEST_F(PlayerFixture, ShotsAreWrittenAtTheNextReadAfterTheKeysBeforeThem)
{
    PlayerBackend backend("1{shot first}{shot second}2{shot last}", folder.path());
    Console console(backend);
    const auto shot = [&](const std::string& name) { return folder.path() / (name + ".txt"); };

    EXPECT_EQ(console.pollKey(), '1');
    console.printText("after one");
    EXPECT_FALSE(std::filesystem::exists(shot("first")));

    EXPECT_EQ(console.pollKey(), '2'); // both shots, then the key
    console.printText("after two");
    ASSERT_TRUE(std::filesystem::exists(shot("first")));
    ASSERT_TRUE(std::filesystem::exists(shot("second")));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "first.png"));
    EXPECT_FALSE(std::filesystem::exists(shot("last")));

    // Text line 3 is grid row 1: it holds what was printed before the shot only.
    const std::vector<std::string> first = test::fileLines(shot("first"));
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first[2].substr(0, 9), "after one");
    EXPECT_EQ(first[3].find_first_not_of(' '), std::string::npos) << "row 2: " << first[3];
    EXPECT_EQ(test::fileLines(shot("second")), first);

    EXPECT_TRUE(backend.player.usedUp()); // only a shot is left
    EXPECT_EQ(console.pollKey(), Key{});
    ASSERT_TRUE(std::filesystem::exists(shot("last")));
    const std::vector<std::string> last = test::fileLines(shot("last"));
    ASSERT_GE(last.size(), 4u);
    EXPECT_EQ(last[3].substr(0, 9), "after two");
    EXPECT_EQ(backend.reads.back(), Read::UsedUp);
}

TEST_F(PlayerFixture, AShotAfterAWaitComesWhenTheWaitIsOver)
{
    PlayerBackend backend("{wait 2}{shot w}", folder.path());
    Console console(backend);
    console.pollKey();
    console.pollKey();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "w.txt"));
    console.pollKey();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "w.txt"));
}

// How far it is: each key and each poll of a wait, whatever the comments,
// clocks and shots between them.
TEST_F(PlayerFixture, CountsTheKeysAndWaitPollsPlayed)
{
    PlayerBackend backend("{# a}ab{clock 12:00:00.00}{wait 3}{shot s}c", folder.path());
    Console console(backend);
    EXPECT_EQ(backend.player.steps(), 6);
    std::vector<int64_t> played;
    for (int i = 0; i < 7; ++i) {
        console.pollKey();
        played.push_back(backend.player.played());
    }
    EXPECT_EQ(played, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 6}));
}

TEST_F(PlayerFixture, AShotThatCannotBeWrittenIsAnErrorNamingTheFile)
{
    PlayerBackend backend("{shot x}", folder.path() / "missing" / "deeper");
    Console console(backend);
    try {
        console.pollKey();
        FAIL() << "the snapshot was reported written";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("x."), std::string::npos) << error.what();
    }
}

// A console that shows things and is never read: it gives the checks that a
// recorded run would have written.
struct Shown {
    struct Quiet : Backend {
        void keyboardRead(Console&, bool) override {}
        double timeOfDay() override { return 0.0; }
    } backend;
    Console console{backend};
    uint64_t check() const { return screenCheck(console.state()); }
};

// What the recorded run and the replay do to the screen before the check
// that tells them apart.
struct Difference {
    const char* name;
    void (*recorded)(Console&);
    void (*replayed)(Console&);
    std::string said; // what the message ends with
};

class PlayerChecks : public testing::TestWithParam<Difference> {};

// The replay agrees with the recording up to a key (a check holds), then one
// part of the screen differs: the next check stops it before it types on,
// and the message names the item's place, how far it played and what differs.
TEST_P(PlayerChecks, TheFirstCheckThatDiffersStopsTheReplayAndSaysWhy)
{
    const Difference& d = GetParam();
    Shown recorded;
    recorded.console.printText("Number? ");
    const uint64_t before = recorded.check();
    d.recorded(recorded.console);
    const std::string script = checkItem(before) + "3{wait 2}\n" + checkItem(recorded.check()) + "x";

    test::TempFolder scratch;
    PlayerBackend backend(script, scratch.path());
    Console console(backend);
    console.printText("Number? ");
    console.pollKey();
    EXPECT_EQ(backend.player.checksHeld(), 1);
    console.pollKey();
    console.pollKey();
    console.pollKey();
    d.replayed(console);
    try {
        console.pollKey();
        FAIL() << "the check held";
    } catch (const CheckFailed& failed) {
        EXPECT_EQ(failed.place, (ScriptPlace{35, 2, 1}));
        const std::string message = failed.what();
        EXPECT_EQ(message.rfind("line 2, column 1 (character 35): " + checkItem(recorded.check()) +
                                    " does not hold after 2 keys and 2 polls: ",
                                0),
                  0u)
            << message;
        EXPECT_TRUE(message.ends_with(d.said)) << message;
    }
    EXPECT_EQ(console.state().keyQueue.size(), 0u) << "nothing after the check was typed";
}

INSTANTIATE_TEST_SUITE_P(
    , PlayerChecks,
    testing::Values(
        Difference{"Text", [](Console& c) { c.printText("3"); }, [](Console& c) { c.printText("4"); },
                   "the text or its colours differ; the first row changed since the last check that held (line 1, column 1 "
                   "(character 1)) is row 2, \"\" there and \"4\" as replayed"},
        Difference{"Colours",
                   [](Console& c) {
                       c.setCursor(1, 1);
                       c.setColours(14, 1);
                       c.printText("Number? ");
                   },
                   [](Console& c) {
                       c.setCursor(1, 1);
                       c.setColours(14, 2);
                       c.printText("Number? ");
                   },
                   "the text or its colours differ; no row's characters changed since the last check that held (line 1, "
                   "column 1 (character 1))"},
        Difference{"Mode", [](Console& c) { c.setMode(Mode::GraphicsMode); }, [](Console&) {},
                   "the mode differs: recorded graphics, replayed text with 80 columns"},
        Difference{"Pixels",
                   [](Console& c) {
                       c.setMode(Mode::GraphicsMode);
                       c.drawLine(0, 0, 10, 10, 4);
                   },
                   [](Console& c) {
                       c.setMode(Mode::GraphicsMode);
                       c.drawLine(0, 0, 10, 11, 4);
                   },
                   "the pixels differ"}),
    [](const testing::TestParamInfo<Difference>& shown) { return std::string(shown.param.name); });

// The end of the run compares the checks there; a check the run never
// reached (it ended before the recorded run did) fails too.
TEST_F(PlayerFixture, ChecksAtTheEndAreComparedWhenTheRunEndsAndUnreachedOnesFail)
{
    Shown shown;
    shown.console.printText("bye");
    const std::string end = checkItem(shown.check());
    {
        PlayerBackend backend("a" + end + "{shot never}", folder.path());
        Console console(backend);
        console.pollKey();
        console.printText("bye");
        backend.player.runEnding(console);
        EXPECT_EQ(backend.player.checksHeld(), 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "never.txt")) << "the run never read again to take it";
    }
    PlayerBackend backend("a{wait 5}b" + end, folder.path());
    Console console(backend);
    console.pollKey();
    console.pollKey();
    try {
        backend.player.runEnding(console);
        FAIL() << "an unreached check passed";
    } catch (const CheckFailed& failed) {
        EXPECT_EQ(std::string(failed.what()),
                  "line 1, column 11 (character 11): " + end + " was never reached: the run ended after 1 key and 1 poll");
    }
}

} // namespace
} // namespace vev

namespace vev {
namespace {

// The value of a check is a format other tools compute (docs/key-scripts.md):
// a fresh console, 80 blank columns of attribute 7 and black pixels, must
// keep the value computed with the xxhash library itself.
TEST(ScreenCheck, KeepsTheDocumentedValue)
{
    Shown fresh;
    EXPECT_EQ(checkItem(fresh.check()), "{check 00541f29e9a64bb8}");
    fresh.console.setMode(Mode::GraphicsMode);
    EXPECT_EQ(checkMode(fresh.check()), 2);
    EXPECT_EQ(checkPixels(fresh.check()), 0xe9a64bb8u) << "black pixels, in every mode";
}

} // namespace
} // namespace vev
