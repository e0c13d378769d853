#pragma once

// Key scripts: the keys of a run written as text, for demos, screenshots and
// tests, and the form a session is recorded in. Every character is the key
// that types it; braces name other keys ({enter}, {bs}, {up}, {f1}, ...),
// waits ({wait N}), snapshots ({shot NAME}), the time of day the program reads
// ({clock HH:MM:SS.CC}), checks of what the console shows ({check HEX}, see
// screen_check.h), marks of a moment to seek to ({mark NAME}, which change
// nothing the run does), the time of the session at which the next key came
// in a recording made in real time ({at SECONDS}, which a replay may follow
// and changes nothing either) and comments ({# text}, which play no part).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"

namespace vev {

// The most polls one {wait N} holds: a longer wait is surely a typo, and the
// limit keeps the count an int. A recording writes a longer run of polls as
// several waits.
inline constexpr int longestWait = 1'000'000'000;
// The latest {at}: 10,000,000 s, four months of a session, in hundredths.
inline constexpr int latestAt = 1'000'000'000;

struct ScriptStep {
    // KeyPress, not Key: an enumerator Key would shadow the type vev::Key.
    enum class Kind : uint8_t { KeyPress, Wait, Shot, Clock, Check, Mark, At } kind = Kind::KeyPress;
    Key key;           // Kind::KeyPress
    int polls = 0;     // Kind::Wait: keyboard reads that find no key; Kind::Clock: hundredths since midnight;
                       // Kind::At: hundredths since the session's start
    std::string name;  // Kind::Shot: snapshot name; Kind::Mark: the mark's name
    uint64_t check = 0; // Kind::Check: the value the console must show
    bool operator==(const ScriptStep&) const = default;
};

// Where an item stands in the script's text, for messages: the 1-based
// character, and its line and column.
struct ScriptPlace {
    size_t character = 0;
    size_t line = 0;
    size_t column = 0;
    bool operator==(const ScriptPlace&) const = default;
};

// The steps of a script, in order. A long recorded session has millions of
// keys, so a step is kept in 4 bytes (the names of shots apart) and handed out
// as a ScriptStep when asked for: the script costs at most four times its text.
class KeyScript {
public:
    KeyScript() = default;
    KeyScript(std::initializer_list<ScriptStep> steps);

    void reserve(size_t steps) { steps_.reserve(steps); }
    void push_back(const ScriptStep& step, ScriptPlace place = {});
    size_t size() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }
    ScriptStep operator[](size_t index) const;
    // One step's parts, without building the whole ScriptStep: the players
    // ask at every keyboard read.
    ScriptStep::Kind kind(size_t index) const
    {
        const Packed& packed = steps_[index];
        if (packed.kind == sideKind) {
            const uint32_t side = packed.value & (checkBit | markBit);
            if (side == (checkBit | markBit)) return ScriptStep::Kind::At;
            if (side == checkBit) return ScriptStep::Kind::Check;
            return side == markBit ? ScriptStep::Kind::Mark : ScriptStep::Kind::Shot;
        }
        return static_cast<ScriptStep::Kind>(packed.kind);
    }
    Key key(size_t index) const;
    // Wait: the polls; Clock: the hundredths since midnight; At: the
    // hundredths since the session's start; 0 for the others.
    int count(size_t index) const;
    // Check: the value and where the item stands in the text.
    uint64_t check(size_t index) const { return checks_[steps_[index].value & ~checkBit].value; }
    ScriptPlace place(size_t index) const { return checks_[steps_[index].value & ~checkBit].place; }
    // True when the script writes at least one snapshot.
    bool hasShots() const { return !names_.empty(); }
    size_t checks() const { return checks_.size(); }
    // Mark: its name.
    const std::string& markName(size_t index) const { return marks_[steps_[index].value & ~markBit]; }
    // True when the script has {at} items: it was recorded in real time.
    bool keepsTime() const { return !times_.empty(); }
    bool operator==(const KeyScript&) const = default;

private:
    // A step in 4 bytes (a link's script of 64 MiB of keys is 64 million
    // steps, on the page too): its kind, and its value, all below 2^30:
    // KeyPress: the key's form and byte; Wait: the polls (at most
    // longestWait); Clock: the hundredths; Shot, Check, Mark and At, which
    // share the kind that points beside the steps: the index of the name,
    // checkBit and the index of the check, markBit and the index of the
    // mark's name, or both bits and the index of the time.
    struct Packed {
        uint32_t kind : 2;
        uint32_t value : 30;
        bool operator==(const Packed&) const = default;
    };
    static_assert(sizeof(Packed) == 4 && longestWait < (1 << 30));
    static constexpr uint32_t sideKind = static_cast<uint32_t>(ScriptStep::Kind::Shot);
    static constexpr uint32_t checkBit = 1u << 29;
    static constexpr uint32_t markBit = 1u << 28;
    struct CheckItem {
        uint64_t value;
        ScriptPlace place;
        // Two scripts are the same whatever text they were read from.
        bool operator==(const CheckItem& other) const { return value == other.value; }
    };
    std::vector<Packed> steps_;
    std::vector<std::string> names_;
    std::vector<CheckItem> checks_;
    std::vector<std::string> marks_;
    std::vector<uint32_t> times_;
};

// A script error names its position (1-based character offset); what() is
// "character N: " followed by the reason.
struct KeyScriptError : std::runtime_error {
    KeyScriptError(size_t position, const std::string& what);
    size_t position;
    std::string reason; // the message without the position
};

// A newline is Enter (CR LF too: one Enter), "{{" the key '{'; a lone '}' is the key '}', since only
// '{' opens a name. Throws KeyScriptError at the first unknown or malformed
// name, or at a '{' that is never closed.
KeyScript parseKeyScript(std::string_view text);

// True when the script writes at least one snapshot.
bool hasShots(const KeyScript& script);

// The items as a script writes them, so that parsing gives them back: a key
// (Enter as a newline, "{" as "{{", names for the keys without a plain
// character; "" for a key no script can type), a wait of `polls` (1 to
// 1,000,000,000), a snapshot, the clock at `hundredths` since midnight, a
// check, a mark, and a comment (a "}" in `text`, which would end it, becomes ")").
std::string keyItem(const Key& key);
std::string waitItem(int polls);
std::string shotItem(std::string_view name);
std::string clockItem(int hundredths);
std::string checkItem(uint64_t value);
std::string markItem(std::string_view name);
// {at S.CC}: `hundredths` since the session's start (0 to latestAt).
std::string atItem(int hundredths);
std::string commentItem(std::string_view text);
// A line end that types no key: an empty comment whose "}" opens the next line.
std::string lineBreakItem();

} // namespace vev
