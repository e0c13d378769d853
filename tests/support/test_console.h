#pragma once

// A console for unit tests, its keys from a key script as --keys takes it:
// each key is typed at one keyboard read, a {wait N} is N reads that find no
// key (a blocking read passes over them), {clock} sets the time of day and
// {shot NAME} is noted. The session's own ScriptPlayer plays it, so a test's
// script means what it means to a headless run. Keys typed as plain text
// (type) and keys that no script can write (typeKey) join the script's end.
// When it is used up, a blocking read ends the run (RunEnded), and so do
// too many polls that find no key, so a test never hangs.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "script/key_script.h"
#include "session/script_player.h"

namespace vev::test {

class ScriptedBackend : public Backend {
public:
    ScriptedBackend() = default;
    ScriptedBackend(const ScriptedBackend&) = delete; // its player's shot taker points back at it
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    // A key script, played after what is still to play.
    ScriptedBackend& play(std::string_view keyScript);
    // `typed` typed key by key; '\n' stands for Enter, '{' is the key '{'.
    ScriptedBackend& type(std::string_view typed);
    ScriptedBackend& typeKey(const Key& key);

    void keyboardRead(Console& console, bool blocking) override;
    // The script's last {clock}, else `clock`.
    double timeOfDay() override;
    void bell() override { ++bells; }

    // Keys and wait polls not played yet.
    size_t pendingKeys() const;

    double clock = 43200.0; // 12:00:00.00
    int bells = 0;
    long reads = 0;                 // keyboard reads so far
    std::vector<std::string> shots; // the {shot} names played, in order
    // Called at every read, before the script is played: a look at the
    // screen as the program reads the keyboard.
    std::function<void(const Console&, bool blocking)> onRead;
    // The end of the script: the status the run ends with, after how many
    // polls that find no key, and a last look at the screen before it ends.
    int endStatus = 0;
    long pollsPastScript = 100000;
    std::function<void(const Console&, bool blocking)> atEnd;

private:
    void append(const ScriptStep& step);

    std::optional<ScriptPlayer> player_;
    KeyScript next_;          // what joins after the player's script
    size_t nextSteps_ = 0;    // its keys and wait polls
    long readsPastScript_ = 0;
};

// A console on a scripted backend.
struct TestConsole {
    ScriptedBackend backend;
    Console console{backend};
};

// Row `row` (1-based) of the text grid, as wide as the grid.
std::string rowText(const ConsoleState& state, int row);
// The grid row with trailing blanks removed.
std::string rowTrimmed(const ConsoleState& state, int row);
// Attribute bytes of a row as upper-case hex pairs, like the snapshot files.
std::string rowAttributes(const ConsoleState& state, int row);
// Number of pixels of the given colour.
int countPixels(const ConsoleState& state, uint8_t colour);

} // namespace vev::test
