/*
 * Checks the link form of a session: a version, a CRC-32 in hex and the script as raw deflate in
 * base64url, joined by dots after #r=. Scripts go out through sessionLink or sessionLinkValue and
 * back through readSessionLink, while helpers that call zlib directly and do their own base64url
 * repeat the encoding, so that an error shared by writer and reader still shows. Other tests cut,
 * alter or oversize the value and expect a problem together with an empty script. A sample file,
 * the embedding snippet and the rules for a link's base are checked as well.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/key_script.h"
#include "script/embed_snippet.h"
#include "script/session_link.h"

namespace vev {
namespace {

// The link must contain #r=, and whatever follows it is returned, later parameters included.
std::string valueOf(const std::string& link) { return link.substr(link.find("#r=") + 3); }

// The test's own raw deflate, inflate and base64url, to check the form from
// outside and to write links the writer never would.
std::string rawDeflate(const std::string& bytes)
{
    // Zeroed allocator fields make zlib use its default allocation.
    z_stream stream{};
    // Negative window bits mean raw deflate with a 32 KB window and no zlib header or trailer. The
    // level, memory level and strategy matter too: one test compares this output with the writer's
    // character for character.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the stream's settings, so it is asked for after deflateInit2. The
    // single Z_FINISH call below has to end within it.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    // zlib's next_in is not const by default, but deflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string rawInflate(std::string bytes)
{
    // One megabyte is the most this helper can return; a longer script would not reach
    // Z_STREAM_END and would fail the expectation below.
    std::string out(1 << 20, '\0');
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

const std::string base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with padding, then the URL's alphabet without it.
std::string toBase64url(const std::string& bytes)
{
    std::string text;
    // Bytes missing from the last group count as zero bits, and r bytes left give r + 1 digits
    // before the padding. The bytes 03 00 form 0x030000, whose digits are 0, 48 and 0, so the text
    // is AwA= and, once the padding is cut, AwA.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = 0;
        for (size_t j = 0; j < 3; ++j)
            group = (group << 8) | (i + j < bytes.size() ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (size_t j = 0; j < 4; ++j) text += j <= bytes.size() - i ? base64Digits[(group >> (18 - 6 * j)) & 63] : '=';
    }
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text.substr(0, text.find('='));
}

std::string fromBase64url(std::string text)
{
    std::string bytes;
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        c = c == '-' ? '+' : c == '_' ? '/' : c;
        // Each character must belong to the alphabet, since a failed find would mix npos into the
        // bits.
        bits = (bits << 6) | static_cast<uint32_t>(base64Digits.find(c));
        held += 6;
        // Emits the upper 8 of the held bits and keeps the rest for the next digit. For AwA, 12
        // bits are held after the w: 48 >> 4 gives 3 and 4 bits stay. The last A makes 10, gives
        // 0, and the 2 bits left over are dropped. Older bits shifted out of the top have already
        // been emitted.
        if (held >= 8) bytes += static_cast<char>((bits >> (held -= 8)) & 255);
    }
    return bytes;
}

std::string crcText(const std::string& bytes)
{
    // Eight hex digits and the terminator; the zero padding keeps the width fixed, so an empty
    // input gives 00000000.
    char text[9];
    std::snprintf(text, sizeof text, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    return text;
}

std::string everyByte()
{
    std::string bytes;
    // Includes the zero byte, so a writer or reader that treated the script as a C string would
    // stop at once.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// Appends whole copies, so the result can run past the size asked for: a 301-byte line asked for
// 30,000 bytes gives 100 copies, 30,100 bytes. The item must not be empty, or the loop would not
// end.
std::string repeated(const std::string& item, size_t bytes)
{
    std::string text;
    while (text.size() < bytes) text += item;
    return text;
}

struct RoundTrip {
    const char* what;
    std::string script;
};

class LinkRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(LinkRoundTrip, TheLinkCarriesTheScriptByteForByte)
{
    const std::string& script = GetParam().script;
    const std::string link = sessionLink(script, defaultLinkBase);
    EXPECT_TRUE(link.starts_with("http://127.0.0.1:8000/#r=1.")) << link.substr(0, 40);
    const LinkReading read = readSessionLink(link);
    ASSERT_EQ(read.problem, LinkProblem::None) << linkProblemText(read.problem);
    EXPECT_EQ(read.script, script);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LinkRoundTrip,
    testing::Values(
        RoundTrip{"empty", ""},
        RoundTrip{"every item kind",
                  "{# vev 1.0 recorded this session headless on 2026-12-23 at 18:24:35 UTC}3\n10\n4\n1\nn\n"
                  "{clock 18:24:35.45}8\n {wait 30}4{wait 20}{up}{down}{left}{right}{home}{end}{pgup}{pgdn}{ins}"
                  "{del}{f1}{f10}{esc}{tab}{bs}{{}+-*/{shot vev-20261223-182435}{mark 1}q11\n  "},
        RoundTrip{"300-character lines", repeated(std::string(300, 'x') + "\n", 30'000)},
        RoundTrip{"a megabyte of waits", repeated("{wait 1000000000}", 1 << 20)},
        RoundTrip{"bytes no script holds", everyByte()},
        // zlib's bound on the deflated size falls short for it (found by fuzz_session_link)
        RoundTrip{"fifteen bytes that deflate beyond the bound",
                  std::string("\xff\xff\xfe\xff\xff\xd4\xff\xff\xfc\xff\xff\xd0\xff\xff\xfe", 15)}),
    [](const testing::TestParamInfo<RoundTrip>& test) {
        // Test names may not hold spaces or hyphens: 300-character lines becomes
        // 300characterlines, which must stay unique in the suite.
        std::string name;
        for (const char c : std::string(test.param.what))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name;
    });

