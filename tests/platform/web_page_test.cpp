/*
 * Checks the parts of the web platform that need no browser: reading the page's address, finding
 * which picture rows to send, and turning page key codes into keys. readPageQuery gives either
 * options or a refusal text, so the tests look at options first and then at the values or the
 * message. Scripts are compared with what parseKeyScript makes of the plain text, which keeps
 * these tests independent of how a script is stored. changedRows and keyFromPage are tested as
 * plain functions of their arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/page_frames.h"
#include "platform/web/page_query.h"

namespace vev {
namespace {

TEST(PageQuery, ReadsEveryParameterInAnyOrder)
{
    const PageQuery query = readPageQuery("?speed=500&mute=1&idle=0.5&clock=12:34:56.78&keys=3{enter}8{enter}");
    ASSERT_TRUE(query.options) << query.refusal;
    EXPECT_EQ(query.options->idleLimit, 0.5);
    EXPECT_EQ(query.options->script, parseKeyScript("3{enter}8{enter}"));
    // 12 * 3600 + 34 * 60 + 56.78 = 45296.78 seconds since midnight.
    EXPECT_EQ(query.options->clock, 45296.78);
    EXPECT_EQ(query.options->speed, 500.0);
    EXPECT_TRUE(query.options->mute);
}

TEST(PageQuery, AnEmptyQueryRunsThePlainProgram)
{
    // Empty pieces between separators count as no parameter, not as one with an empty name, which
    // would be refused as unknown.
    for (const char* text : {"", "?", "?&", "&&"}) {
        const PageQuery query = readPageQuery(text);
        ASSERT_TRUE(query.options) << text;
        EXPECT_EQ(*query.options, PageOptions{}) << text;
    }
}

// A link writes a script with percent escapes, or with braces as they are; a
// plus is the keypad's +, never a blank.
TEST(PageQuery, ValuesArePercentDecodedAndPlusStaysAPlus)
{
    // Splitting at & and = has to come before decoding, or the escaped %3D and %26 would cut the
    // value "a=b&c" apart. Names are decoded too, so k%65ys is keys, and a name without = has an
    // empty value.
    const struct {
        const char* query;
        const char* script;
    } cases[] = {
        {"keys=%7Benter%7D", "{enter}"},
        {"keys=%7benter%7d", "{enter}"},
        {"keys=1+2", "1+2"},
        {"keys=a%20b", "a b"},
        {"keys=%25", "%"},
        {"keys=a%3Db%26c", "a=b&c"},
        {"k%65ys=x", "x"},
        {"keys=", ""},
        {"keys", ""},
    };
    for (const auto& c : cases) {
        const PageQuery query = readPageQuery(c.query);
        ASSERT_TRUE(query.options) << c.query << ": " << query.refusal;
        EXPECT_EQ(query.options->script, parseKeyScript(c.script)) << c.query;
    }
}

TEST(PageQuery, RefusesBadParametersWithAMessageNamingThem)
{
    // Each message is only the beginning of the refusal, so some rows stop before the quoted
    // value. Characters of a script count from 1: in "ab{wait" the fault is at the brace,
    // character 3. The value 1e400 is too large for a double and is refused like a malformed
    // number.
    const struct {
        const char* query;
        const char* message;
    } cases[] = {
        {"keys={nope}", "vev: the link's keys: character 1: "},
        {"keys=ab{wait", "vev: the link's keys: character 3: "},
        {"clock=25:00:00.00", "vev: the link's clock: expected HH:MM:SS.CC"},
        {"clock=12:00", "vev: the link's clock: expected HH:MM:SS.CC"},
        {"speed=0", "vev: the link's speed: expected a number above 0, got \"0\""},
        {"speed=-5", "vev: the link's speed: expected a number above 0"},
        {"speed=1e400", "vev: the link's speed: expected a number above 0"},
        {"speed=fast", "vev: the link's speed: expected a number above 0"},
        {"speed=", "vev: the link's speed: expected a number above 0"},
        {"mute=yes", "vev: the link's mute: expected 1 or 0, got \"yes\""},
        {"idle=-1", "vev: the link's idle: expected seconds, 0 or more, got \"-1\""},
        {"idle=1e400", "vev: the link's idle: expected seconds, 0 or more"},
        {"idle=", "vev: the link's idle: expected seconds, 0 or more"},
        {"keys=a&keys=b", "vev: the link's keys: given more than once"},
        {"colour=red", "vev: the link's \"colour\": unknown parameter"},
        {"keys=%zz", "vev: the link's keys: a '%' that is not followed by two hex digits"},
        {"keys=%4", "vev: the link's keys: a '%' that is not followed by two hex digits"},
        {"%=1", "vev: the link's address: a '%' that is not followed by two hex digits"},
    };
    for (const auto& c : cases) {
        const PageQuery query = readPageQuery(c.query);
        EXPECT_FALSE(query.options) << c.query;
        EXPECT_TRUE(query.refusal.starts_with(c.message)) << c.query << " gave: " << query.refusal;
    }
}

// A shared link's session plays where keys= would, with the other
// parameters; keys= beside it is refused, and so is a session that is not a
// key script (a fault of the link itself, which the page tells apart).
TEST(PageQuery, ASharedSessionReplaysAloneAndMustBeAKeyScript)
{
    // The {# r} part adds nothing to the script and a line break counts as {enter}, so both texts
    // parse to the same keys.
    const PageQuery replayed = readPageQuery("?speed=50&mute=1", std::string("{# r}3\n{wait 2}"));
    ASSERT_TRUE(replayed.options) << replayed.refusal;
    EXPECT_EQ(replayed.options->script, parseKeyScript("3{enter}{wait 2}"));
    EXPECT_TRUE(replayed.options->replay);
    EXPECT_EQ(replayed.options->speed, 50.0);
    // A script given by keys= is not a replay; only a shared session sets the flag.
    EXPECT_FALSE(readPageQuery("keys=3").options->replay);

    // An empty keys= clashes with a session as well, so its presence counts and not its value.
    // badLink is expected only where the session itself cannot be parsed, not for faults in the
    // other parameters.
    const struct {
        const char* query;
        const char* session;
        const char* message;
        bool badLink;
    } cases[] = {
        {"keys=3", "4", "vev: the link holds both a recorded session and keys=", false},
        {"keys=", "4", "vev: the link holds both a recorded session and keys=", false},
        {"speed=5&speed=5", "4", "vev: the link's speed: given more than once", false},
        {"", "3{nope}", "the recorded session is not a key script: character 2: ", true},
    };
    for (const auto& c : cases) {
        const PageQuery query = readPageQuery(c.query, std::string(c.session));
        EXPECT_FALSE(query.options) << c.query;
        EXPECT_TRUE(query.refusal.starts_with(c.message)) << c.query << " gave: " << query.refusal;
        EXPECT_EQ(query.badLink, c.badLink) << c.query;
    }
}

TEST(PageQuery, ARefusedValueIsQuotedShort)
{
    const PageQuery query = readPageQuery("clock=" + std::string(500, '9'));
    ASSERT_FALSE(query.options);
    EXPECT_LT(query.refusal.size(), 200u);
    // The closing quote still follows the dots, so a shortened value stays recognisable as quoted
    // text.
    EXPECT_TRUE(query.refusal.ends_with("...\"")) << query.refusal;
}

// A name is quoted short whatever its fault, with its control characters
// written out: the page shows the message as one line, and a NUL would end it.
TEST(PageQuery, ARefusedNameIsQuotedShortAndWhole)
{
    const std::string longName(5000, 'x');
    // A long name is cut after 40 characters, with the dots inside the quotes.
    const std::string quoted40 = "\"" + std::string(40, 'x') + "...\"";
    const struct {
        std::string query;
        std::string refusal;
    } cases[] = {
        {longName + "=%zz", "vev: the link's " + quoted40 + ": a '%' that is not followed by two hex digits"},
        {longName + "=1", "vev: the link's " + quoted40 + ": unknown parameter"},
        {"%00ab=%zz", "vev: the link's \"\\x00ab\": a '%' that is not followed by two hex digits"},
        {"a%0Ab%7F=1", "vev: the link's \"a\\x0ab\\x7f\": unknown parameter"},
        {"speed=%zz", "vev: the link's speed: a '%' that is not followed by two hex digits"},
        {"speed=1%00", "vev: the link's speed: expected a number above 0, got \"1\\x00\""},
    };
    for (const auto& c : cases) {
        const PageQuery query = readPageQuery(c.query);
        EXPECT_FALSE(query.options) << c.query.substr(0, 60);
        EXPECT_TRUE(query.refusal.starts_with(c.refusal)) << c.query.substr(0, 60) << " gave: " << query.refusal;
        EXPECT_LT(query.refusal.size(), 200u);
        // Searching the whole std::string finds a raw NUL that a C string comparison would stop
        // at.
        EXPECT_EQ(query.refusal.find('\0'), std::string::npos);
    }
}

// A picture of one colour, one byte for each pixel, so a test can change single pixels and know
// that nothing else differs.
IndexedImage picture(int width, int height, uint8_t fill)
{
    return IndexedImage{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height), fill)};
}

TEST(ChangedRows, CoversTheFirstToTheLastChangedRow)
{
    const IndexedImage shown = picture(4, 10, 0);
    IndexedImage next = shown;
    EXPECT_EQ(changedRows(shown, next), RowSpan{});

    next.index[3 * 4 + 1] = 7; // row 3
    // RowSpan holds the first row and a count, not a last row. Changes in rows 3 and 7 therefore
    // give {3, 5}, which takes in the unchanged rows 4 to 6.
    EXPECT_EQ(changedRows(shown, next), (RowSpan{3, 1}));
    next.index[7 * 4 + 3] = 7; // row 7, last column
    EXPECT_EQ(changedRows(shown, next), (RowSpan{3, 5}));
    next.index[0] = 1;         // row 0, first column
    next.index[9 * 4] = 1;     // the last row
    EXPECT_EQ(changedRows(shown, next), (RowSpan{0, 10}));
}

TEST(ChangedRows, AChangeOfSizeSendsTheWholePicture)
{
    // Both pictures have the same fill, so the size alone must force a full send. The span covers
    // the new picture's height, also when an empty image stands for nothing shown yet.
    EXPECT_EQ(changedRows(IndexedImage{}, picture(720, 400, 0)), (RowSpan{0, 400}));
    EXPECT_EQ(changedRows(picture(720, 400, 0), picture(320, 200, 0)), (RowSpan{0, 200}));
}

TEST(KeyFromPage, CharactersControlKeysAndKeysWithoutACharacter)
{
    EXPECT_EQ(keyFromPage('a'), Key('a'));
    EXPECT_EQ(keyFromPage(' '), Key(' '));
    EXPECT_EQ(keyFromPage('~'), Key('~'));
    EXPECT_EQ(keyFromPage(13), Key('\r'));
    EXPECT_EQ(keyFromPage(8), Key('\b'));
    EXPECT_EQ(keyFromPage(27), Key('\x1b'));
    EXPECT_EQ(keyFromPage(9), Key('\t'));
    // Keys without a character are numbered from 256 in the order of keys::Special: Up is offset
    // 0, Delete 9 and F10 19.
    EXPECT_EQ(keyFromPage(256), keys::special(keys::Special::Up));
    EXPECT_EQ(keyFromPage(256 + 9), keys::special(keys::Special::Delete));
    EXPECT_EQ(keyFromPage(256 + 19), keys::special(keys::Special::F10));
    // Codes outside the accepted ones give no key at all. Among them are 10, since Enter arrives
    // as 13, 127, since Delete has its own code, and 256 + 22, which lies beyond the special keys.
    for (const int32_t nothing : {-1, 0, 10, 31, 127, 200, 255, 256 + 22, 100000})
        EXPECT_FALSE(keyFromPage(nothing)) << nothing;
}

} // namespace
} // namespace vev
