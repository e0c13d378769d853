#include "backend/common/script_player.h"

#include <utility>

namespace vev {

ScriptPlayer::ScriptPlayer(KeyScript script, ShotTaker takeShot)
    : script_(std::move(script)), takeShot_(std::move(takeShot))
{
    setDueClocks(); // a clock at the start holds from the start
}

// A {clock} takes effect right after the key or wait before it: the program
// reads the clock between two keyboard reads.
void ScriptPlayer::setDueClocks()
{
    while (next_ < script_.size() && script_[next_].kind == ScriptStep::Kind::Clock) {
        clock_ = script_[next_].polls / 100.0;
        ++next_;
    }
}

void ScriptPlayer::takeDueShots(const Console& console)
{
    for (; next_ < script_.size(); ++next_) {
        const ScriptStep& step = script_[next_];
        if (step.kind == ScriptStep::Kind::Shot)
            takeShot_(console, step.name);
        else if (step.kind == ScriptStep::Kind::Clock)
            clock_ = step.polls / 100.0;
        else
            break;
    }
}

ScriptPlayer::Read ScriptPlayer::keyboardRead(Console& console)
{
    takeDueShots(console);
    if (next_ == script_.size()) return Read::UsedUp;

    const ScriptStep& step = script_[next_];
    if (step.kind == ScriptStep::Kind::Wait) {
        if (++waitedPolls_ >= step.polls) {
            waitedPolls_ = 0;
            ++next_;
            setDueClocks();
        }
        return Read::Waited;
    }
    console.typeKey(step.key);
    ++next_;
    setDueClocks();
    return Read::Typed;
}

bool ScriptPlayer::usedUp() const
{
    for (size_t i = next_; i < script_.size(); ++i)
        if (script_[i].kind == ScriptStep::Kind::KeyPress || script_[i].kind == ScriptStep::Kind::Wait) return false;
    return true;
}

} // namespace vev
