/*
 * Pins down which texts parseSeekPoint takes as a moment in a session, and where cutAtSeekPoint
 * ends a key script for such a moment. The cut table writes both the input and the expected cut as
 * script text; both pass through parseKeyScript and the parsed scripts are compared. The closing
 * test asks for moments the session lacks and checks the exact complaint, then cuts without a shot
 * of its own.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "script/key_script.h"
#include "script/seek_point.h"

namespace vev {
namespace {

using Kind = SeekPoint::Kind;

TEST(SeekPoint, ReadsMarksCountsAndTimes)
{
    // A field the kind does not use is expected at zero or empty, so a mark that also set a count
    // would fail.
    struct Case {
        const char* text;
        Kind kind;
        int64_t reads;
        std::string mark;
        double seconds;
    };
    // Plain digits count reads, while a trailing s or a colon makes a time: 1:02:03 is 3600 + 2 *
    // 60 + 3 = 3723 seconds.
    const Case cases[] = {
        {"0", Kind::Reads, 0, "", 0},           {"1200", Kind::Reads, 1200, "", 0},
        {"mark:1", Kind::Mark, 0, "1", 0},      {"mark:Start-2_b", Kind::Mark, 0, "Start-2_b", 0},
        {"90s", Kind::Time, 0, "", 90},         {"2.5s", Kind::Time, 0, "", 2.5},
        {"1:30", Kind::Time, 0, "", 90},        {"1:02:03", Kind::Time, 0, "", 3723},
        {"0:00", Kind::Time, 0, "", 0},
    };
    for (const Case& c : cases) {
        const auto point = parseSeekPoint(c.text);
        ASSERT_TRUE(point) << c.text;
        EXPECT_EQ(point->kind, c.kind) << c.text;
        EXPECT_EQ(point->reads, c.reads) << c.text;
        EXPECT_EQ(point->mark, c.mark) << c.text;
        EXPECT_DOUBLE_EQ(point->seconds, c.seconds) << c.text;
    }
    // The last text has 17 digits and would still fit an int64_t, so the limit on a count is
    // tighter than its type. After a colon, seconds need two digits below 60, which refuses 1:3
    // and 1:60.
    for (const char* bad : {"", "mark:", "mark:a b", "mark:a/b", "-1", "1.5", "s", "90 s", "1:3", "1:60", "1:30:",
                            ":30", "1:2:3:4", "x", "1e3", "12345678901234567"})
        EXPECT_FALSE(parseSeekPoint(bad)) << bad;
}

struct CutCase {
    const char* what;
    const char* script;
    const char* point;
    const char* cut; // what the cut plays, with its {shot seek}
};

class SeekCutTable : public testing::TestWithParam<CutCase> {};

TEST_P(SeekCutTable, PlaysUpToTheMomentAndNoFurther)
{
    const CutCase& c = GetParam();
    // A point in the table has to parse, because the optional is dereferenced without a check.
    const SeekCut cut = cutAtSeekPoint(parseKeyScript(c.script), *parseSeekPoint(c.point), "seek");
    ASSERT_FALSE(cut.complaint) << *cut.complaint;
    EXPECT_EQ(cut.script, parseKeyScript(c.cut)) << c.what;
}

// A key and each poll of a wait count as one read. In a{wait 1000}b, point 701 spends 1 on the a
// and leaves 700 for the wait. For times, keys stamped at or before the moment stay: 1s keeps the
// a at 0.50 with its wait and drops the b at 1.25.
INSTANTIATE_TEST_SUITE_P(
    Cuts, SeekCutTable,
    testing::Values(
        CutCase{"the start", "ab{wait 3}", "0", "{shot seek}"},
        CutCase{"after keys", "abc{wait 3}d", "2", "ab{shot seek}"},
        CutCase{"inside a wait, at its exact poll", "a{wait 1000}b", "701", "a{wait 700}{shot seek}"},
        CutCase{"at a wait's last poll", "a{wait 10}b", "11", "a{wait 10}{shot seek}"},
        CutCase{"the clocks right after the read are kept, and no later items",
                "a{clock 01:00:00.00}{clock 02:00:00.00}{check 0123456789abcdef}{clock 03:00:00.00}b", "1",
                "a{clock 01:00:00.00}{clock 02:00:00.00}{shot seek}"},
        CutCase{"the clocks at the start", "{clock 01:00:00.00}{check 0123456789abcdef}a", "0",
                "{clock 01:00:00.00}{shot seek}"},
        CutCase{"the items before the point stand as they were, shots as marks",
                "a{shot one}{clock 01:00:00.00}{check 0123456789abcdef}b{shot two}c", "2",
                "a{mark one}{clock 01:00:00.00}{check 0123456789abcdef}b{shot seek}"},
        CutCase{"a mark", "ab{wait 5}{mark 1}c{mark 2}d", "mark:1", "ab{wait 5}{mark 1}{shot seek}"},
        CutCase{"a mark among the items of a read, where it stands", "a{check 0123456789abcdef}{mark 1}{clock 01:00:00.00}b",
                "mark:1", "a{check 0123456789abcdef}{mark 1}{shot seek}"},
        CutCase{"a later mark", "ab{wait 5}{mark 1}c{mark 2}d", "mark:2", "ab{wait 5}{mark 1}c{mark 2}{shot seek}"},
        CutCase{"the end", "ab{wait 2}", "4", "ab{wait 2}{shot seek}"},
        CutCase{"a time: just before the first key that came later", "{at 0.50}a{wait 9}{at 1.25}b{wait 3}{at 2.00}",
                "1s", "{at 0.50}a{wait 9}{shot seek}"},
        CutCase{"a time a key came at", "{at 0.50}a{wait 9}{at 1.25}b{wait 3}{at 90.00}", "1:30",
                "{at 0.50}a{wait 9}{at 1.25}b{wait 3}{at 90.00}{shot seek}"},
        CutCase{"a time before the first key", "{at 0.50}a{at 2.00}", "0s", "{shot seek}"}),
    [](const testing::TestParamInfo<CutCase>& param) {
        // GoogleTest wants unique names without spaces or punctuation, so two descriptions must
        // differ in their letters or digits.
        std::string name;
        for (const char* c = param.param.what; *c != '\0'; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST(SeekCut, NoSuchMomentIsSaidPlainly)
{
    // Plays 2 keys, 5 polls and 1 key, 8 reads in all; the mark takes none, so 9 is the first
    // count past the end.
    const KeyScript script = parseKeyScript("ab{wait 5}{mark 1}c");
    struct Case {
        const char* point;
        const char* complaint;
    };
    const Case cases[] = {
        {"9", "past the session's end: it plays 8 keyboard reads"},
        {"mark:2", "the session has no mark 2; its marks are 1"},
        {"90s", "the session keeps no time of its keys (it was not recorded in real time): seek to a mark "
                "(mark:NAME) or a count of keyboard reads"},
    };
    for (const Case& c : cases) {
        const SeekCut cut = cutAtSeekPoint(script, *parseSeekPoint(c.point), "seek");
        ASSERT_TRUE(cut.complaint) << c.point;
        EXPECT_EQ(*cut.complaint, c.complaint);
    }
    EXPECT_EQ(*cutAtSeekPoint(parseKeyScript("x"), *parseSeekPoint("mark:a"), {}).complaint,
              "the session has no mark a; it has none");
    // The final {at} sets the session's length, not the last key, so 2.1 is already past 2.05.
    EXPECT_EQ(*cutAtSeekPoint(parseKeyScript("{at 0.50}a{at 2.05}"), *parseSeekPoint("2.1s"), {}).complaint,
              "past the session's end: it lasts 2.05 s");
    // Without a shot of its own (the window goes on live) the script's shots stay.
    EXPECT_EQ(cutAtSeekPoint(parseKeyScript("a{shot s}bc"), *parseSeekPoint("2"), {}).script,
              parseKeyScript("a{shot s}b"));
}

} // namespace
} // namespace vev
