/*
 * Keeps one recording as two growing texts, with and without key times, and returns either whole
 * after a checkpoint.
 */
#include "record/state_recorder.h"

#include "script/key_script.h"

namespace vev {

StateRecorder::StateRecorder(const std::string& heading) { put(commentItem(heading)); }

std::string StateRecorder::stateHere(const Console& console)
{
    // Must precede the return: it appends pending waits and any missing check to text_ through
    // add().
    checkpoint(console);
    return text_;
}

std::string StateRecorder::recordingHere(const Console& console)
{
    checkpoint(console);
    return timed_;
}

// Every item comes on its own (ScriptRecorder::put).
void StateRecorder::add(const std::string& items)
{
    timed_ += items;
    if (!items.starts_with("{at ")) text_ += items;
}

} // namespace vev
