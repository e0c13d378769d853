#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/key_script.h"
#include "record/page_recorder.h"
#include "script/screen_check.h"
#include "record/session_recorder.h"
#include "temp_folder.h"
#include "test_console.h"

namespace vev {
namespace {

using test::fileText;

// What the page sees: the sends, and the counts in its shared memory.
struct PageSide {
    std::vector<std::string> sends;
    int64_t sent = 0;
    int64_t pending = 0;
    // Every publication, with the sends the page had received by then.
    struct Publication {
        size_t received;
        int64_t sent;
        int64_t pending;
    };
    std::vector<Publication> publications;

    PageRecorder recorder(int readsPerSend)
    {
        return PageRecorder(
            "on a test", [this](const std::string& items) { sends.push_back(items); },
            [this](int64_t s, int64_t p) {
                sent = s;
                pending = p;
                publications.push_back({sends.size(), s, p});
            },
            readsPerSend);
    }

    // The session as the Share button makes it.
    std::string script() const
    {
        std::string text;
        for (const std::string& items : sends) text += items;
        return text + (pending > 0 ? waitItem(static_cast<int>(pending)) : "");
    }
};

// The same keys, polls and clock reads for each recorder.
void playSession(test::TestConsole& t)
{
    Console& console = t.console;
    t.backend.type("3\n");
    console.readInteger("Count? ");
    console.timeOfDay();
    for (int i = 0; i < 70; ++i) console.pollKey();
    t.backend.type("4");
    console.pollKey();
    console.pollKey();
    t.backend.clock = 43200.5;
    console.timeOfDay();
    for (int i = 0; i < 5; ++i) console.pollKey();
}

// The page's recording is the file's, byte for byte, at the end.
TEST(PageRecorder, SendsWhatTheFileRecordingWrites)
{
    test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "session.keys";
    {
        test::TestConsole t;
        SessionRecorder recorder(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), file.string(),
                                 "on a test");
        t.console.addObserver(recorder);
        playSession(t);
        t.console.endRun();
        recorder.finish();
    }
    test::TestConsole t;
    PageSide page;
    PageRecorder recorder = page.recorder(32);
    t.console.addObserver(recorder);
    playSession(t);
    t.console.endRun();
    EXPECT_EQ(page.pending, 0);
    EXPECT_EQ(page.script(), fileText(file));
    EXPECT_EQ(parseKeyScript(page.script()), parseKeyScript(fileText(file)));
}

// Out every so many reads and at every read that waits for a key, never at
// every poll; the pending polls go back to 0 with each send.
TEST(PageRecorder, PublishesEverySoManyReadsAndBeforeEachWait)
{
    test::TestConsole t;
    PageSide page;
    PageRecorder recorder = page.recorder(32);
    t.console.addObserver(recorder);
    ASSERT_EQ(page.sends, std::vector<std::string>{"{# on a test}"});

    for (int i = 0; i < 31; ++i) t.console.pollKey();
    EXPECT_EQ(page.publications.size(), 1u) << "31 polls: nothing new yet";
    t.console.pollKey();
    EXPECT_EQ(page.sent, 1);
    EXPECT_EQ(page.pending, 32);
    for (int i = 0; i < 10; ++i) t.console.pollKey();
    t.backend.type("y");
    t.console.waitKey();
    // The screen that waits has its check, which takes the polls before it.
    EXPECT_EQ(page.pending, 0) << "published as the read began, before its key";
    EXPECT_EQ(page.script(), "{# on a test}{wait 42}" + checkItem(screenCheck(t.console.state())));
    EXPECT_EQ(page.sent, 2);
    t.backend.type("z");
    t.console.waitKey();
    EXPECT_EQ(page.sends.back(), "y");
    EXPECT_EQ(page.sent, 3);
    EXPECT_EQ(page.pending, 0);
    EXPECT_LE(page.publications.size(), 5u);
}

// Each publication the page combines (sends received == sent) is a point the
// program passed: its script is a prefix, item for item, of the end's.
TEST(PageRecorder, EveryPublishedStateIsAPointOfTheSession)
{
    test::TestConsole t;
    PageSide page;
    PageRecorder recorder = page.recorder(4);
    t.console.addObserver(recorder);
    std::vector<std::string> states;
    size_t seen = 0;
    const auto look = [&] {
        for (; seen < page.publications.size(); ++seen) {
            const PageSide::Publication& p = page.publications[seen];
            ASSERT_EQ(p.received, static_cast<size_t>(p.sent)) << "a send comes before its count";
            std::string text;
            for (size_t i = 0; i < p.received; ++i) text += page.sends[i];
            states.push_back(text + (p.pending > 0 ? waitItem(static_cast<int>(p.pending)) : ""));
        }
    };
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 9; ++i) t.console.pollKey();
        t.backend.type("ab");
        t.console.pollKey();
        look();
    }
    t.console.endRun();
    look();
    const std::string end = page.script();
    const KeyScript whole = parseKeyScript(end);
    for (const std::string& state : states) {
        // Polls pending at a point may run on into a longer wait at the end.
        const KeyScript at = parseKeyScript(state);
        ASSERT_LE(at.size(), whole.size()) << state;
        for (size_t i = 0; i + 1 < at.size(); ++i) EXPECT_EQ(at[i], whole[i]) << state;
        if (at.empty()) continue;
        const size_t last = at.size() - 1;
        if (at.kind(last) == ScriptStep::Kind::Wait) {
            EXPECT_LE(at.count(last), whole.count(last)) << state;
        } else {
            EXPECT_EQ(at[last], whole[last]) << state;
        }
    }
    EXPECT_EQ(states.back(), end);
}

} // namespace
} // namespace vev
