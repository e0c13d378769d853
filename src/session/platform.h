#pragma once

#include <cstdint>

#include "script/key_script.h"

namespace vev {

class Console;
class SessionRunner;
struct CheckFailed;

// What a host supplies to a session: its platform. The session
// (SessionRunner) plays the key script, keeps the clock, watches the stop
// signal and ends the run, the same on every platform; a platform only shows
// the picture, pumps its events, sleeps and reads its real clock, at the
// moments the session gives it. Each call gets the session, through which
// the platform's keys reach the console (SessionRunner::typeKey).
//
// A platform may end the run by throwing RunEnded where its events say so
// (the window was closed); the session ends it as it ends every run.
// Thrown by a platform to start the program again from `script`, played as
// fast as it can and then the platform's keyboard, on the same platform (the
// same window): the host catches it beyond the program and begins the
// session anew (SessionRunner::restart), with a new console.
struct Restart {
    KeyScript script;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The local time of day in seconds since midnight: the program's clock
    // when neither the script nor a fixed clock sets it.
    virtual double realTimeOfDay() = 0;

    // Whether the platform paces polls (pacePoll holds them back), and of
    // how many of the keyboard reads the script plays it needs to hear
    // (scriptPlayed): both asked once, as the session starts. An unpaced
    // display loop polls millions of times a second, and on the page each
    // call costs more than the poll itself.
    virtual bool pacesPolls() const { return false; }
    virtual int readsPerLook() const { return 1; }
    // Whether the platform plays a script's keys at their recorded times
    // (scriptTimeDue), asked once too.
    virtual bool followsScriptTime() const { return false; }

    // A poll (a keyboard read that does not block), before the script plays
    // at it: a platform that paces polls holds it back here.
    virtual void pacePoll(SessionRunner& /*session*/, Console& /*console*/) {}
    // The script typed a key or waited a poll at this keyboard read, one in
    // readsPerLook(): the platform may show the picture and look at its events.
    virtual void scriptPlayed(SessionRunner& /*session*/, Console& /*console*/) {}
    // The script's next key came `seconds` into the recorded session (its
    // {at}): a platform that follows the script's time holds it back until
    // its turn, showing frames and answering events meanwhile. It may end
    // the script there (a viewer's key stops the page's replay): the read
    // then goes to the platform's keyboard.
    virtual void scriptTimeDue(SessionRunner& /*session*/, Console& /*console*/, double /*seconds*/) {}
    // The script is used up (at the keyboard read that found so).
    virtual void scriptUsedUp(SessionRunner& /*session*/) {}
    // A keyboard read after the script: the platform's own keyboard, with
    // the same `blocking` as ConsoleHost::keyboardRead. Returns false when nobody
    // is left to type: the run ends there as its normal end does.
    virtual bool keyboardRead(SessionRunner& session, Console& console, bool blocking) = 0;

    // After the script: how many of the next polls the platform knows will
    // find no key (see ConsoleHost::quietPolls), and the polls it lets go by, in
    // whole passes of `passPolls`, at a still pass of the program's loop: a
    // window nobody types into may rest until a key comes, counting the
    // polls that the loop would have run meanwhile (ConsoleHost::stillPolls).
    virtual int64_t quietPolls() { return 0; }
    virtual int64_t stillPolls(SessionRunner& /*session*/, Console& /*console*/, int64_t /*passPolls*/,
                               int64_t /*mostPolls*/)
    {
        return 0;
    }

    virtual void bell() {}
    // Hands the keys typed on the platform but not yet taken to the session
    // (see ConsoleHost::collectTypedKeys).
    virtual void collectTypedKeys(SessionRunner& /*session*/, Console& /*console*/) {}
    // Whether the platform shows a replay that no longer shows what was
    // recorded (see SessionRunner): the window and the page keep it as
    // replayed until a key; otherwise (the default) the failure ends the run.
    virtual bool showsReplays() const { return false; }
    // Such a replay stopped at `failed`: the platform says so where its
    // viewer looks (the title, the page's bar).
    virtual void replayDiffers(SessionRunner& /*session*/, Console& /*console*/, const CheckFailed& /*failed*/) {}
    // The session begins again (Restart): what the platform kept of the one
    // before (a pause, a replay's pace) no longer holds.
    virtual void sessionRestarted(SessionRunner& /*session*/) {}
    // The program has ended, whichever way: the platform's last look at it.
    virtual void runFinished(SessionRunner& /*session*/, Console& /*console*/) {}
};

} // namespace vev
