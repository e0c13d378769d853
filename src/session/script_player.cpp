/*
 * Walks a key script with one cursor, next_, which only moves forward. Each keyboard read first
 * plays the items that cost no read, comparing checks and taking shots, then spends itself on one
 * key or one poll of a wait. Clocks directly after that key or finished wait are applied at once,
 * since the program may read the time before it reads the keyboard again. A run of polls can be
 * taken in bulk instead, with the same counts and clocks as single reads. A failed check leaves as
 * CheckFailed, which carries its place and the first difference found.
 */
#include "session/script_player.h"

#include <algorithm>
#include <utility>

#include "screen/trace_writer.h"
#include "script/screen_check.h"

namespace vev {

ScriptPlayer::ScriptPlayer(KeyScript script, ShotTaker takeShot)
    : script_(std::move(script)), takeShot_(std::move(takeShot))
{
    // A wait takes at least one read even when its count is 0, so {wait 0} adds 1 here and played_
    // can reach steps_ exactly.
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
    // Stops at the first item of another kind: a clock behind a shot or check stays for
    // playDueItems, so the shot is taken before that clock is set.
    while (next_ < script_.size() && script_.kind(next_) == ScriptStep::Kind::Clock) {
        clock_ = script_.count(next_) / 100.0;
        ++next_;
    }
}

// Stops at the next key or wait without consuming it. An exception from a check or the shot taker
// leaves next_ on that item, so another call would meet it again.
void ScriptPlayer::playDueItems(const ConsoleState& state, bool takeShots)
{
    for (; next_ < script_.size(); ++next_) {
        const ScriptStep::Kind kind = script_.kind(next_);
        if (kind == ScriptStep::Kind::Shot) {
            if (takeShots) takeShot_(state, script_[next_].name);
        } else if (kind == ScriptStep::Kind::Check) {
            compare(state, next_);
        } else if (kind == ScriptStep::Kind::Clock) {
            clock_ = script_.count(next_) / 100.0;
        } else if (kind != ScriptStep::Kind::Mark && kind != ScriptStep::Kind::At) {
            break;
        }
    }
}

ScriptPlayer::Read ScriptPlayer::keyboardRead(Console& console)
{
    playDueItems(console.state(), true);
    if (next_ == script_.size()) return Read::UsedUp;

    ++played_;
    if (script_.kind(next_) == ScriptStep::Kind::Wait) {
        // For {wait 3} the first two reads leave next_ here and the third moves on, resetting
        // waitedPolls_ for the next wait.
        if (++waitedPolls_ >= script_.count(next_)) {
            waitedPolls_ = 0;
            ++next_;
            setDueClocks();
        }
        return Read::Waited;
    }
    console.typeKey(script_.key(next_));
    ++keys_;
    ++next_;
    setDueClocks();
    return Read::Typed;
}

// Only the first wait can be partly used: with 2 polls taken of a wait of 5 and a wait of 3 after
// it, the answer is 3 + 3 = 6.
int64_t ScriptPlayer::quietPolls() const
{
    int64_t polls = 0;
    int waited = waitedPolls_;
    for (size_t i = next_; i < script_.size() && script_.kind(i) == ScriptStep::Kind::Wait; ++i) {
        polls += std::max(script_.count(i), 1) - waited;
        waited = 0;
    }
    return polls;
}

// The caller must pass at most quietPolls(), because next_ is taken to be a wait for as long as
// polls remain. With 2 taken of a wait of 5, then a wait of 3, skipping 4 finishes the first and
// leaves waitedPolls_ at 1 in the second.
void ScriptPlayer::skipPolls(int64_t polls)
{
    played_ += polls;
    while (polls > 0) {
        const int64_t left = std::max(script_.count(next_), 1) - waitedPolls_;
        if (polls < left) {
            waitedPolls_ += static_cast<int>(polls);
            return;
        }
        polls -= left;
        waitedPolls_ = 0;
        ++next_;
        setDueClocks();
    }
}

// Looks ahead without moving next_, past shots, checks, clocks and marks. In the middle of a wait
// it finds nothing, as next_ is still that wait.
std::optional<double> ScriptPlayer::dueTime() const
{
    for (size_t i = next_; i < script_.size(); ++i) {
        const ScriptStep::Kind kind = script_.kind(i);
        if (kind == ScriptStep::Kind::KeyPress || kind == ScriptStep::Kind::Wait) break;
        if (kind == ScriptStep::Kind::At) return script_.count(i) / 100.0;
    }
    return std::nullopt;
}

// Shots and checks may still be left when this is true.
bool ScriptPlayer::usedUp() const
{
    for (size_t i = next_; i < script_.size(); ++i)
        if (script_.kind(i) == ScriptStep::Kind::KeyPress || script_.kind(i) == ScriptStep::Kind::Wait) return false;
    return true;
}

namespace {

// A row's characters, without the blanks at its end.
std::string rowText(const ConsoleState& state, int row)
{
    std::string text;
    for (int column = 1; column <= state.columns; ++column) text += state.cell(row, column).character;
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string placeText(const ScriptPlace& place)
{
    return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column) + " (character " +
           std::to_string(place.character) + ")";
}

} // namespace

std::string ScriptPlayer::progress() const
{
    // Each read played is either a key or a poll, so 12 played with 5 keys makes 7 polls.
    const int64_t polls = played_ - keys_;
    return std::to_string(keys_) + (keys_ == 1 ? " key" : " keys") + " and " + std::to_string(polls) +
           (polls == 1 ? " poll" : " polls");
}

// A check holds no text, so the row shown is the first that changed since
// the last check that held, when the replay still showed what was recorded.
std::string ScriptPlayer::textDifference(const ConsoleState& state) const
{
    const std::string since = heldRows_.empty() ? "the start" : "the last check that held (" + placeText(heldPlace_) + ")";
    for (int row = 1; row <= gridRows; ++row) {
        const std::string now = rowText(state, row);
        const std::string before = heldRows_.empty() ? std::string() : heldRows_[static_cast<size_t>(row - 1)];
        if (now == before) continue;
        return "the text or its colours differ; the first row changed since " + since + " is row " +
               std::to_string(row) + ", " + quoteForTrace(before) + " there and " + quoteForTrace(now) + " as replayed";
    }
    return "the text or its colours differ; no row's characters changed since " + since;
}

// Names only the first part that differs, in the order mode, text, pixels.
void ScriptPlayer::compare(const ConsoleState& state, size_t index)
{
    const uint64_t recorded = script_.check(index);
    const uint64_t replayed = screenCheck(state);
    if (recorded != replayed) {
        std::string difference;
        if (checkMode(recorded) != checkMode(replayed))
            difference = "the mode differs: recorded " + checkModeName(checkMode(recorded)) + ", replayed " +
                         checkModeName(checkMode(replayed));
        else if (checkText(recorded) != checkText(replayed))
            difference = textDifference(state);
        else
            difference = "the pixels differ";
        const ScriptPlace place = script_.place(index);
        throw CheckFailed(placeText(place) + ": " + checkItem(recorded) + " does not hold after " + progress() +
                              ": " + difference,
                          place);
    }
    ++checksHeld_;
    heldPlace_ = script_.place(index);
    heldRows_.resize(gridRows);
    // Kept only once the check has held, so a later failure is measured against a screen known to
    // match the recording.
    for (int row = 1; row <= gridRows; ++row) heldRows_[static_cast<size_t>(row - 1)] = rowText(state, row);
}

// Shots due at the very end are left as before: a run whose last key ends
// the program never reads again to take them.
void ScriptPlayer::runEnding(const Console& console)
{
    playDueItems(console.state(), false);
    // Checks due now were compared above; one still ahead lies behind a key or wait that was never
    // played.
    for (size_t i = next_; i < script_.size(); ++i) {
        if (script_.kind(i) != ScriptStep::Kind::Check) continue;
        const ScriptPlace place = script_.place(i);
        throw CheckFailed(placeText(place) + ": " + checkItem(script_.check(i)) + " was never reached: the run ended after " +
                              progress(),
                          place);
    }
}

} // namespace vev