// The form is read by the page with the browser's own inflate and gzip: it
// must be exactly raw deflate, the standard CRC-32 and base64url.
TEST(SessionLink, IsRawDeflateBesideTheStandardCheckValue)
{
    // Even an empty script has a deflate stream, the two bytes 03 00, which read AwA in base64url.
    EXPECT_EQ(sessionLinkValue(""), "1.00000000.AwA");
    // cbf43926 is the published check value of the standard CRC-32 for these nine digits.
    EXPECT_TRUE(sessionLinkValue("123456789").starts_with("1.cbf43926."));

    const std::string script = "3\n10\n4\n1\nn\n8\n {wait 500}4{wait 500}8q11\n  ";
    const std::string value = sessionLinkValue(script);
    // Neither the version nor the check value nor base64url holds a dot of its own, so the last
    // dot starts the data.
    const std::string data = value.substr(value.rfind('.') + 1);
    EXPECT_EQ(value.substr(0, value.rfind('.')), "1." + crcText(script));
    EXPECT_EQ(data.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    // Decoding proves the form is right; the next line also pins the exact compression, so a
    // changed zlib setting in the writer can fail there while the script still reads back.
    EXPECT_EQ(rawInflate(fromBase64url(data)), script);
    EXPECT_EQ(toBase64url(rawDeflate(script)), data);
}

TEST(SessionLink, TakesTheSpeedAndAnyBase)
{
    EXPECT_EQ(sessionLink("", "https://example.org/vev/", "500"), "https://example.org/vev/#r=1.00000000.AwA&speed=500");
    // Whole links, fragments and bare values read alike, with or without other parameters.
    for (const std::string& link : {std::string("https://example.org/vev/?mute=1#r=1.00000000.AwA&speed=500"),
                                    std::string("#speed=500&r=1.00000000.AwA"), std::string("r=1.00000000.AwA"),
                                    std::string("1.00000000.AwA")}) {
        // The r parameter is found before or after speed, and a query ahead of the # does not
        // disturb it. An empty script is also what a refused link returns, so the problem has to
        // be checked beside it.
        const LinkReading read = readSessionLink(link);
        EXPECT_EQ(read.problem, LinkProblem::None) << link;
        EXPECT_EQ(read.script, "") << link;
    }
}

// The snippet a person pastes into another page's HTML: the link as an
// attribute's value, so that no character of it ends the attribute or
// starts markup, however odd the base.
TEST(SessionLink, EmbedsInAFrameThatMayGoFullscreen)
{
    EXPECT_EQ(embedSnippet("https://example.org/vev/#r=1.00000000.AwA&speed=500"),
              "<iframe src=\"https://example.org/vev/#r=1.00000000.AwA&amp;speed=500\" width=\"800\" height=\"640\" "
              "title=\"Vev\" allow=\"fullscreen\" allowfullscreen style=\"border: 0\"></iframe>");
    // The base is taken as literal text: an &amp; already in it is escaped again to &amp;amp;, so
    // the browser gets back the address exactly as given.
    const std::string snippet = embedSnippet("https://example.org/?q=\"><script>&amp;#r=1.00000000.AwA");
    EXPECT_EQ(snippet.substr(0, snippet.find(" width=")),
              "<iframe src=\"https://example.org/?q=&quot;&gt;&lt;script&gt;&amp;amp;#r=1.00000000.AwA\"");
}

// Shared by the cut, alteration and refusal tests that follow.
const std::string script = "{# vev 1.0 recorded this session in the window on 2026-12-23 at 18:24:35 UTC}3\n10\n"
                           "4\n1\nn\n1\n1\n{clock 18:24:35.45}8\n {wait 3056}4{wait 2011}8{wait 913}q11\n  ";

// A link cut anywhere, by a mail program or a chat's preview, never replays
// part of its session.
TEST(SessionLink, ACutLinkIsRefusedWhereverItIsCut)
{
    const std::string value = sessionLinkValue(script);
    // Runs from nothing up to one character short of the whole value. With length 0 the link ends
    // in #r=, which counts as NoSession rather than Damaged, so the loop only asks that some
    // problem is reported.
    for (size_t length = 0; length < value.size(); ++length) {
        const LinkReading read = readSessionLink("http://127.0.0.1:8000/#r=" + value.substr(0, length));
        EXPECT_NE(read.problem, LinkProblem::None) << "cut at " << length;
        EXPECT_EQ(read.script, "");
    }
}

// A changed character mostly still inflates, into another script: the check
// value refuses every one.
TEST(SessionLink, AnAlteredCharacterIsRefusedWhereverItIs)
{
    const std::string value = sessionLinkValue(script);
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // Starts behind the version and its dot, because another version number may be reported as
    // NewerVersion instead of Damaged.
    for (size_t at = 2; at < value.size(); ++at) {
        if (value[at] == '.') continue;
        // In the check value f, 0 and 9 are still lowercase hex while A, Z and _ are not, so both
        // a wrong sum and a malformed one are tried.
        for (const char other : {'A', 'f', '0', '_', '9', 'Z'}) {
            // Putting the same character back would leave a good link.
            if (other == value[at]) continue;
            std::string altered = value;
            altered[at] = other;
            const LinkReading read = readSessionLink(altered);
            EXPECT_EQ(read.problem, LinkProblem::Damaged) << "character " << at << " made '" << other << "'";
            EXPECT_EQ(read.script, "");
        }
    }
}

TEST(SessionLink, RefusesWhatItCannotRead)
{
    const std::string value = valueOf(sessionLink(script, defaultLinkBase));
    // The value is laid out as 1. at 0 and 1, eight hex digits at 2 to 9, a dot at 10 and the data
    // from 11 on.
    const std::string crc = value.substr(2, 8);
    const std::string data = value.substr(11);
    std::string upper = crc;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A higher version number is reported as newer even when the rest is unreadable, whereas v1 is
    // no number and counts as damage. Uppercase hex is refused, unless the check value has no
    // letters and uppercasing changes nothing. AAAA adds three zero bytes behind the end of the
    // deflate stream. AwA carries 18 bits for 16, and AwB sets one of the two spare ones.
    const std::vector<std::pair<std::string, LinkProblem>> cases = {
        {"http://127.0.0.1:8000/", LinkProblem::NoSession},
        {"http://127.0.0.1:8000/#", LinkProblem::NoSession},
        {"http://127.0.0.1:8000/#speed=500", LinkProblem::NoSession},
        {"http://127.0.0.1:8000/#r=", LinkProblem::NoSession},
        {"#r=2." + crc + "." + data, LinkProblem::NewerVersion},
        {"#r=17.anything.at.all", LinkProblem::NewerVersion},
        {"#r=v1." + crc + "." + data, LinkProblem::Damaged},
        {"#r=1." + upper + "." + data, upper == crc ? LinkProblem::None : LinkProblem::Damaged},
        {"#r=1." + crc.substr(1) + "." + data, LinkProblem::Damaged},
        {"#r=1." + crc + data, LinkProblem::Damaged},
        {"#r=1." + crc + "." + data + "=", LinkProblem::Damaged},
        {"#r=1." + crc + "." + data + "AAAA", LinkProblem::Damaged},
        {"#r=1." + crc + "." + data.substr(0, 5) + "%20" + data.substr(5), LinkProblem::Damaged},
        {"#r=1.00000000.", LinkProblem::Damaged},
        {"#r=1.00000000.AwB", LinkProblem::Damaged}, // unused bits set in the last digit
        {"#r=garbage", LinkProblem::Damaged},
    };
    for (const auto& [link, problem] : cases) {
        const LinkReading read = readSessionLink(link);
        EXPECT_EQ(read.problem, problem) << link;
        if (problem != LinkProblem::None) {
            EXPECT_EQ(read.script, "") << link;
        }
    }
    EXPECT_EQ(linkProblemText(LinkProblem::Damaged),
              "the link's session cannot be read: the link is cut short or was altered");
    EXPECT_EQ(linkProblemText(LinkProblem::NewerVersion),
              "the link's session was recorded by a newer version of vev; this one reads links of version 1 (#r=1.…)");
}

// A few kilobytes of link that inflate without end are refused, not inflated
// into all the memory there is.
TEST(SessionLink, RefusesAScriptBeyondWhatALinkCarries)
{
    // One byte over the limit, which the writer answers with an exception instead of a link.
    const std::string huge(longestLinkedScript + 1, 'x');
    EXPECT_THROW(sessionLinkValue(huge), std::length_error);

    // Built with the test's own helpers because the writer refuses this script. The check value is
    // correct, so the inflated size is the only thing wrong.
    const std::string bomb = "1." + crcText(huge) + "." + toBase64url(rawDeflate(huge));
    // Shows that the refusal below cannot come from the length of the link itself.
    ASSERT_LT(bomb.size(), longestLink);
    const LinkReading read = readSessionLink(bomb);
    EXPECT_EQ(read.problem, LinkProblem::Damaged);
    EXPECT_EQ(read.script, "");

    // The limit is inclusive: a script of exactly this size is both written and read.
    const std::string largest(longestLinkedScript, 'x');
    EXPECT_EQ(readSessionLink(sessionLinkValue(largest)).script.size(), largest.size());
}

// The sample links the page's tests read too (tests/support/session-links.txt).
struct SampleLink {
    std::string kind; // good, broken or newer
    std::string name;
    std::string value;
    std::string script; // good ones
};

// A JSON string's text (between its quotes) as the bytes it stands for:
// \n, \", \\ and \u00XX.
std::string unescaped(const std::string& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is copied as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char escape = text[++i];
        if (escape == 'n') bytes += '\n';
        else if (escape == 'u' && i + 4 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 4), nullptr, 16));
            i += 4;
        } else bytes += escape;
    }
    return bytes;
}

