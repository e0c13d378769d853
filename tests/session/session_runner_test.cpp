#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "record/script_recorder.h"
#include "screen/console.h"
#include "session/session_runner.h"

namespace vev {
namespace {

// A platform whose keyboard types a list of keys, one a read, whose real
// clock reads 100 s (later by `tick` at each read), and which counts what
// the session asked of it.
class ListPlatform final : public Platform {
public:
    double realTimeOfDay() override
    {
        const double now = realClock;
        realClock += tick;
        return now;
    }
    bool pacesPolls() const override { return paces; }
    int readsPerLook() const override { return lookEvery; }
    void pacePoll(SessionRunner&, Console&) override { ++pacedPolls; }
    void scriptPlayed(SessionRunner&, Console&) override { ++scriptReads; }
    void scriptUsedUp(SessionRunner&) override { ++usedUp; }
    bool keyboardRead(SessionRunner& session, Console& console, bool) override
    {
        if (closeAtRead && ++reads == *closeAtRead) throw RunEnded{0};
        if (keys.empty()) return console.state().keyQueue.size() > 0;
        session.typeKey(console, keys.front());
        keys.erase(keys.begin());
        return true;
    }
    void collectTypedKeys(SessionRunner& session, Console& console) override
    {
        for (Key key : typedAhead) session.typeKey(console, key);
        typedAhead.clear();
    }
    void runFinished(SessionRunner&, Console&) override { ++finished; }

