#include "backend/common/script_player.h"

#include <utility>

#include "present/snapshot.h"

namespace vev {

ScriptPlayer::ScriptPlayer(KeyScript script, std::filesystem::path snapshotDirectory)
    : script_(std::move(script)), snapshotDirectory_(std::move(snapshotDirectory))
{
}

void ScriptPlayer::writeDueShots(const Console& console)
{
    while (next_ < script_.size() && script_[next_].kind == ScriptStep::Kind::Shot) {
        writeSnapshot(console, snapshotDirectory_, script_[next_].name);
        ++next_;
    }
}

ScriptPlayer::Read ScriptPlayer::keyboardRead(Console& console)
{
    writeDueShots(console);
    if (next_ == script_.size()) return Read::UsedUp;

    const ScriptStep& step = script_[next_];
    if (step.kind == ScriptStep::Kind::Wait) {
        if (++waitedPolls_ >= step.polls) {
            waitedPolls_ = 0;
            ++next_;
        }
        return Read::Waited;
    }
    console.typeKey(step.key);
    ++next_;
    return Read::Typed;
}

bool ScriptPlayer::usedUp() const
{
    for (size_t i = next_; i < script_.size(); ++i)
        if (script_[i].kind != ScriptStep::Kind::Shot) return false;
    return true;
}

} // namespace vev
