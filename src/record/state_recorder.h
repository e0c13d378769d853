#pragma once

// The session recorded in memory, for the window's saved states (Alt+S): a
// state is the recording up to now with a check of this moment, a key
// script that --verify holds and --keys-file continues from. A state keeps
// no times ({at}): it loads as fast as it can. The recording with its times
// (keepTime) is what a rewind cuts back.

#include <string>

#include "record/script_recorder.h"

namespace vev {

class StateRecorder final : public ScriptRecorder {
public:
    // `heading`: the comment the state starts with.
    explicit StateRecorder(const std::string& heading);

    // The state at the current keyboard read: the recording so far, with the
    // waits up to now and a check of what the console shows.
    std::string stateHere(const Console& console);
    // The same with the times of the keys, when keepTime was given.
    std::string recordingHere(const Console& console);

private:
    void add(const std::string& items) override;
    void itemsDone() override {}

    std::string text_;
    std::string timed_;
};

} // namespace vev
