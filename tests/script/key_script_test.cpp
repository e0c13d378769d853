#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/key_script.h"

namespace vev {
namespace {

using keys::Special;
using Kind = ScriptStep::Kind;

ScriptStep press(const Key& key) { return ScriptStep{Kind::KeyPress, key, 0, {}}; }
ScriptStep press(char c) { return press(Key(c)); }
ScriptStep wait(int polls) { return ScriptStep{Kind::Wait, {}, polls, {}}; }
ScriptStep shot(const std::string& name) { return ScriptStep{Kind::Shot, {}, 0, name}; }
ScriptStep mark(const std::string& name) { return ScriptStep{Kind::Mark, {}, 0, name}; }
ScriptStep at(int hundredths) { return ScriptStep{Kind::At, {}, hundredths, {}}; }
ScriptStep clock(int hundredths) { return ScriptStep{Kind::Clock, {}, hundredths, {}}; }
ScriptStep check(uint64_t value) { return ScriptStep{Kind::Check, {}, 0, {}, value}; }

struct ScriptCase {
    std::string text;
    KeyScript expected;
};

// Cases print as their script, in the test names too.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class ParseKeyScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(ParseKeyScript, GivesTheStepsInOrder)
{
    EXPECT_EQ(parseKeyScript(GetParam().text), GetParam().expected) << "script: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ParseKeyScript,
    testing::Values(
        ScriptCase{"", {}},
        ScriptCase{"a", {press('a')}},
        ScriptCase{"Ab 1", {press('A'), press('b'), press(' '), press('1')}},
        // A newline and {enter} are both the Enter key, the character '\r'.
        ScriptCase{"3\n", {press('3'), press('\r')}},
        ScriptCase{"3{enter}", {press('3'), press('\r')}},
        // A file's line end is its Enter, a Windows one too; a lone CR is the Enter key's character.
        ScriptCase{"3\r\n4\r\n", {press('3'), press('\r'), press('4'), press('\r')}},
        ScriptCase{"3\r", {press('3'), press('\r')}},
        ScriptCase{"\r\r\n\n", {press('\r'), press('\r'), press('\r')}},
        ScriptCase{"{bs}{esc}{tab}", {press('\b'), press('\x1b'), press('\t')}},
        // "{{" is the key '{'; a lone '}' is a key too, since only '{' opens a name.
        ScriptCase{"{{", {press('{')}},
        ScriptCase{"}", {press('}')}},
        ScriptCase{"{{}", {press('{'), press('}')}},
        ScriptCase{"{{enter}", {press('{'), press('e'), press('n'), press('t'), press('e'), press('r'), press('}')}},
        ScriptCase{"{{{enter}", {press('{'), press('\r')}},
        ScriptCase{"{wait 1}", {wait(1)}},
        ScriptCase{"x{wait 250}y", {press('x'), wait(250), press('y')}},
        ScriptCase{"{wait 007}", {wait(7)}},
        ScriptCase{"{shot menu}", {shot("menu")}},
        ScriptCase{"{shot Menu-2_b}", {shot("Menu-2_b")}},
        ScriptCase{"x{mark 1}{shot 1}{mark Start-2_b}{wait 5}", {press('x'), mark("1"), shot("1"), mark("Start-2_b"), wait(5)}},
        ScriptCase{"{at 0.00}x{at 12.05}{wait 2}{at 10000000.00}", {at(0), press('x'), at(1205), wait(2), at(1'000'000'000)}},
        // Braces inside a name end at the first '}'.
        ScriptCase{"{shot a}}", {shot("a"), press('}')}},
        // The clock: hundredths since midnight.
        ScriptCase{"{clock 00:00:00.00}", {clock(0)}},
        ScriptCase{"a{clock 12:30:05.25}\n", {press('a'), clock(4500525), press('\r')}},
        ScriptCase{"{clock 23:59:59.99}{wait 3}", {clock(8639999), wait(3)}},
        // Comments play no part, wherever they stand; '#' alone is a key.
        ScriptCase{"#", {press('#')}},
        ScriptCase{"{# recorded by someone}3\n", {press('3'), press('\r')}},
        ScriptCase{"{check 0123456789abcdef}", {check(0x0123456789abcdefu)}},
        ScriptCase{"{check FFFFFFFFFFFFFFFF}x", {check(~uint64_t{0}), press('x')}},
        ScriptCase{"a{#}b{# }c", {press('a'), press('b'), press('c')}},
        ScriptCase{"1{# a comment may hold {braces, newlines\nand #}2", {press('1'), press('2')}},
        // the line end a recording writes into a long line: no key
        ScriptCase{"1{#\n}2", {press('1'), press('2')}},
        ScriptCase{"{{# not a comment}", {press('{'), press('#'), press(' '), press('n'), press('o'), press('t'),
                                          press(' '), press('a'), press(' '), press('c'), press('o'), press('m'),
                                          press('m'), press('e'), press('n'), press('t'), press('}')}},
        // The end-to-end session of the README, step by step.
        ScriptCase{"3{enter}8{enter}{shot menu}11{enter}{shot turtle} {shot credits} ",
                   {press('3'), press('\r'), press('8'), press('\r'), shot("menu"), press('1'), press('1'),
                    press('\r'), shot("turtle"), press(' '), shot("credits"), press(' ')}}));

// Every key name, swept against the key it must give.
TEST(ParseKeyScriptNames, EveryNamedKeyGivesItsKey)
{
    const std::vector<std::pair<std::string, Key>> names = {
        {"enter", Key('\r')},
        {"bs", Key('\b')},
        {"esc", Key('\x1b')},
        {"tab", Key('\t')},
        {"up", keys::special(Special::Up)},
        {"down", keys::special(Special::Down)},
        {"left", keys::special(Special::Left)},
        {"right", keys::special(Special::Right)},
        {"home", keys::special(Special::Home)},
        {"end", keys::special(Special::End)},
        {"pgup", keys::special(Special::PageUp)},
        {"pgdn", keys::special(Special::PageDown)},
        {"ins", keys::special(Special::Insert)},
        {"del", keys::special(Special::Delete)},
        {"f1", keys::special(Special::F1)},
        {"f2", keys::special(Special::F2)},
        {"f3", keys::special(Special::F3)},
        {"f4", keys::special(Special::F4)},
        {"f5", keys::special(Special::F5)},
        {"f6", keys::special(Special::F6)},
        {"f7", keys::special(Special::F7)},
        {"f8", keys::special(Special::F8)},
        {"f9", keys::special(Special::F9)},
        {"f10", keys::special(Special::F10)},
        {"f11", keys::special(Special::F11)},
        {"f12", keys::special(Special::F12)},
    };
    for (const auto& [name, key] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(parseKeyScript("{" + name + "}"), KeyScript{press(key)});
    }
}

// Keys without a character are NUL and a scan code, and all differ.
TEST(ParseKeyScriptNames, KeysWithoutACharacterAreDistinctScanCodes)
{
    const KeyScript script = parseKeyScript("{up}{down}{left}{right}{home}{end}{pgup}{pgdn}{ins}{del}"
                                            "{f1}{f2}{f3}{f4}{f5}{f6}{f7}{f8}{f9}{f10}{f11}{f12}");
    ASSERT_EQ(script.size(), 22u);
    for (size_t i = 0; i < script.size(); ++i) {
        EXPECT_FALSE(script[i].key.isCharacter()) << "key " << i;
        EXPECT_EQ(script[i].key.text().size(), 2u) << "key " << i;
        EXPECT_EQ(script[i].key.text()[0], '\0') << "key " << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(script[i].key, script[j].key) << "keys " << j << " and " << i;
    }
}

struct ErrorCase {
    std::string text;
    size_t position; // 1-based, of the '{' that opens the bad name
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class ParseKeyScriptError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParseKeyScriptError, NamesThePosition)
{
    const ErrorCase& c = GetParam();
    try {
        parseKeyScript(c.text);
        FAIL() << "accepted: " << c.text;
    } catch (const KeyScriptError& error) {
        EXPECT_EQ(error.position, c.position) << c.text;
        EXPECT_EQ(std::string(error.what()).rfind("character " + std::to_string(c.position) + ": ", 0), 0u)
            << error.what();
        EXPECT_FALSE(error.reason.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ParseKeyScriptError,
    testing::Values(
        // unknown names, also in other letter cases and with stray blanks
        ErrorCase{"{foo}", 1}, ErrorCase{"ab{Enter}", 3}, ErrorCase{"{ENTER}", 1}, ErrorCase{"{ enter}", 1},
        ErrorCase{"{enter }", 1}, ErrorCase{"{}", 1}, ErrorCase{"{f0}", 1}, ErrorCase{"{f13}", 1},
        ErrorCase{"12\n{pageup}", 4},
        // unclosed braces
        ErrorCase{"{", 1}, ErrorCase{"x{enter", 2}, ErrorCase{"{{{", 3},
        // waits need a count of 1 or more
        ErrorCase{"{wait}", 1}, ErrorCase{"{wait 0}", 1}, ErrorCase{"{wait -1}", 1}, ErrorCase{"{wait x}", 1},
        ErrorCase{"{wait 2.5}", 1}, ErrorCase{"{wait  2}", 1}, ErrorCase{"a{wait 99999999999}", 2},
        // snapshot names: letters, digits, - and _ only
        ErrorCase{"{shot}", 1}, ErrorCase{"{shot }", 1}, ErrorCase{"{shot a.b}", 1}, ErrorCase{"{shot ../x}", 1},
        ErrorCase{"{shot a b}", 1}, ErrorCase{"ok{shot ok}{shot no/}", 12},
        // mark names likewise
        ErrorCase{"{mark}", 1}, ErrorCase{"{mark }", 1}, ErrorCase{"x{mark a:b}", 2}, ErrorCase{"{Mark 1}", 1},
        // times: seconds with two decimals, up to 10,000,000 s
        ErrorCase{"{at}", 1}, ErrorCase{"{at 1}", 1}, ErrorCase{"{at 1.5}", 1}, ErrorCase{"{at .50}", 1},
        ErrorCase{"{at 1.500}", 1}, ErrorCase{"{at -1.00}", 1}, ErrorCase{"{at 10000000.01}", 1}, ErrorCase{"{at 1:00.00}", 1},
        // the clock: HH:MM:SS.CC, two digits each, in range
        ErrorCase{"{clock}", 1}, ErrorCase{"{clock }", 1}, ErrorCase{"x{clock 24:00:00.00}", 2},
        ErrorCase{"{clock 12:60:00.00}", 1}, ErrorCase{"{clock 1:02:03.04}", 1}, ErrorCase{"{clock 12:00:00}", 1},
        ErrorCase{"{clock  12:00:00.00}", 1}, ErrorCase{"{Clock 12:00:00.00}", 1},
        // comments: a blank or a line end after the #, and closed
        ErrorCase{"{#x}", 1}, ErrorCase{"ab{# never closed", 3}, ErrorCase{"{#\t}", 1}, ErrorCase{"{#\n", 1},
        // A check is 16 hex digits, no more, no fewer, nothing else.
        ErrorCase{"{check}", 1}, ErrorCase{"{check }", 1}, ErrorCase{"ab{check 0123456789abcde}", 3},
        ErrorCase{"{check 0123456789abcdef0}", 1}, ErrorCase{"{check 0123456789abcdeg}", 1},
        ErrorCase{"{check -123456789abcdef}", 1}, ErrorCase{"{check  0123456789abcdef}", 1},
        ErrorCase{"{check 0x23456789abcdef}", 1}, ErrorCase{"{Check 0123456789abcdef}", 1}));

// Every item a recording writes parses back to what was recorded.
TEST(KeyScriptItems, EveryKeyAScriptCanTypeIsWrittenSoThatItParsesBack)
{
    std::vector<Key> keysToWrite;
    for (int c = 1; c < 256; ++c)
        if (c != '\n') keysToWrite.push_back(Key(static_cast<char>(c)));
    for (int special = 0; special <= static_cast<int>(Special::F12); ++special)
        keysToWrite.push_back(keys::special(static_cast<Special>(special)));
    for (const Key& key : keysToWrite) {
        SCOPED_TRACE(testing::PrintToString(key));
        EXPECT_EQ(parseKeyScript(keyItem(key)), KeyScript{press(key)}) << "written as " << keyItem(key);
    }
    // Enter is a newline, so each typed answer stands on its own line.
    EXPECT_EQ(keyItem(Key('\r')), "\n");
    EXPECT_EQ(keyItem(Key('{')), "{{");
    EXPECT_EQ(keyItem(Key('}')), "}");
    EXPECT_EQ(keyItem(Key('#')), "#");
    EXPECT_EQ(keyItem(Key('\x1b')), "{esc}");
    // Keys no script can type have no form.
    EXPECT_EQ(keyItem(Key('\n')), "");
    EXPECT_EQ(keyItem(Key::withScanCode(0x01)), "");
}

TEST(KeyScriptItems, WaitsShotsClocksAndCommentsParseBack)
{
    const std::string script = waitItem(1) + waitItem(1'000'000'000) + shotItem("vev-20261223-180000") +
                               clockItem(0) + clockItem(4500525) + clockItem(8639999) + markItem("12") + atItem(0) +
                               atItem(1205) + atItem(1'000'000'000) +
                               commentItem("recorded } here {") + "x";
    EXPECT_EQ(clockItem(4500525), "{clock 12:30:05.25}");
    EXPECT_EQ(commentItem("a}b"), "{# a)b}");
    EXPECT_EQ(parseKeyScript(script), (KeyScript{wait(1), wait(1'000'000'000), shot("vev-20261223-180000"), clock(0),
                                                 clock(4500525), clock(8639999), mark("12"), at(0), at(1205),
                                                 at(1'000'000'000), press('x')}));
    EXPECT_EQ(markItem("12"), "{mark 12}");
    EXPECT_EQ(atItem(1205), "{at 12.05}");
}

// A check is written whole, in lower case, and knows where it stands, for
// the message of a replay that does not hold there.
TEST(KeyScriptItems, ChecksParseBackWithTheirPlace)
{
    EXPECT_EQ(checkItem(0x00ab'0000'0000'00cdu), "{check 00ab0000000000cd}");
    const KeyScript script = parseKeyScript("{# a\ncomment}x" + checkItem(1) + "\n{{" + checkItem(~uint64_t{0}));
    ASSERT_EQ(script.size(), 5u);
    ASSERT_EQ(script.checks(), 2u);
    EXPECT_EQ(script[1], check(1));
    EXPECT_EQ(script.place(1), (ScriptPlace{15, 2, 10}));
    EXPECT_EQ(script.check(4), ~uint64_t{0});
    EXPECT_EQ(script.place(4), (ScriptPlace{42, 3, 3}));
}

} // namespace
} // namespace vev

namespace vev {
namespace {

// An error shows the bad text with the trace's escapes, cut to a few dozen
// characters, so that a binary key file cannot fill the terminal with bytes.
struct ShownCase {
    std::string text;
    std::string reason;
};

class KeyScriptErrorText : public testing::TestWithParam<ShownCase> {};

TEST_P(KeyScriptErrorText, QuotesTheBadTextWithEscapesAndCutsIt)
{
    try {
        parseKeyScript(GetParam().text);
        FAIL() << "accepted";
    } catch (const KeyScriptError& error) {
        EXPECT_EQ(error.reason, GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, KeyScriptErrorText,
    testing::Values(
        ShownCase{"{foo}", "unknown name \"{foo}\""},
        ShownCase{std::string("{\x01\xFF\"\\\n}", 7), "unknown name \"{\\x01\\xFF\\\"\\\\\\x0A}\""},
        // 40 characters of the text at most, then "...".
        ShownCase{"{" + std::string(100, 'a') + "}", "unknown name \"{" + std::string(39, 'a') + "\"..."},
        ShownCase{"{" + std::string(38, 'a') + "}", "unknown name \"{" + std::string(38, 'a') + "}\""},
        // An escape is never cut in two.
        ShownCase{"{" + std::string(37, 'a') + "\x7F}", "unknown name \"{" + std::string(37, 'a') + "\"..."},
        ShownCase{"{wait " + std::string(2000, '\0') + "}",
                  "the count of \"{wait \\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\"... must be a whole number of 1 or more"},
        ShownCase{"{shot a\x1b[2J}", "the name of \"{shot a\\x1B[2J}\" must be letters, digits, - and _ only"},
        // What was most likely meant: the name in lower case, or one a slip or two away.
        ShownCase{"{Enter}", "unknown name \"{Enter}\"; key names are lower case: {enter}"},
        ShownCase{"{PGDN}", "unknown name \"{PGDN}\"; key names are lower case: {pgdn}"},
        ShownCase{"{Shot Menu}", "unknown name \"{Shot Menu}\"; item names are lower case: {shot Menu}"},
        ShownCase{"{entr}", "unknown name \"{entr}\"; did you mean {enter}?"},
        ShownCase{"{pageup}", "unknown name \"{pageup}\"; did you mean {pgup}?"},
        ShownCase{"{wiat 5}", "unknown name \"{wiat 5}\"; did you mean {wait 5}?"},
        // No guess at a short word, nor at one far from every name.
        ShownCase{"{f13}", "unknown name \"{f13}\""},
        ShownCase{"{escape}", "unknown name \"{escape}\""}));

} // namespace
} // namespace vev
