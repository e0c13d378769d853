#pragma once

// Key scripts: the keys of a run written as text, for demos, screenshots and
// tests. Every character is the key that types it; braces name other keys
// ({enter}, {bs}, {up}, {f1}, ...), waits ({wait N}) and snapshots ({shot NAME}).

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"

namespace vev {

struct ScriptStep {
    // KeyPress, not Key: an enumerator Key would shadow the type vev::Key.
    enum class Kind { KeyPress, Wait, Shot } kind = Kind::KeyPress;
    Key key;           // Kind::KeyPress
    int polls = 0;     // Kind::Wait: keyboard reads that find no key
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

} // namespace vev
