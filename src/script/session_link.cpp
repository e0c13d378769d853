/*
 * Packs a key script into the fragment of a web address and reads it back. Writing deflates the
 * script, turns the bytes into base64url, and puts the form's version and a CRC-32 of the plain
 * script in front, joined by dots. Reading undoes these steps in reverse and compares the CRC
 * last, over the inflated text. A failure while writing throws, while a link that cannot be read
 * comes back as a LinkProblem.
 */
#include "script/session_link.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace vev {

namespace {

constexpr std::string_view base64urlDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Raw deflate: no zlib header or trailer, the check value is the link's own.
constexpr int rawDeflate = -15;

std::string base64url(std::string_view bytes)
{
    std::string text;
    // No padding is written, so one byte takes 2 digits, two take 3 and three take 4.
    text.reserve((bytes.size() * 4 + 2) / 3);
    uint32_t bits = 0;
    int held = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(c);
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += base64urlDigits[(bits >> held) & 63];
        }
    }
    // The 2 or 4 bits left over are filled up with zeros below: the single byte "M" (01001101)
    // gives 010011, "T", and then 010000, "Q".
    if (held > 0) text += base64urlDigits[(bits << (6 - held)) & 63];
    return text;
}

// The strict inverse of base64url: a "=" or another character outside the alphabet refuses the
// whole text, and so do leftover bits that are not 0. "TQ" reads as "M", but "TR" is refused, so
// no two texts give the same bytes.
std::optional<std::string> fromBase64url(std::string_view text)
{
    if (text.size() % 4 == 1) return std::nullopt; // no byte ends there
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const size_t digit = base64urlDigits.find(c);
        if (digit == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 255);
        }
    }
    // The unused low bits of the last digit are 0 in a link this form wrote.
    if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
    return bytes;
}

uint32_t crcOf(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // crc32 takes a uInt length: feed a long script in parts.
    constexpr size_t part = std::numeric_limits<uInt>::max();
    // Each call carries on from the last crc, so the parts give the same value as one pass.
    for (size_t at = 0; at < bytes.size(); at += part) {
        const size_t length = std::min(part, bytes.size() - at);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(length));
    }
    return static_cast<uint32_t>(crc);
}

// Zeros in front are kept and letters are lower case: readSessionLink compares this text as it
// stands and expects the dot right after eight digits.
std::string hex8(uint32_t value)
{
    std::array<char, 9> text{};
    std::snprintf(text.data(), text.size(), "%08x", value);
    return text.data();
}

std::string deflated(std::string_view bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, rawDeflate, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot start deflate");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    // The input is handed over in one piece, so its size must fit a uInt.
    stream.avail_in = static_cast<uInt>(bytes.size());
    // zlib's bound falls a few bytes short for some short incompressible
    // scripts at memLevel 9: deflate then asks for more room, and gets it.
    int result = Z_OK;
    while (result == Z_OK) {
        // Z_FINISH gives Z_OK while output is still waiting for room. The resize may move the
        // string, so next_out is worked out afresh from total_out in each round.
        if (stream.total_out == out.size()) out.resize(out.size() + 64);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        result = deflate(&stream, Z_FINISH);
    }
    out.resize(stream.total_out);
    // Freed before the result is tested, so the throw below does not leak zlib's state.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("cannot deflate the script");
    return out;
}

// The whole stream and nothing after it, or nothing at all.
std::optional<std::string> inflated(std::string_view bytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, rawDeflate) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    std::array<char, 65536> block{};
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(block.data());
        stream.avail_out = static_cast<uInt>(block.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t made = block.size() - stream.avail_out;
        // Tested before appending, so a short link that inflates to a huge text stops at the
        // limit. The error code set here ends the loop and makes the result count as not whole,
        // even if the stream had just ended.
        if (out.size() + made > longestLinkedScript) result = Z_MEM_ERROR;
        else out.append(block.data(), made);
        // Out of input before the stream's end: the link was cut.
        if (result == Z_OK && stream.avail_in == 0 && made == 0) result = Z_BUF_ERROR;
    }
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return out;
}

