#include "record/script_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "script/key_script.h"
#include "script/screen_check.h"

namespace vev {

namespace {

// About a second of a key held in the window, whose repeats come with
// waits of a few digits each; also a width a person reads comfortably.
constexpr size_t longestLine = 100;

} // namespace

std::string recordingHeading(const std::string& platformName)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // snprintf, not strftime: the page's emscripten writes strftime in
    // JavaScript, 4 KB of the page's download.
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d at %02d:%02d:%02d UTC", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return "vev 1.0 recorded this session " + platformName + " on " + stamp;
}

void ScriptRecorder::put(const std::string& item)
{
    if (item.empty()) return;
    if (item != "\n" && lineLength_ >= longestLine) {
        const std::string lineBreak = lineBreakItem();
        add(lineBreak);
        lineLength_ = lineBreak.size() - lineBreak.rfind('\n') - 1;
    }
    add(item);
    const size_t newline = item.rfind('\n');
    lineLength_ = newline == std::string::npos ? lineLength_ + item.size() : item.size() - newline - 1;
}

void ScriptRecorder::addWaits()
{
    while (emptyPolls_ > 0) {
        const int64_t polls = std::min(emptyPolls_, int64_t{longestWait});
        put(waitItem(static_cast<int>(polls)));
        emptyPolls_ -= polls;
    }
}

// The check goes before the read's key or poll: a replay compares it at the
// same read, before it types.
void ScriptRecorder::addCheck(const Console& console)
{
    const uint64_t check = screenCheck(console.state());
    addWaits();
    put(checkItem(check));
    ++checksRecorded_;
    lastCheck_ = check;
    checkedPicture_ = console.pictureVersion();
    readsSinceCheck_ = 0;
    lineTyped_ = false;
    checkedThisRead_ = true;
}

// A check after a picture that did not change would repeat the one before:
// an idle display loop would write one every millisecond.
bool ScriptRecorder::pictureChanged(const Console& console)
{
    if (console.pictureVersion() == checkedPicture_) return false;
    if (screenCheck(console.state()) != lastCheck_) return true;
    checkedPicture_ = console.pictureVersion();
    return false;
}

void ScriptRecorder::keyboardRead(const Console& console, Read read)
{
    console_ = &console;
    pollRead_ = read == Read::Poll;
    // A screen that waits for an answer is what the person read: a share of
    // the page's session there ends on its check.
    bool due = lineTyped_ || (read == Read::Answer && pictureChanged(console));
    // A picture that keeps changing with no key (the display loop's drawing)
    // is checked ever more seldom: a difference starts at a key, and a
    // million polls a second would otherwise write a thousand checks.
    if (!due && readsSinceCheck_ >= checkInterval_) {
        due = pictureChanged(console);
        if (due)
            checkInterval_ = std::min(checkInterval_ * 2, longestCheckInterval);
        else
            readsSinceCheck_ = 0;
    }
    if (!due) return;
    addCheck(console);
    itemsDone();
}

// A key that a poll takes (a move in the display loop) is checked against
// the picture it meets, so that a replay that went otherwise stops there,
// before the program goes on to another screen.
void ScriptRecorder::keyTaken(const Key& key)
{
    if (pollRead_ && !checkedThisRead_ && console_ != nullptr && pictureChanged(*console_)) addCheck(*console_);
    checkedThisRead_ = false;
    ++readsSinceCheck_;
    checkInterval_ = readsPerCheck;
    if (key == keys::enter) lineTyped_ = true;
    addWaits();
    addTime(false);
    put(keyItem(key));
    ++keysRecorded_;
    itemsDone();
}

// A key within a tenth of a second of the last {at} goes without one of its
// own: the keys of a typed word, or of a held key's repeats, would each have
// one, and a replay types them right after it, which nobody tells apart.
void ScriptRecorder::addTime(bool atEnd)
{
    if (!keyTime_) return;
    const int hundredths = static_cast<int>(std::clamp(std::lround(keyTime_() * 100), 0L, long{latestAt}));
    if (timeWritten_ && hundredths - *timeWritten_ < (atEnd ? 1 : closestTimes)) return;
    timeWritten_ = hundredths;
    put(atItem(hundredths));
}

void ScriptRecorder::emptyPoll()
{
    checkedThisRead_ = false;
    ++readsSinceCheck_;
    ++emptyPolls_;
}

// Only the reads at which a check could be due are made: between them a poll
// only counts.
void ScriptRecorder::pollsPassed(const Console& console, const PassedPolls& passed)
{
    int64_t left = passed.polls;
    while (left > 0) {
        const int64_t counted = lineTyped_ ? 0 : std::min(left, std::max<int64_t>(checkInterval_ - readsSinceCheck_, 0));
        if (counted > 0) {
            checkedThisRead_ = false;
            readsSinceCheck_ += counted;
            emptyPolls_ += counted;
            left -= counted;
            continue;
        }
        keyboardRead(console, Read::Poll);
        emptyPoll();
        --left;
    }
}

void ScriptRecorder::clockRead(int64_t hundredths)
{
    if (clock_ == hundredths) return;
    clock_ = hundredths;
    addWaits();
    put(clockItem(static_cast<int>(hundredths)));
    itemsDone();
}

void ScriptRecorder::screenshotSaved(const Console& console, const std::string& name)
{
    addWaits();
    put(shotItem(name));
    if (!checkedThisRead_) addCheck(console);
    itemsDone();
}

void ScriptRecorder::markMade(const Console& /*console*/, const std::string& name)
{
    addWaits();
    put(markItem(name));
    itemsDone();
}

void ScriptRecorder::checkpoint(const Console& console)
{
    addWaits();
    if (!checkedThisRead_) addCheck(console);
    itemsDone();
}

void ScriptRecorder::runEnding(const Console& console)
{
    addWaits();
    if (!checkedThisRead_) addCheck(console);
    addTime(true);
    itemsDone();
}

} // namespace vev
