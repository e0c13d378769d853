#pragma once

// A console for unit tests: keys come from a list, typed one at a time as the
// program reads the keyboard; when the list is used up a blocking read ends
// the run (RunEnded), so a test never hangs.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"

namespace vev::test {

class ScriptedBackend : public Backend {
public:
    // `typed` is typed key by key; '\n' stands for Enter.
    void type(std::string_view typed);
    void typeKey(const Key& key) { pending_.push_back(key); }
    void keyboardRead(Console& console, bool blocking) override;
    double timeOfDay() override { return clock; }
    void bell() override { ++bells; }

    double clock = 43200.0; // 12:00:00.00
    int bells = 0;
    int reads = 0;          // keyboard reads so far
    size_t pendingKeys() const { return pending_.size(); }

private:
    std::deque<Key> pending_;
};

// A console on a scripted backend.
struct TestConsole {
    ScriptedBackend backend;
    Console console{backend};
};

// Row `row` (1-based) of the text grid, as wide as the grid.
std::string rowText(const Console& console, int row);
// The grid row with trailing blanks removed.
std::string rowTrimmed(const Console& console, int row);
// Attribute bytes of a row as upper-case hex pairs, like the snapshot files.
std::string rowAttributes(const Console& console, int row);
// Number of pixels of the given colour.
int countPixels(const Console& console, uint8_t colour);

} // namespace vev::test