std::vector<SampleLink> sampleLinks()
{
    std::ifstream file(VEV_SAMPLE_LINKS);
    EXPECT_TRUE(file) << VEV_SAMPLE_LINKS;
    std::vector<SampleLink> samples;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        SampleLink sample;
        // These three fields hold no spaces. The script may, so it is taken from the raw line
        // instead.
        fields >> sample.kind >> sample.name >> sample.value;
        const size_t quote = line.find('"');
        // Searching for the closing quote from the end keeps escaped quotes inside the script. A
        // line without quotes leaves the script empty.
        if (quote != std::string::npos) sample.script = unescaped(line.substr(quote + 1, line.rfind('"') - quote - 1));
        samples.push_back(sample);
    }
    return samples;
}

TEST(SessionLink, ReadsTheSampleLinksAsThePageDoes)
{
    const std::vector<SampleLink> samples = sampleLinks();
    // A file that is missing or nearly empty stops here; otherwise the loop could pass without
    // checking a link.
    ASSERT_GE(samples.size(), 10u);
    for (const SampleLink& sample : samples) {
        const LinkReading read = readSessionLink("#r=" + sample.value);
        if (sample.kind == "good") {
            EXPECT_EQ(read.problem, LinkProblem::None) << sample.name;
            EXPECT_EQ(read.script, sample.script) << sample.name;
            // Holds the writer to the stored link, so a change in its output shows even when it
            // still reads back.
            EXPECT_EQ(sessionLinkValue(sample.script), sample.value) << sample.name << ": the writer's link changed";
        } else {
            // A kind other than good or newer is expected to read as Damaged.
            EXPECT_EQ(read.problem, sample.kind == "newer" ? LinkProblem::NewerVersion : LinkProblem::Damaged)
                << sample.name;
            EXPECT_EQ(read.script, "") << sample.name;
        }
    }
}

struct BaseCase {
    const char* base;
    bool accepted;
};

TEST(SessionLink, TheBaseIsAPageAddress)
{
    // A query is allowed but a fragment is not, since the link adds its own #r= behind the base.
    // The scheme must be http or https, a host must follow it, and spaces and line breaks are
    // refused.
    const BaseCase cases[] = {
        {"http://127.0.0.1:8000/", true},
        {"https://example.org/vev/", true},
        {"https://example.org/vev/index.html?speed=500", true},
        {"ftp://example.org/", false},
        {"example.org/vev/", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/#top", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"javascript:alert(1)", false},
    };
    for (const BaseCase& c : cases) EXPECT_EQ(!linkBaseComplaint(c.base), c.accepted) << c.base;
}

} // namespace
} // namespace vev
