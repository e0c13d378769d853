#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/key_script.h"
#include "screen/console.h"

namespace vev {

// A {check} of the script did not hold: the replay no longer shows what the
// recorded run showed. what() is the whole account in one line: where the
// item stands, how far the replay had gone and what differs.
struct CheckFailed : std::runtime_error {
    CheckFailed(const std::string& what, ScriptPlace where) : std::runtime_error(what), place(where) {}
    ScriptPlace place;
};

// Plays a key script into a console, one step per keyboard read, for any back
// end (the headless one plays only the script; the window plays it before the
// keyboard's keys). Typing one key per read keeps the console's key queue from
// filling up, so whatever the program does with typed-ahead keys (a stopping
// error discards them) leaves the rest of the script alone.
class ScriptPlayer {
public:
    // Takes the snapshot NAME of a {shot NAME}: a host writes files
    // (snapshotFiles() of output/snapshot.h), or hands the picture on.
    using ShotTaker = std::function<void(const ConsoleState& state, const std::string& name)>;

    ScriptPlayer(KeyScript script, ShotTaker takeShot);

    enum class Read {
        Typed,  // one key was typed into the console
        Waited, // a {wait N} used up one of its polls: no key this time
        UsedUp, // nothing left to type or wait for
    };

    // Call at every keyboard read of the program. Takes every snapshot that is
    // due (the {shot}s before the next key or wait), then takes one poll of a
    // wait or types the next key, and sets the clock of the {clock}s right
    // after it. Whatever the shot taker throws (a file that cannot be
    // written) passes through. Throws CheckFailed at a {check} that does not
    // hold, before anything more is played.
    Read keyboardRead(Console& console);
    // What keyboardRead does at a poll within a wait that goes on after it,
    // where nothing else can be due, so that the display loop's millions of
    // such polls cost a count: true when the poll was such a one, and counted.
    bool waitGoesOn()
    {
        if (next_ == script_.size() || script_.kind(next_) != ScriptStep::Kind::Wait ||
            waitedPolls_ + 1 >= script_.count(next_))
            return false;
        ++waitedPolls_;
        ++played_;
        return true;
    }

    // The polls from the next on that only wait (the wait under way and
    // those right after it, up to the next item of any other kind), and
    // `polls` of them (at most that many) taken at once.
    int64_t quietPolls() const;
    void skipPolls(int64_t polls);

    // The run ends: compares the checks due at its very end. Throws
    // CheckFailed at one that does not hold, or when checks are left that
    // the run never reached (it ended before the recorded run did).
    void runEnding(const Console& console);

    // The checks compared so far, all of which held; and how many the
    // script holds.
    int64_t checksHeld() const { return checksHeld_; }
    size_t checks() const { return script_.checks(); }

    // The {at} due at this keyboard read, before its key is typed: the
    // recorded session's time, in seconds, when that key came. A platform
    // that replays in real time waits for it; nothing else heeds it.
    std::optional<double> dueTime() const;
    bool keepsTime() const { return script_.keepsTime(); }

    // No key and no wait left; snapshots at the very end are written by the
    // next keyboardRead.
    bool usedUp() const;
    // The script has any step at all, played or not.
    bool hasSteps() const { return !script_.empty(); }

    // The time of day of the last {clock} played, in seconds since midnight:
    // what the program's clock reads give while the script plays. None before
    // the first (a script without clock items leaves the clock alone).
    std::optional<double> clock() const { return clock_; }

    // How far it has played: keys typed and polls waited, of all its keys
    // and wait polls.
    int64_t played() const { return played_; }
    int64_t steps() const { return steps_; }

private:
    // Plays the items due before the next key or wait: each {check} is
    // compared, each {clock} set and, with `takeShots`, each {shot} taken.
    void playDueItems(const ConsoleState& state, bool takeShots);
    void setDueClocks();
    void compare(const ConsoleState& state, size_t index);
    std::string textDifference(const ConsoleState& state) const;
    std::string progress() const;

    KeyScript script_;
    ShotTaker takeShot_;
    size_t next_ = 0;      // the step to play next
    int waitedPolls_ = 0;  // polls already taken by the wait at next_
    std::optional<double> clock_;
    int64_t played_ = 0;
    int64_t steps_ = 0;
    int64_t keys_ = 0;
    int64_t checksHeld_ = 0;
    // The text as it was at the last check that held, to show a row that
    // differs as the recorded run had it there: a check keeps no text.
    std::vector<std::string> heldRows_;
    ScriptPlace heldPlace_;
};

} // namespace vev
