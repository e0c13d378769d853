/*
 * Turns a key script's text into steps, and single steps back into text. parseKeyScript reads from
 * left to right: a plain character is a key, and a brace goes to braceStep, which gives a step,
 * nothing for a comment, or throws KeyScriptError. push_back packs each step into a kind and a
 * number; names, checks and times lie in side lists that the number indexes, and key, count and
 * operator[] unpack them again. The functions that write items must keep to the forms braceStep
 * accepts, and share its table of key names.
 */
#include "script/key_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "screen/console.h"
#include "screen/trace_writer.h"
#include "script/clock.h"
#include "script/nearest_name.h"

namespace vev {

namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

// Every name a script may write between braces for a key. Names are lower
// case and compared exactly, so a typo never turns into some other key.
const std::array<NamedKey, 26>& namedKeys()
{
    using keys::Special;
    // The array's size must match its entries: a larger one would still compile and leave an entry
    // with an empty name, which {} would then match.
    static const std::array<NamedKey, 26> table = {{
        {"enter", Key(keys::enter)},
        {"bs", Key(keys::backspace)},
        {"esc", Key(keys::escape)},
        {"tab", Key(keys::tab)},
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
    }};
    return table;
}

// A check is 64 bits, always written whole.
constexpr size_t checkDigits = 16;

ScriptStep keyStep(Key key) { return ScriptStep{ScriptStep::Kind::KeyPress, key, 0, {}}; }

bool isNameCharacter(char c)
{
    // The cast matters: isalnum is undefined for a negative value, which a char above 0x7F can be.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

// The text of a brace as an error message shows it: in double quotes with the
// trace's escapes, so that a binary key file cannot fill the terminal with
// its bytes, and cut to a few dozen characters ("..." after the quote).
std::string shownText(std::string_view text)
{
    constexpr size_t longest = 40;
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // Escaped one character at a time so that the cut never falls inside an escape: with 38
        // characters shown, a \x1B of four would pass 40, so the text ends before it.
        const std::string one = quoteForTrace(text.substr(i, 1));
        const std::string_view inner = std::string_view(one).substr(1, one.size() - 2);
        if (shown.size() + inner.size() > longest) return "\"" + shown + "\"...";
        shown += inner;
    }
    return "\"" + shown + "\"";
}

bool isPrintable(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// After "unknown name": what the writer most likely meant, if anything.
std::string unknownNameHint(std::string_view body)
{
    // A long or binary body gets no hint, for the hints repeat the body without escapes.
    if (body.size() > 40 || !isPrintable(body)) return "";
    std::string lowered(body);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t blank = body.find(' ');
    const std::string_view word = body.substr(0, blank);
    const std::string_view loweredWord = std::string_view(lowered).substr(0, blank);
    static constexpr std::array<std::string_view, 5> itemWords = {"wait", "shot", "clock", "mark", "at"};
    std::vector<std::string_view> names;
    // Without a blank the body can be a key's name, with one an item and its argument: {Enter} is
    // answered with {enter}, {Wait 5} with {wait 5}.
    if (blank == std::string_view::npos) {
        for (const NamedKey& named : namedKeys()) names.push_back(named.name);
        for (const NamedKey& named : namedKeys())
            if (lowered == named.name) return "; key names are lower case: {" + lowered + "}";
    } else {
        names.assign(itemWords.begin(), itemWords.end());
        // A shot's name keeps its letters: only the item's word is lowered.
        for (std::string_view item : itemWords)
            if (loweredWord == item && word != item)
                return "; item names are lower case: {" + std::string(item) + std::string(body.substr(blank)) + "}";
    }
    // The nearest name replaces the first word alone; whatever follows the blank is repeated as it
    // was written.
    if (auto nearest = nearestName(word, names))
        return "; did you mean {" + *nearest + std::string(blank == std::string_view::npos ? "" : body.substr(blank)) +
               "}?";
    return "";
}

// "12.05": whole seconds, a point and two digits, at most latestAt hundredths.
std::optional<int> atHundredths(std::string_view text)
{
    const size_t point = text.find('.');
    // One to eight digits, the point, then exactly two: "12.05" has its point at 2 and a size of
    // 5. The bound keeps the number to ten digits, which a long long holds.
    if (point == std::string_view::npos || point == 0 || point > 8 || text.size() != point + 3) return std::nullopt;
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(text.substr(0, point)) || !digits(text.substr(point + 1))) return std::nullopt;
    long long hundredths = 0;
    for (char c : text)
        if (c != '.') hundredths = hundredths * 10 + (c - '0');
    // Compared before the cast, since ten digits can exceed an int.
    if (hundredths > latestAt) return std::nullopt;
    return static_cast<int>(hundredths);
}

// `body` is the text between the braces; `position` that of the opening
// brace. A comment gives no step.
std::optional<ScriptStep> braceStep(std::string_view body, size_t position)
{
    // "{#" at a line's end too: a recording ends its long lines so.
    if (body == "#" || body.starts_with("# ") || body.starts_with("#\n")) return std::nullopt;

    const std::string quoted = shownText("{" + std::string(body) + "}");
    // The whole body must equal a key's name, so {up } with a blank is not the key and falls
    // through to the unknown names.
    for (const NamedKey& named : namedKeys())
        if (body == named.name) return keyStep(named.key);

    if (body.starts_with("wait ")) {
        const std::string_view count = body.substr(5);
        // Ten digits at most, so the sum below cannot overflow a long long. Leading zeros count as
        // digits: {wait 007} is 7, while {wait 0} passes here and is refused by the range test.
        if (count.empty() || count.size() > 10 || !std::all_of(count.begin(), count.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            throw KeyScriptError(position, "the count of " + quoted + " must be a whole number of 1 or more");
        long long polls = 0;
        for (char c : count) polls = polls * 10 + (c - '0');
        if (polls < 1 || polls > longestWait)
            throw KeyScriptError(position, "the count of " + quoted + " must be from 1 to " + std::to_string(longestWait));
        return ScriptStep{ScriptStep::Kind::Wait, {}, static_cast<int>(polls), {}};
    }

    if (body.starts_with("shot ")) {
        const std::string_view name = body.substr(5);
        // Emptiness is tested apart because all_of is true for an empty range.
        if (name.empty() || !std::all_of(name.begin(), name.end(), isNameCharacter))
            throw KeyScriptError(position, "the name of " + quoted + " must be letters, digits, - and _ only");
        return ScriptStep{ScriptStep::Kind::Shot, {}, 0, std::string(name)};
    }

    if (body.starts_with("mark ")) {
        const std::string_view name = body.substr(5);
        if (name.empty() || !std::all_of(name.begin(), name.end(), isNameCharacter))
            throw KeyScriptError(position, "the name of " + quoted + " must be letters, digits, - and _ only");
        return ScriptStep{ScriptStep::Kind::Mark, {}, 0, std::string(name)};
    }

    if (body.starts_with("at ")) {
        const std::optional<int> hundredths = atHundredths(body.substr(3));
        if (!hundredths)
            throw KeyScriptError(position, "the time of " + quoted +
                                               " must be seconds with two decimals, such as 12.05, from 0.00 to " +
                                               std::to_string(latestAt / 100) + ".00");
        return ScriptStep{ScriptStep::Kind::At, {}, *hundredths, {}};
    }

    if (body.starts_with("clock ")) {
        const std::optional<double> seconds = parseClock(body.substr(6));
        if (!seconds)
            throw KeyScriptError(position, "the time of " + quoted +
                                               " must be HH:MM:SS.CC (hours 00-23, minutes and seconds 00-59, "
                                               "hundredths 00-99)");
        // Rounded, not cut off: 0.29 * 100.0 is slightly below 29 as a double, and a plain cast
        // would make 28 of it.
        return ScriptStep{ScriptStep::Kind::Clock, {}, static_cast<int>(std::lround(*seconds * 100.0)), {}};
    }

    if (body.starts_with("check ")) {
        const std::string_view digits = body.substr(6);
        if (digits.size() != checkDigits || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            }))
            throw KeyScriptError(position, "the value of " + quoted + " must be " + std::to_string(checkDigits) +
                                               " hex digits");
        uint64_t value = 0;
        // The result needs no test: sixteen hex digits, in either case, fill 64 bits exactly and
        // cannot overflow.
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        return ScriptStep{ScriptStep::Kind::Check, {}, 0, {}, value};
    }

    if (body.starts_with("#"))
        throw KeyScriptError(position, "a comment is written {# text}, with a blank after the #: " + quoted);
    // Reached when no key, item or comment form matched, so the hint does not have to deal with a
    // known item whose argument is wrong.
    throw KeyScriptError(position, "unknown name " + quoted + unknownNameHint(body));
}

} // namespace

