#pragma once

// A console for tests of the polling loops (display, renderer, editor strip):
// the script says which keyboard reads find a key and which find none, so a
// key can be placed at an exact step. The trace of console operations is
// captured for checks of the exact drawing calls.

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "test_console.h"

namespace vev::test {

class PacedBackend : public Backend {
public:
    // Each character is one read that finds that key; '\n' is Enter.
    PacedBackend& keys(std::string_view typed)
    {
        for (char c : typed) script_.emplace_back(c == '\n' ? keys::enter : c);
        return *this;
    }
    PacedBackend& key(Key key)
    {
        script_.emplace_back(key);
        return *this;
    }
    // `count` reads that find no key. A blocking read passes over them.
    PacedBackend& idle(int count)
    {
        for (int i = 0; i < count; ++i) script_.emplace_back(); // no key
        return *this;
    }

    void keyboardRead(Console& console, bool blocking) override
    {
        ++reads;
        if (onRead) onRead(console, blocking);
        while (!script_.empty()) {
            const Key next = script_.front();
            script_.pop_front();
            if (next) {
                console.typeKey(next);
                return;
            }
            if (!blocking) return;
        }
        // A loop that polls past its script would spin for ever: end the run,
        // which the test reports as a failure to leave.
        if (blocking || ++readsPastScript > 100000) throw RunEnded{1};
    }
    double timeOfDay() override { return 43200.0; }

    size_t scriptLeft() const { return script_.size(); }
    long reads = 0;
    // Called at every read, before the script is consulted: a look at the
    // screen as the program reads the keyboard.
    std::function<void(const Console&, bool blocking)> onRead;

private:
    std::deque<Key> script_;
    long readsPastScript = 0;
};

struct PacedConsole {
    PacedConsole() { console.setTrace(&trace); }

    // The trace lines that start with `prefix` ("drawLine", "pollKey", ...).
    std::vector<std::string> traced(std::string_view prefix) const
    {
        std::vector<std::string> lines;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(prefix)) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> traceLines() const { return traced(""); }
    void clearTrace() { trace.str(""); }

    PacedBackend backend;
    Console console{backend};
    std::ostringstream trace;
};

} // namespace vev::test
