/*
 * Turns the query text of an address into a PageOptions or a one-line refusal. readPageQuery hands
 * an empty set of names to readQuery, which splits the text at '&', decodes and stores one
 * parameter at a time and returns at the first bad one. withReplay then puts a recorded session
 * where the script goes. That order matters, since withReplay learns from the filled set whether
 * keys was given. A parameter left out keeps its PageOptions default.
 */
#include "platform/web/page_query.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "script/clock.h"

namespace vev {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes to their bytes; nullopt for a '%' without two hex digits.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // The second digit's index must lie inside the text: "%4" has size 2, so 0 + 2 >= 2
        // refuses it, while "%41" has size 3 and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2B" gives 2 * 16 + 11 = 43, a '+'. Decoded bytes are not scanned again, so "%2541"
        // ends as "%41".
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// A decimal number of 0 or more written plainly ("0", "2", "0.5").
std::optional<double> plainNumber(const std::string& text, size_t longest)
{
    if (text.empty() || text.size() > longest) return std::nullopt;
    // Checked before strtod, which would also take leading blanks, signs, exponents, hex and
    // "inf".
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.') return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the second point of "1.2.3" and converts nothing of ".", so in both cases
    // end falls short of the text's end.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A decimal number above 0 written plainly ("500", "0.5"), as --speed takes.
std::optional<double> positiveNumber(const std::string& text)
{
    const std::optional<double> value = plainNumber(text, longestSpeedValue);
    // A speed of 0 means no limit in PageOptions, but it can only be had by leaving speed out: "0"
    // is refused here.
    if (!value || !(*value > 0)) return std::nullopt;
    return value;
}

// Quotes a refused name or value for the message, cut short if it is long,
// with its control characters written as \xNN: the message is one line of
// text, and a NUL would end it.
std::string shown(std::string_view value)
{
    std::string quoted = "\"";
    for (const char c : value.substr(0, longestQuoted)) {
        // As a signed char, a byte of 0x80 or more would be negative and pass for a control
        // character below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            constexpr std::string_view hex = "0123456789abcdef";
            quoted += "\\x";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + (value.size() > longestQuoted ? "...\"" : "\"");
}

// A parameter's name in a refusal: as it is when the page takes it, any other
// quoted and short.
std::string nameShown(const std::string& name)
{
    // These names must match the branches of readQuery, or a name the page takes would be quoted
    // like an unknown one.
    const bool known = name == "keys" || name == "clock" || name == "speed" || name == "mute" || name == "everypoll" ||
                       name == "idle";
    return known ? name : shown(name);
}

PageQuery refused(const std::string& name, const std::string& why)
{
    return PageQuery{std::nullopt, "vev: the link's " + name + ": " + why};
}

PageQuery readQuery(std::string_view query, std::set<std::string>& seen)
{
    if (query.starts_with('?')) query.remove_prefix(1);
    PageOptions options;
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view part = query.substr(0, end);
        // npos + 1 wraps to 0, so without this test the last part would be read again and refused
        // as a duplicate.
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
        if (part.empty()) continue; // "a=1&&b=2", or a trailing '&'

        const size_t equals = part.find('=');
        // Splitting comes before decoding, so "%26" and "%3D" are data and not separators. Only
        // the first '=' divides: "keys=a=b" has the value "a=b", and a bare "mute" has an empty
        // one.
        const std::optional<std::string> name = percentDecoded(part.substr(0, equals));
        const std::optional<std::string> value =
            percentDecoded(equals == std::string_view::npos ? std::string_view{} : part.substr(equals + 1));
        if (!name || !value)
            return refused(name ? nameShown(*name) : "address", "a '%' that is not followed by two hex digits");
        // Names are compared decoded, so "mute=1&%6Dute=0" is refused as a repeat.
        if (!seen.insert(*name).second) return refused(nameShown(*name), "given more than once");

        if (*name == "keys") {
            try {
                options.script = parseKeyScript(*value);
            } catch (const KeyScriptError& error) {
                return refused(*name, error.what());
            }
        } else if (*name == "clock") {
            options.clock = parseClock(*value);
            if (!options.clock)
                return refused(*name, "expected HH:MM:SS.CC (hours 00-23, minutes and seconds 00-59, "
                                      "hundredths 00-99), got " + shown(*value));
        } else if (*name == "speed") {
            const std::optional<double> speed = positiveNumber(*value);
            if (!speed) return refused(*name, "expected a number above 0, got " + shown(*value));
            options.speed = *speed;
        } else if (*name == "mute") {
            if (*value != "0" && *value != "1") return refused(*name, "expected 1 or 0, got " + shown(*value));
            options.mute = *value == "1";
        } else if (*name == "everypoll") {
            if (*value != "0" && *value != "1") return refused(*name, "expected 1 or 0, got " + shown(*value));
            options.everyPoll = *value == "1";
        } else if (*name == "idle") {
            const std::optional<double> limit = plainNumber(*value, longestIdleValue);
            if (!limit) return refused(*name, "expected seconds, 0 or more, got " + shown(*value));
            options.idleLimit = *limit;
        } else {
            return refused(shown(*name), "unknown parameter (the page takes keys, clock, speed, mute, everypoll and idle)");
        }
    }
    return PageQuery{std::move(options), {}};
}

// A shared link's session goes where keys= would: a link holds one session,
// and keys typed before it would change what it replays.
PageQuery withReplay(PageQuery query, const std::string& replay, bool keysGiven)
{
    // A refusal of the query comes first: the session is then not parsed at all.
    if (!query.options) return query;
    if (keysGiven)
        return PageQuery{std::nullopt, "vev: the link holds both a recorded session and keys=; it may hold one "
                                       "or the other"};
    try {
        query.options->script = parseKeyScript(replay);
    } catch (const KeyScriptError& error) {
        return PageQuery{std::nullopt, std::string("the recorded session is not a key script: ") + error.what(), true};
    }
    query.options->replay = true;
    return query;
}

} // namespace

PageQuery readPageQuery(std::string_view query, const std::optional<std::string>& replay)
{
    std::set<std::string> seen;
    PageQuery read = readQuery(query, seen);
    // Tests whether a session is present, not whether it has text: an empty one still goes to
    // withReplay.
    if (!replay) return read;
    return withReplay(std::move(read), *replay, seen.contains("keys"));
}

} // namespace vev