// The message carries the position in front, while `position` and `reason` keep the two apart for
// a caller that words its own report. parseKeyScript counts positions from 1.
KeyScriptError::KeyScriptError(size_t position_, const std::string& what)
    : std::runtime_error("character " + std::to_string(position_) + ": " + what), position(position_), reason(what)
{
}

namespace {

// At most the number of steps the text gives if it is a sound script: every
// character, a "{{" and a name in braces each make one step (a comment none).
size_t countSteps(std::string_view text)
{
    size_t steps = 0;
    // The loop adds one for each character or brace group: "a{{{up}" gives 3, for a, {{ and {up}.
    // Comments and the CR of a CR LF are counted though they make no step, so the result can be
    // too high, which costs room and nothing else.
    for (size_t i = 0; i < text.size(); ++i, ++steps) {
        if (text[i] != '{') continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
        } else {
            const size_t close = text.find('}', i + 1);
            // An unclosed brace ends the count; parseKeyScript throws at the same place.
            if (close == std::string_view::npos) break;
            i = close;
        }
    }
    return steps;
}

} // namespace

KeyScript::KeyScript(std::initializer_list<ScriptStep> steps)
{
    steps_.reserve(steps.size());
    // Through push_back, so that names, checks and times reach their side lists just as parsed
    // ones do.
    for (const ScriptStep& step : steps) push_back(step);
}

