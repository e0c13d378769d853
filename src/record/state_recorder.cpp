#include "record/state_recorder.h"

#include "script/key_script.h"

namespace vev {

StateRecorder::StateRecorder(const std::string& heading) { put(commentItem(heading)); }

std::string StateRecorder::stateHere(const Console& console)
{
    checkpoint(console);
    return text_;
}

} // namespace vev
