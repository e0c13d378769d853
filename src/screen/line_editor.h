#pragma once

// Line input as the runtime had it: the prompt, an edit line of at most 255
// characters echoed at the cursor (Backspace deletes, Enter ends it, a key
// too many rings the bell), the line's end, and the answer read from it; an
// answer that does not fit "Redo from start"s the prompt.

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/console_state.h"
#include "screen/keys.h"
#include "screen/session_observer.h"
#include "screen/observer_hub.h"

namespace vev {

// What line input needs of the console besides its text: keyboard reads
// (each told to the session as what it is) and the bell.
class LineKeyboard {
public:
    virtual ~LineKeyboard() = default;
    virtual Key readKey(SessionObserver::Read read) = 0;
    virtual void ringBell() = 0;
};

class LineEditor {
public:
    LineEditor(ConsoleState& state, uint64_t& pictureVersion, ObserverHub& observers, LineKeyboard& keyboard)
        : state_(state), version_(pictureVersion), observers_(observers), keyboard_(keyboard)
    {
    }

    int16_t readInteger(std::string_view prompt);
    std::string readLine(std::string_view prompt);

private:
    // Shows the prompt and collects one edited line, echoing it; ends the line.
    std::string editLine(std::string_view prompt);
    void redoFromStart(bool overflowed);

    void writeText(std::string_view text);
    void lineEnd();

    ConsoleState& state_;
    uint64_t& version_;
    ObserverHub& observers_;
    LineKeyboard& keyboard_;
};

} // namespace vev