namespace {

// A key as 10 bits: its form (0 none, 1 a character, 2 a scan code), then
// its byte.
uint32_t packedKey(const Key& key)
{
    // The byte is made unsigned first, or a character above 0x7F could extend its sign over the
    // form bits. 'a' becomes 0x161, a scan code 0x48 becomes 0x248.
    if (key.isCharacter()) return (1u << 8) | static_cast<uint8_t>(key.character());
    if (key) return (2u << 8) | key.scanCode();
    return 0;
}

// The reverse of packedKey: 0x161 splits into form 1 and byte 0x61, the character 'a'. Any other
// form, 0 among them, gives the empty key.
Key unpackedKey(uint32_t value)
{
    const auto byte = static_cast<uint8_t>(value & 0xff);
    switch (value >> 8) {
    case 1: return Key(static_cast<char>(byte));
    case 2: return Key::withScanCode(byte);
    default: return Key{};
    }
}

} // namespace

// Appends a step in its packed form. Check, Mark and At share sideKind and are told apart by two
// bits of the value: checkBit, markBit, or both for At. The remaining bits index the step's side
// list, so the second mark is stored as markBit | 1. `place` is kept for a Check and ignored for
// the other kinds.
void KeyScript::push_back(const ScriptStep& step, ScriptPlace place)
{
    uint32_t value = 0;
    uint32_t packedKind = static_cast<uint32_t>(step.kind);
    switch (step.kind) {
    case ScriptStep::Kind::KeyPress: value = packedKey(step.key); break;
    case ScriptStep::Kind::Shot:
        // The index is taken before the name is added, so it is the new entry's own.
        value = static_cast<uint32_t>(names_.size());
        names_.push_back(step.name);
        break;
    case ScriptStep::Kind::Check:
        packedKind = sideKind;
        value = checkBit | static_cast<uint32_t>(checks_.size());
        checks_.push_back(CheckItem{step.check, place});
        break;
    case ScriptStep::Kind::Mark:
        packedKind = sideKind;
        value = markBit | static_cast<uint32_t>(marks_.size());
        marks_.push_back(step.name);
        break;
    case ScriptStep::Kind::At:
        packedKind = sideKind;
        value = checkBit | markBit | static_cast<uint32_t>(times_.size());
        // Clamped here as well as in the parser, since steps can also come from the initializer
        // list.
        times_.push_back(static_cast<uint32_t>(std::clamp(step.polls, 0, latestAt)));
        break;
    // A negative count becomes 0; converted to unsigned as it is, it would turn into a huge one.
    default: value = static_cast<uint32_t>(std::max(step.polls, 0)); break;
    }
    steps_.push_back(Packed{packedKind, value});
}

