#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "script/key_script.h"
#include "script/screen_check.h"
#include "record/session_recorder.h"
#include "record/state_recorder.h"
#include "script_checks.h"
#include "file_size_limit.h"
#include "temp_folder.h"
#include "test_console.h"

namespace vev {
namespace {

using test::fileText;

int openNew(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    return fd;
}

struct RecorderFixture : testing::Test {
    test::TempFolder folder;
    std::filesystem::path file = folder.path() / "session.keys";
    test::TestConsole t;
    Console& console = t.console;
};

// Keys as the console takes them, runs of empty polls as waits, the clock
// wherever the value read changes, shots before the key of their read, checks
// at the read after a typed line, at a shot and at the end; the file is
// written as the session goes.
TEST_F(RecorderFixture, WritesTheSessionAsAScriptThatParsesBack)
{
    SessionRecorder recorder(openNew(file), file.string(), "recorded by a test");
    console.addObserver(recorder);
    EXPECT_EQ(fileText(file), "{# recorded by a test}");

    t.host.type("3\n");
    console.readInteger("Count? ");
    console.timeOfDay();                  // 12:00:00.00
    console.timeOfDay();                  // the same: no new item
    console.pollKey();
    console.pollKey();
    t.host.clock = 43200.5;
    console.timeOfDay();
    t.host.type("{");
    console.pollKey();
    EXPECT_EQ(test::replaceChecks(fileText(file), "{check}"),
              "{# recorded by a test}{check}3\n{clock 12:00:00.00}{check}{wait 2}{clock 12:00:00.50}{{")
        << "written as the session goes";
    console.screenshotSaved("vev-20261223-180000"); // F12 within the next read
    t.host.type("q");
    console.pollKey();
    console.pollKey();
    console.pollKey();
    console.endRun();
    recorder.finish();

    const std::string text = fileText(file);
    EXPECT_EQ(test::replaceChecks(text, "{check}"),
              "{# recorded by a test}{check}3\n{clock 12:00:00.00}{check}{wait 2}{clock 12:00:00.50}{{"
              "{shot vev-20261223-180000}{check}{#\n}q{wait 2}{check}")
        << "a long line ends before a key, after the whole check";
    // Nothing was drawn after the answer: every check after it is of the
    // same screen (the first is of the prompt waiting for it).
    const uint64_t shown = screenCheck(console.state());
    using Kind = ScriptStep::Kind;
    const KeyScript parsed = parseKeyScript(text);
    ASSERT_EQ(parsed.size(), 13u);
    EXPECT_EQ(parsed.kind(0), Kind::Check);
    EXPECT_NE(parsed.check(0), shown);
    const KeyScript expected = {
        {Kind::KeyPress, Key('3'), 0, {}}, {Kind::KeyPress, Key('\r'), 0, {}}, {Kind::Clock, {}, 4320000, {}},
        {Kind::Check, {}, 0, {}, shown},   {Kind::Wait, {}, 2, {}},           {Kind::Clock, {}, 4320050, {}},
        {Kind::KeyPress, Key('{'), 0, {}}, {Kind::Shot, {}, 0, "vev-20261223-180000"},
        {Kind::Check, {}, 0, {}, shown},   {Kind::KeyPress, Key('q'), 0, {}}, {Kind::Wait, {}, 2, {}},
        {Kind::Check, {}, 0, {}, shown}};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(parsed[i + 1], expected[i]) << "step " << i + 1;
}

// A mark stands where it was made, between the waits before it and the key
// of its read, and adds no check of its own.
TEST_F(RecorderFixture, AMarkGoesBeforeTheKeyOfItsRead)
{
    SessionRecorder recorder(openNew(file), file.string(), "h");
    console.addObserver(recorder);
    console.pollKey();
    console.pollKey();
    console.markMade("1");
    t.host.type("x");
    console.pollKey();
    console.markMade("2");
    console.endRun();
    recorder.finish();
    EXPECT_EQ(test::replaceChecks(fileText(file), "{check}"), "{# h}{wait 2}{mark 1}{check}x{mark 2}{check}");
}

// Made in real time, a recording says when each key came: before the key,
// unless within a tenth of a second of the last time written; and at the end.
TEST_F(RecorderFixture, KeepsTheTimeEachKeyCameAndTheEnd)
{
    SessionRecorder recorder(openNew(file), file.string(), "h");
    double seconds = 0;
    recorder.keepTime([&] { return seconds; });
    console.addObserver(recorder);
    const auto take = [&](double at, const char* key) {
        seconds = at;
        t.host.type(key);
        console.pollKey();
    };
    take(1.234, "a");
    take(1.30, "b");  // within a tenth of the last
    take(1.334, "c"); // a tenth after it
    console.pollKey();
    seconds = 7.5;
    console.endRun();
    recorder.finish();
    EXPECT_EQ(test::replaceChecks(fileText(file), "{check}"), "{# h}{check}{at 1.23}ab{at 1.33}c{wait 1}{check}{at 7.50}");
    EXPECT_TRUE(parseKeyScript(fileText(file)).keepsTime());
}

// A saved state is the recording so far with a check of this read, the
// waits up to it written; the recording goes on after it, the next state
// holding the first.
TEST_F(RecorderFixture, AStateIsTheRecordingSoFarWithACheckOfTheMoment)
{
    StateRecorder states("a state");
    console.addObserver(states);
    t.host.type("x");
    console.pollKey();
    console.pollKey();
    console.pollKey();
    const std::string first = states.stateHere(console);
    EXPECT_EQ(test::replaceChecks(first, "{check}"), "{# a state}{check}x{wait 2}{check}");
    const KeyScript script = parseKeyScript(first);
    EXPECT_EQ(script.check(script.size() - 1), screenCheck(console.state()));
    t.host.type("y");
    console.pollKey();
    const std::string second = states.stateHere(console);
    EXPECT_TRUE(second.starts_with(first)) << second;
    EXPECT_EQ(test::replaceChecks(second.substr(first.size()), "{check}"), "y{check}");
}

// A key is recorded when the program takes it, so keys that a stopping error
// throws away never reach the file.
TEST_F(RecorderFixture, KeysAStoppingErrorDiscardsAreNotRecorded)
{
    SessionRecorder recorder(openNew(file), file.string(), "h");
    console.addObserver(recorder);
    console.typeKey(Key('x'));
    console.typeKey(Key('y'));
    t.host.type(" ");
    console.showStoppingError(StoppingError{"Overflow", "a test"});
    recorder.finish();
    EXPECT_EQ(test::replaceChecks(fileText(file), "{check}"), "{# h}{check} ") << "the stop's screen is checked";
}

TEST_F(RecorderFixture, AFullDiskKeepsTheScriptUpToItsLastWholeLine)
{
    std::string message;
    {
        const test::FileSizeLimit fullDisk(80);
        SessionRecorder recorder(openNew(file), file.string(), "h");
        console.addObserver(recorder);
        try {
            for (int answer = 0; answer < 20; ++answer) {
                t.host.type("12345\n");
                console.readLine("? ");
            }
        } catch (const OutputError& error) {
            message = error.what();
        }
    }

    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    // 80 bytes hold the heading and two lines after their checks (30 bytes
    // each) and part of a third.
    EXPECT_EQ(test::replaceChecks(fileText(file), "{check}"), "{# h}{check}12345\n{check}12345\n");
}

// The display loop takes keys with no Enter between them: its lines end with
// the comment "{#" and a newline, which types nothing, so that a full disk
// cuts away at most the last line and the rest replays the same keys.
TEST_F(RecorderFixture, ALongRunOfKeysWithoutEnterIsCutIntoLinesThatTypeNothing)
{
    using Kind = ScriptStep::Kind;
    KeyScript moves;
    // Each run on a console of its own, which its recorder outlives.
    const auto play = [&](test::TestConsole& session, SessionRecorder& recorder) {
        session.console.addObserver(recorder);
        for (int move = 0; move < 300; ++move) {
            session.host.type(move % 2 ? "4" : "8");
            session.console.pollKey();
            for (int poll = 0; poll < 12; ++poll) session.console.pollKey();
        }
        session.console.endRun();
    };
    for (int move = 0; move < 300; ++move) {
        moves.push_back({Kind::KeyPress, Key(move % 2 ? '4' : '8'), 0, {}});
        moves.push_back({Kind::Wait, {}, 12, {}});
    }
    {
        SessionRecorder recorder(openNew(file), file.string(), "h");
        test::TestConsole session;
        play(session, recorder);
        recorder.finish();
    }
    const std::string text = fileText(file);
    const KeyScript whole = parseKeyScript(text);
    EXPECT_EQ(parseKeyScript(test::withoutChecks(text)), moves) << "the line ends type nothing:\n" << text;
    // The picture never changes: one check before the first key, one at the end.
    ASSERT_GE(whole.size(), 2u);
    EXPECT_EQ(whole.kind(0), Kind::Check);
    EXPECT_EQ(whole.kind(whole.size() - 1), Kind::Check);
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        const size_t end = std::min(text.find('\n', start), text.size());
        EXPECT_LE(end - start, 120u) << "line " << lines + 1;
        start = end + 1;
    }
    EXPECT_GE(lines, 25u);

    // Cut by a full disk: whole lines only, still a script of the same moves.
    bool failed = false;
    {
        const test::FileSizeLimit fullDisk(2000);
        SessionRecorder recorder(openNew(file), file.string(), "h");
        test::TestConsole session;
        try {
            play(session, recorder);
        } catch (const OutputError&) {
            failed = true;
        }
    }
    ASSERT_TRUE(failed);
    const std::string cut = fileText(file);
    EXPECT_GT(cut.size(), 1800u) << "at most a line is lost";
    EXPECT_TRUE(cut.ends_with("{#\n}")) << cut;
    const KeyScript kept = parseKeyScript(cut);
    ASSERT_GT(kept.size(), 100u);
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], whole[i]) << "step " << i;
}

} // namespace
} // namespace vev
