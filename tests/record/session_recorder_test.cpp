#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "script/key_script.h"
#include "record/session_recorder.h"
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
// wherever the value read changes, shots before the key of their read; the
// file is written as the session goes.
TEST_F(RecorderFixture, WritesTheSessionAsAScriptThatParsesBack)
{
    SessionRecorder recorder(openNew(file), file.string(), "recorded by a test");
    console.addObserver(recorder);
    EXPECT_EQ(fileText(file), "{# recorded by a test}");

    t.backend.type("3\n");
    console.readInteger("Count? ");
    console.timeOfDay();                  // 12:00:00.00
    console.timeOfDay();                  // the same: no new item
    console.pollKey();
    console.pollKey();
    t.backend.clock = 43200.5;
    console.timeOfDay();
    t.backend.type("{");
    console.pollKey();
    EXPECT_EQ(fileText(file), "{# recorded by a test}3\n{clock 12:00:00.00}{wait 2}{clock 12:00:00.50}{{")
        << "written as the session goes";
    console.screenshotSaved("vev-20261223-180000"); // F12 within the next read
    t.backend.type("q");
    console.pollKey();
    console.pollKey();
    console.pollKey();
    console.endRun();
    recorder.finish();

    const std::string text = fileText(file);
    EXPECT_EQ(text, "{# recorded by a test}3\n{clock 12:00:00.00}{wait 2}{clock 12:00:00.50}{{"
                    "{shot vev-20261223-180000}q{wait 2}");
    using Kind = ScriptStep::Kind;
    const KeyScript expected = {
        {Kind::KeyPress, Key('3'), 0, {}}, {Kind::KeyPress, Key('\r'), 0, {}}, {Kind::Clock, {}, 4320000, {}},
        {Kind::Wait, {}, 2, {}},           {Kind::Clock, {}, 4320050, {}},     {Kind::KeyPress, Key('{'), 0, {}},
        {Kind::Shot, {}, 0, "vev-20261223-180000"}, {Kind::KeyPress, Key('q'), 0, {}}, {Kind::Wait, {}, 2, {}}};
    EXPECT_EQ(parseKeyScript(text), expected);
}

// A key is recorded when the program takes it, so keys that a stopping error
// throws away never reach the file.
TEST_F(RecorderFixture, KeysAStoppingErrorDiscardsAreNotRecorded)
{
    SessionRecorder recorder(openNew(file), file.string(), "h");
    console.addObserver(recorder);
    console.typeKey(Key('x'));
    console.typeKey(Key('y'));
    t.backend.type(" ");
    console.showStoppingError(StoppingError{"Overflow", "a test"});
    recorder.finish();
    EXPECT_EQ(fileText(file), "{# h} ");
}

TEST_F(RecorderFixture, AFullDiskKeepsTheScriptUpToItsLastWholeLine)
{
    // A file size limit stands in for a full disk.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    {
        SessionRecorder recorder(openNew(file), file.string(), "h");
        console.addObserver(recorder);
        try {
            for (int answer = 0; answer < 20; ++answer) {
                t.backend.type("12345\n");
                console.readLine("? ");
            }
        } catch (const RecordWriteError& error) {
            message = error.what();
        }
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    // 40 bytes hold the heading and five whole lines (35 bytes) and part of a sixth.
    EXPECT_EQ(fileText(file), "{# h}12345\n12345\n12345\n12345\n12345\n");
}

} // namespace
} // namespace vev