Key KeyScript::key(size_t index) const
{
    const Packed& packed = steps_[index];
    // For other kinds the value is a count or an index, which must not be read as a key.
    return kind(index) == ScriptStep::Kind::KeyPress ? unpackedKey(packed.value) : Key{};
}

int KeyScript::count(size_t index) const
{
    const ScriptStep::Kind stepKind = kind(index);
    // Both marker bits come off to leave the index into times_: for {at 12.05} the entry found
    // there is 1205.
    if (stepKind == ScriptStep::Kind::At) return static_cast<int>(times_[steps_[index].value & ~(checkBit | markBit)]);
    const bool counted = stepKind == ScriptStep::Kind::Wait || stepKind == ScriptStep::Kind::Clock;
    // Wait and Clock hold their number in the value itself. The kinds left over hold a key or an
    // index there, so their count is 0.
    return counted ? static_cast<int>(steps_[index].value) : 0;
}

// Builds a full step again from the packed one and its side list, as a new value: changing it does
// not change the script. The place of a check is not part of it.
ScriptStep KeyScript::operator[](size_t index) const
{
    switch (kind(index)) {
    case ScriptStep::Kind::KeyPress: return ScriptStep{ScriptStep::Kind::KeyPress, key(index), 0, {}};
    case ScriptStep::Kind::Shot:
        return ScriptStep{ScriptStep::Kind::Shot, {}, 0, names_[static_cast<size_t>(steps_[index].value)]};
    case ScriptStep::Kind::Check: return ScriptStep{ScriptStep::Kind::Check, {}, 0, {}, check(index)};
    case ScriptStep::Kind::Mark: return ScriptStep{ScriptStep::Kind::Mark, {}, 0, markName(index)};
    // Wait, Clock and At, which carry a number and nothing else.
    default: return ScriptStep{kind(index), {}, count(index), {}};
    }
}

namespace {

// The line and column of characters met in order, counted as far as asked:
// a long script with many checks is read once.
class PlaceCounter {
public:
    explicit PlaceCounter(std::string_view text) : text_(text) {}
    ScriptPlace at(size_t index)
    {
        for (; counted_ < index; ++counted_) {
            if (text_[counted_] == '\n') {
                ++line_;
                column_ = 1;
            } else {
                ++column_;
            }
        }
        return ScriptPlace{index + 1, line_, column_};
    }

private:
    // A view, so the text must outlive the counter.
    std::string_view text_;
    size_t counted_ = 0;
    size_t line_ = 1;
    size_t column_ = 1;
};

} // namespace

