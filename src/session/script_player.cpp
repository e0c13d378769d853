#include "session/script_player.h"

#include <algorithm>
#include <utility>

namespace vev {

ScriptPlayer::ScriptPlayer(KeyScript script, ShotTaker takeShot)
    : script_(std::move(script)), takeShot_(std::move(takeShot))
{
    for (size_t i = 0; i < script_.size(); ++i) {
        if (script_.kind(i) == ScriptStep::Kind::KeyPress) ++steps_;
        if (script_.kind(i) == ScriptStep::Kind::Wait) steps_ += std::max(script_.count(i), 1); // as played
    }
    setDueClocks(); // a clock at the start holds from the start
}

// A {clock} takes effect right after the key or wait before it: the program
// reads the clock between two keyboard reads.
void ScriptPlayer::setDueClocks()
{
    while (next_ < script_.size() && script_.kind(next_) == ScriptStep::Kind::Clock) {
        clock_ = script_.count(next_) / 100.0;
        ++next_;
    }
}

void ScriptPlayer::takeDueShots(const Console& console)
{
    for (; next_ < script_.size(); ++next_) {
        const ScriptStep::Kind kind = script_.kind(next_);
        if (kind == ScriptStep::Kind::Shot)
            takeShot_(console, script_[next_].name);
        else if (kind == ScriptStep::Kind::Clock)
            clock_ = script_.count(next_) / 100.0;
        else
            break;
    }
}

ScriptPlayer::Read ScriptPlayer::keyboardRead(Console& console)
{
    takeDueShots(console);
    if (next_ == script_.size()) return Read::UsedUp;

    ++played_;
    if (script_.kind(next_) == ScriptStep::Kind::Wait) {
        if (++waitedPolls_ >= script_.count(next_)) {
            waitedPolls_ = 0;
            ++next_;
            setDueClocks();
        }
        return Read::Waited;
    }
    console.typeKey(script_.key(next_));
    ++next_;
    setDueClocks();
    return Read::Typed;
}

bool ScriptPlayer::usedUp() const
{
    for (size_t i = next_; i < script_.size(); ++i)
        if (script_.kind(i) == ScriptStep::Kind::KeyPress || script_.kind(i) == ScriptStep::Kind::Wait) return false;
    return true;
}

} // namespace vev
