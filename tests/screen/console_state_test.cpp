// The console's state as a value: whole runs of the program compared by it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screen/console.h"
#include "shell/shell.h"
#include "test_console.h"

namespace vev {
namespace {

// The console's state where the script ran out, before the run's end puts
// the screen back.
ConsoleState stateAfter(const std::string& script)
{
    test::TestConsole t;
    std::optional<ConsoleState> seen;
    t.backend.pollsPastScript = 0;
    t.backend.atEnd = [&](const Console& console, bool) { seen = console.state(); };
    t.backend.play(script);
    runProgram(t.console);
    EXPECT_TRUE(seen) << script;
    return seen.value_or(ConsoleState{});
}

// Into the display loop with a rectangle figure in random colours, then a
// move and the loop going on.
std::string session(const std::string& clock, const std::string& move)
{
    return "{clock " + clock + "}3{enter}10{enter}4{enter}1{enter}n{enter}1{enter}1{enter}8{enter} {wait 30}" + move +
           "{wait 30}";
}

TEST(ConsoleState, TheSameKeysGiveTheSameStateAndAnyOtherInputAnother)
{
    const ConsoleState run = stateAfter(session("12:00:00.00", "6"));
    ASSERT_EQ(run.mode, Mode::GraphicsMode) << "in the display loop";
    ASSERT_GT(run.counts.randomDraws, 0) << "the colours were drawn";
    ASSERT_EQ(run.counts.keysTaken, 19);
    EXPECT_EQ(stateAfter(session("12:00:00.00", "6")), run);
    struct Case {
        const char* what;
        std::string script;
    };
    const Case others[] = {
        {"another move key", session("12:00:00.00", "4")},
        {"another clock for the random colours", session("12:00:00.01", "6")},
        {"one poll more", session("12:00:00.00", "6") + "{wait 1}"},
    };
    for (const Case& other : others) EXPECT_NE(stateAfter(other.script), run) << other.what;
}

// A copy is the console as it stood: the console goes on, the copy does not.
TEST(ConsoleState, ACopyStaysAsItWasTaken)
{
    test::TestConsole t;
    const ConsoleState before = t.console.state();
    t.console.setMode(Mode::GraphicsMode);
    t.console.drawLine(0, 0, 319, 199, 4);
    EXPECT_NE(t.console.state(), before);
    EXPECT_EQ(before.mode, Mode::TextMode);
    EXPECT_EQ(before.pixel(0, 0), 0);
    EXPECT_EQ(t.console.state().pixel(0, 0), 4);
}

} // namespace
} // namespace vev