// Takes lower case only, as hex8 writes it. An empty text passes, so the caller checks the length
// first.
bool allHexDigits(std::string_view text)
{
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The value of r= in a link, in its fragment, or the value itself.
std::optional<std::string_view> sessionValue(std::string_view link)
{
    if (const size_t hash = link.find('#'); hash != std::string_view::npos)
        link.remove_prefix(hash + 1);
    else if (link.find("://") != std::string_view::npos)
        return std::nullopt; // an address without a fragment
    // A bare value has no "=", since base64url writes no padding; with one, the text is read as
    // parameters.
    if (link.find('=') == std::string_view::npos) return link;
    // The first r= wins: in "speed=2&r=X" the first round drops "speed=2" and the second returns
    // "X". A last part without "&" leaves the link empty, which ends the loop.
    while (!link.empty()) {
        const size_t end = link.find('&');
        const std::string_view part = link.substr(0, end);
        if (part.starts_with("r=")) return part.substr(2);
        link = end == std::string_view::npos ? std::string_view{} : link.substr(end + 1);
    }
    return std::nullopt;
}

} // namespace

std::string sessionLinkValue(std::string_view script)
{
    // The same limit as in inflated, which would refuse the link of a longer script.
    if (script.size() > longestLinkedScript) throw std::length_error("the script is too long for a link");
    return std::string(linkFormVersion) + "." + hex8(crcOf(script)) + "." + base64url(deflated(script));
}

std::string sessionLink(std::string_view script, std::string_view base, std::optional<std::string_view> speed)
{
    std::string link = std::string(base) + "#r=" + sessionLinkValue(script);
    // The speed follows as a second parameter, and sessionValue ends the session at the "&".
    if (speed) link += "&speed=" + std::string(*speed);
    return link;
}

std::optional<std::string> linkBaseComplaint(std::string_view base)
{
    if (!base.starts_with("http://") && !base.starts_with("https://"))
        return "expected the page's address, starting with http:// or https://";
    const size_t host = base.find("//") + 2;
    if (host == base.size() || base[host] == '/') return "the address names no host";
    for (const char c : base) {
        const auto byte = static_cast<unsigned char>(c);
        // sessionValue cuts at the first "#", so with another one in the base it would not find
        // the r= parameter.
        if (c == '#') return "the address has a fragment of its own ('#'): the link's session goes there";
        if (byte <= ' ' || byte == 0x7f) return "the address has a blank or a control character";
    }
    return std::nullopt;
}

LinkReading readSessionLink(std::string_view link)
{
    const std::optional<std::string_view> value = sessionValue(link);
    if (!value || value->empty()) return {LinkProblem::NoSession, {}};

    const size_t dot = value->find('.');
    const std::string_view form = value->substr(0, dot);
    // The version is settled before the rest is looked at, since another form may lay it out
    // differently. A different version made of digits alone is reported as newer, anything else as
    // damaged.
    if (form != linkFormVersion) {
        const bool number = !form.empty() && form.find_first_not_of("0123456789") == std::string_view::npos;
        return {number ? LinkProblem::NewerVersion : LinkProblem::Damaged, {}};
    }
    // Without a dot, npos + 1 wraps to 0 and the rest is the whole value; having no dot, it fails
    // the next test.
    const std::string_view rest = value->substr(dot + 1);
    if (rest.size() < 9 || rest[8] != '.' || !allHexDigits(rest.substr(0, 8))) return {LinkProblem::Damaged, {}};
    const std::optional<std::string> bytes = fromBase64url(rest.substr(9));
    if (!bytes) return {LinkProblem::Damaged, {}};
    std::optional<std::string> script = inflated(*bytes);
    // Raw deflate carries no check value, so altered data may still inflate; the CRC catches that.
    if (!script || hex8(crcOf(*script)) != rest.substr(0, 8)) return {LinkProblem::Damaged, {}};
    return {LinkProblem::None, std::move(*script)};
}

std::string linkProblemText(LinkProblem problem)
{
    switch (problem) {
    case LinkProblem::None: return {};
    case LinkProblem::NoSession: return "the link holds no recorded session";
    case LinkProblem::Damaged: return "the link's session cannot be read: the link is cut short or was altered";
    case LinkProblem::NewerVersion:
        return "the link's session was recorded by a newer version of vev; this one reads links of version " +
               std::string(linkFormVersion) + " (#r=" + std::string(linkFormVersion) + ".…)";
    }
    // Reached only by a value that no case names.
    return {};
}

} // namespace vev