KeyScript parseKeyScript(std::string_view text)
{
    KeyScript script;
    // As many steps as the text gives: a long script does not grow by doubling.
    script.reserve(countSteps(text));
    PlaceCounter places(text);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // A key file's line end is its Enter, in a file written on
            // Windows too: CR LF is one Enter, not two.
            continue;
        } else if (c == '\n') {
            script.push_back(keyStep(Key(keys::enter)));
        } else if (c != '{') {
            // A lone '}' is an ordinary key: only '{' opens a name.
            script.push_back(keyStep(Key(c)));
        } else if (i + 1 < text.size() && text[i + 1] == '{') {
            script.push_back(keyStep(Key('{')));
            // Steps over the second brace, which would otherwise open a name.
            ++i;
        } else {
            // The first "}" closes the brace whatever stands before it, so neither a name nor a
            // comment can contain one.
            const size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos)
                throw KeyScriptError(i + 1, "\"{\" is not closed by \"}\" (write {{ for the key {)");
            // The place is worked out for checks alone, so a script without them is not counted
            // through. `i` must still be at the opening brace here, which is why it moves on
            // afterwards.
            if (auto step = braceStep(text.substr(i + 1, close - i - 1), i + 1))
                script.push_back(*step, step->kind == ScriptStep::Kind::Check ? places.at(i) : ScriptPlace{});
            i = close;
        }
    }
    return script;
}

bool hasShots(const KeyScript& script) { return script.hasShots(); }

// Gives the text that parses back to `key`, or an empty string when a script has no way to write
// it, as for a scan code without a name.
std::string keyItem(const Key& key)
{
    // Tested before the table, which holds Enter too: it is written as a line end, not as {enter}.
    if (key == keys::enter) return "\n";
    if (key == '{') return "{{";
    for (const NamedKey& named : namedKeys())
        if (key == named.key) return "{" + std::string(named.name) + "}";
    // A newline in a script is Enter, so the line feed key has no form.
    if (!key.isCharacter() || key == '\n') return "";
    return std::string(1, key.character());
}

// `polls` must lie between 1 and longestWait for the item to be read back.
std::string waitItem(int polls) { return "{wait " + std::to_string(polls) + "}"; }

std::string shotItem(std::string_view name) { return "{shot " + std::string(name) + "}"; }

std::string markItem(std::string_view name) { return "{mark " + std::string(name) + "}"; }

std::string atItem(int hundredths)
{
    char text[32];
    // The two digits after the point are padded because atHundredths insists on them: 1205 gives
    // {at 12.05}, and 5 gives {at 0.05}.
    std::snprintf(text, sizeof text, "{at %d.%02d}", hundredths / 100, hundredths % 100);
    return text;
}

std::string clockItem(int hundredths)
{
    const int seconds = hundredths / 100;
    char text[32];
    // Hours wrap at 24, so a count past midnight still gives a valid clock: 4530512 gives
    // 12:35:05.12, and 8640000 gives 00:00:00.00.
    std::snprintf(text, sizeof text, "{clock %02d:%02d:%02d.%02d}", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60,
                  hundredths % 100);
    return text;
}

// A comment whose only content is a line end: inside the braces it breaks the file's line without
// being read as Enter.
std::string lineBreakItem() { return "{#\n}"; }

std::string checkItem(uint64_t value)
{
    char text[32];
    // Padded with zeros to the 16 digits braceStep demands: 255 is written as 00000000000000ff.
    std::snprintf(text, sizeof text, "{check %016llx}", static_cast<unsigned long long>(value));
    return text;
}

std::string commentItem(std::string_view text)
{
    std::string item = "{# " + std::string(text) + "}";
    // A "}" in the text would close the comment early and turn the rest into keys, so "a}b"
    // becomes {# a)b}. The range leaves out the three opening characters and the item's own
    // closing brace.
    std::replace(item.begin() + 3, item.end() - 1, '}', ')');
    return item;
}

} // namespace vev
