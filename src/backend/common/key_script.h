#pragma once

// Key scripts: the keys of a run written as text, for demos, screenshots and
// tests, and the form a session is recorded in. Every character is the key
// that types it; braces name other keys ({enter}, {bs}, {up}, {f1}, ...),
// waits ({wait N}), snapshots ({shot NAME}), the time of day the program reads
// ({clock HH:MM:SS.CC}) and comments ({# text}, which play no part).

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"

namespace vev {

struct ScriptStep {
    // KeyPress, not Key: an enumerator Key would shadow the type vev::Key.
    enum class Kind { KeyPress, Wait, Shot, Clock } kind = Kind::KeyPress;
    Key key;           // Kind::KeyPress
    int polls = 0;     // Kind::Wait: keyboard reads that find no key; Kind::Clock: hundredths since midnight
    std::string name;  // Kind::Shot: snapshot name
    bool operator==(const ScriptStep&) const = default;
};

using KeyScript = std::vector<ScriptStep>;

// A script error names its position (1-based character offset); what() is
// "character N: " followed by the reason.
struct KeyScriptError : std::runtime_error {
    KeyScriptError(size_t position, const std::string& what);
    size_t position;
    std::string reason; // the message without the position
};

// A newline is Enter, "{{" the key '{'; a lone '}' is the key '}', since only
// '{' opens a name. Throws KeyScriptError at the first unknown or malformed
// name, or at a '{' that is never closed.
KeyScript parseKeyScript(std::string_view text);

// True when the script writes at least one snapshot.
bool hasShots(const KeyScript& script);

// The items as a script writes them, so that parsing gives them back: a key
// (Enter as a newline, "{" as "{{", names for the keys without a plain
// character; "" for a key no script can type), a wait of `polls` (1 to
// 1,000,000,000), a snapshot, the clock at `hundredths` since midnight, and a
// comment (a "}" in `text`, which would end it, becomes ")").
std::string keyItem(const Key& key);
std::string waitItem(int polls);
std::string shotItem(std::string_view name);
std::string clockItem(int hundredths);
std::string commentItem(std::string_view text);

} // namespace vev