    double realClock = 100.0;
    double tick = 0;
    std::vector<Key> keys;
    std::vector<Key> typedAhead;
    std::optional<int> closeAtRead; // the platform's own end, at this read after the script
    bool paces = false;
    int lookEvery = 1;
    int reads = 0;
    int pacedPolls = 0;
    int scriptReads = 0;
    int usedUp = 0;
    int finished = 0;
};

// A session of `script` on a ListPlatform, its shots noted by name.
struct ScriptedRun {
    explicit ScriptedRun(const std::string& script, std::optional<double> clock = std::nullopt)
    {
        auto owned = std::make_unique<ListPlatform>();
        platform = owned.get();
        SessionOptions options;
        options.script = parseKeyScript(script);
        options.takeShot = [this](const ConsoleState&, const std::string& name) { shots.push_back(name); };
        options.finalSnapshot = true;
        options.clock = clock;
        options.stopSignal = &stop;
        session = std::make_unique<SessionRunner>(std::move(options), std::move(owned));
        console = std::make_unique<Console>(*session);
    }
    ListPlatform* platform = nullptr;
    std::vector<std::string> shots;
    volatile std::sig_atomic_t stop = 0;
    std::unique_ptr<SessionRunner> session;
    std::unique_ptr<Console> console;
};

TEST(SessionRunner, TheScriptsClockHoldsWhileItPlaysThenTheFixedOrTheRealClock)
{
    for (const std::optional<double> fixed : {std::optional<double>{}, std::optional<double>{7.5}}) {
        ScriptedRun run("{clock 00:00:42.00}a", fixed);
        run.platform->keys = {Key('b')};
        EXPECT_EQ(run.session->timeOfDay(), 42.0);
        EXPECT_EQ(run.console->pollKey(), Key('a'));
        EXPECT_EQ(run.session->timeOfDay(), 42.0);
        EXPECT_EQ(run.console->pollKey(), Key('b')); // the script is used up at this read
        EXPECT_EQ(run.session->timeOfDay(), fixed.value_or(100.0));
        EXPECT_EQ(run.platform->scriptReads, 1);
        EXPECT_EQ(run.platform->usedUp, 1);
    }
}

// A recording kept as its text.
class TextRecorder final : public ScriptRecorder {
public:
    std::string text;

private:
    void add(const std::string& items) override { text += items; }
    void itemsDone() override {}
};

// A recording says at which keyboard read the clock changed, so the real
// clock holds from one keyboard read to the next: a session recorded while
// the clock ticked under a loop of clock reads (the random colours') replays
// the same times.
TEST(SessionRunner, TheRealClockHoldsBetweenKeyboardReadsSoThatARecordingReplaysItsTimes)
{
    const auto clocksRead = [](ScriptedRun& run) {
        std::vector<float> read;
        for (int key = 0; key < 3; ++key) {
            run.console->pollKey();
            for (int i = 0; i < 4; ++i) read.push_back(run.console->timeOfDay());
        }
        return read;
    };
    ScriptedRun recorded("");
    recorded.platform->keys = {Key('a'), Key('b'), Key('c')};
    recorded.platform->tick = 0.25;
    TextRecorder recorder;
    recorded.console->addObserver(recorder);
    const std::vector<float> live = clocksRead(recorded);
    EXPECT_EQ(live, (std::vector<float>{100, 100, 100, 100, 100.25f, 100.25f, 100.25f, 100.25f, 100.5f, 100.5f,
                                        100.5f, 100.5f}));

    ScriptedRun replayed(recorder.text);
    replayed.platform->realClock = 5000;
    EXPECT_EQ(clocksRead(replayed), live) << recorder.text;
}

// An unpaced poll costs the platform no call, and a platform that looks at
// its events only now and then is told of that many reads.
TEST(SessionRunner, ThePlatformHearsOfTheReadsItAsksFor)
{
    struct Case {
        bool paces;
        int lookEvery;
        int pacedPolls;
        int scriptReads;
    };
    for (const Case c : {Case{false, 1, 0, 9}, Case{true, 1, 8, 9}, Case{false, 3, 0, 3}, Case{true, 4, 8, 2}}) {
        auto owned = std::make_unique<ListPlatform>();
        ListPlatform& platform = *owned;
        platform.paces = c.paces;
        platform.lookEvery = c.lookEvery;
        std::vector<std::string> shots;
        SessionOptions options;
        options.script = parseKeyScript("a{wait 7}{shot s}b");
        options.takeShot = [&](const ConsoleState&, const std::string& name) { shots.push_back(name); };
        SessionRunner session(std::move(options), std::move(owned));
        Console console(session);
        console.waitKey();
        for (int poll = 0; poll < 7; ++poll) EXPECT_EQ(console.pollKey(), Key{});
        EXPECT_TRUE(shots.empty());
        EXPECT_EQ(console.pollKey(), 'b');
        EXPECT_EQ(shots, std::vector<std::string>{"s"});
        EXPECT_EQ(platform.pacedPolls, c.pacedPolls) << c.paces << " " << c.lookEvery;
        EXPECT_EQ(platform.scriptReads, c.scriptReads) << c.paces << " " << c.lookEvery;
    }
}

// Keys typed on the platform while the script plays come after it, in
// order; keys typed ahead are collected at once, the held ones with them.
TEST(SessionRunner, ThePlatformsKeysWaitForTheScript)
{
    ScriptedRun run("ab");
    run.session->typeKey(*run.console, Key('x'));
    EXPECT_EQ(run.console->pollKey(), Key('a'));
    run.session->typeKey(*run.console, Key('y'));
    EXPECT_EQ(run.console->pollKey(), Key('b'));
    EXPECT_EQ(run.console->pollKey(), Key('x'));
    EXPECT_EQ(run.console->pollKey(), Key('y'));

    ScriptedRun collecting("ab");
    collecting.session->typeKey(*collecting.console, Key('y'));
    collecting.platform->typedAhead = {Key('z')};
    collecting.session->collectTypedKeys(*collecting.console);
    EXPECT_EQ(collecting.console->state().keyQueue.size(), 2u);
}

// Every end at a keyboard read takes the final snapshot once and gives its
// status: nobody left to type, the platform's own end, a stop signal.
TEST(SessionRunner, EveryEndAtAReadTakesTheFinalSnapshotOnce)
{
    enum class End { NobodyTypes, PlatformCloses, Signal };
    for (const End end : {End::NobodyTypes, End::PlatformCloses, End::Signal}) {
        SCOPED_TRACE(static_cast<int>(end));
        ScriptedRun run("{shot first}a");
        if (end == End::PlatformCloses) {
            run.platform->keys = {Key('b'), Key('c')};
            run.platform->closeAtRead = 2;
        }
        if (end == End::Signal) run.stop = SIGTERM;
        try {
            for (int read = 0; read < 10; ++read) run.console->pollKey();
            FAIL() << "the run did not end";
        } catch (const RunEnded& ended) {
            EXPECT_EQ(ended.exitStatus, end == End::Signal ? 128 + SIGTERM : 0);
            EXPECT_EQ(ended.signal, end == End::Signal ? SIGTERM : 0);
        }
        const std::vector<std::string> expected = end == End::Signal ? std::vector<std::string>{"final"}
                                                                     : std::vector<std::string>{"first", "final"};
        EXPECT_EQ(run.shots, expected);
    }
}

TEST(SessionRunner, PlayGivesThePlatformItsLastLookOnEveryWayOut)
{
    ScriptedRun ended("");
    EXPECT_EQ(ended.session->play(*ended.console, [](Console& console) { return console.pollKey(), 5; }), 0);
    EXPECT_EQ(ended.platform->finished, 1);

    ScriptedRun failed("");
    EXPECT_THROW(failed.session->play(*failed.console, [](Console&) -> int { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    EXPECT_EQ(failed.platform->finished, 1);
}

} // namespace
} // namespace vev
