#pragma once

// What a recording holds, written once for every place a recording goes: each
// key the program takes, as the script syntax writes it (Enter as a newline,
// so each typed answer stands on its own line), {wait N} for each run of N
// polls that found no key, {clock HH:MM:SS.CC} wherever the time of day the
// program read changed, {shot NAME} for the window's screenshots, {mark NAME}
// for its marks, and
// {check HEX} of what the console showed, for a replay to compare: after
// each typed line, at each screen that waits for an answer, before each key
// a poll takes, at each screenshot, at the end, and 1,000 reads after a key
// or the last check, a span that doubles at each such check up to 1,024,000
// reads; but never a check of a picture that did not change since the last.
// A line longer than about 100 characters ends with the comment "{#" and a
// newline, between two items, never inside one. Where the items go (a file,
// the page) is the sink's business: a derived class
// adds the items of one event and then writes or sends them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "screen/console.h"
#include "screen/session_observer.h"

namespace vev {

class ScriptRecorder : public SessionObserver {
public:
    // The most keyboard reads between two checks while the picture changes.
    static constexpr int64_t readsPerCheck = 1000;
    static constexpr int64_t longestCheckInterval = 1'024'000;

    void keyboardRead(const Console& console, Read read) override;
    void keyTaken(const Key& key) override;
    void emptyPoll() override;
    // Polls gone by unrun are recorded as waited, with the checks a poll at a
    // time would have made among them.
    Listening listening() const override { return {1, true, Listening::Passing::StillPicture}; }
    void pollsPassed(const Console& console, const PassedPolls& passed) override;
    void clockRead(int64_t hundredths) override;
    void runEnding(const Console& console) override;

    // A screenshot was saved within the current keyboard read: its {shot}
    // goes before that read's key.
    void screenshotSaved(const Console& console, const std::string& name) override;
    // A mark goes before that read's key too; it needs no check.
    void markMade(const Console& console, const std::string& name) override;
    // The recording so far is to be kept as it stands (a saved state): the
    // waits not yet written and a check of this read.
    void checkpoint(const Console& console);

    // A recording made in real time writes when each key came, by `keyTime`
    // (seconds since the session began), as {at S.CC} before the key, unless
    // it came within closestTimes hundredths of the last {at}; and once more
    // at the end: the session's length.
    static constexpr int closestTimes = 10;
    void keepTime(std::function<double()> keyTime) { keyTime_ = std::move(keyTime); }

    // The keys and the checks recorded so far.
    int64_t keysRecorded() const { return keysRecorded_; }
    int64_t checksRecorded() const { return checksRecorded_; }

protected:
    ScriptRecorder() = default;

    // The sink: `items` is script text, whole items only; itemsDone() ends an
    // event's items.
    virtual void add(const std::string& items) = 0;
    virtual void itemsDone() = 0;

    // Adds `item`, ending the line first (with no key) when the line is long:
    // a recording cut back to its last whole line then loses at most about
    // a second of the session, even in the display loop, where no Enter comes.
    void put(const std::string& item);
    // Adds the waits for the polls not yet written.
    void addWaits();
    // Polls that found no key since the last item.
    int64_t emptyPolls() const { return emptyPolls_; }

private:
    void addCheck(const Console& console);
    void addTime(bool atEnd);
    bool pictureChanged(const Console& console);

    int64_t emptyPolls_ = 0;
    int64_t readsSinceCheck_ = 0;
    int64_t checkInterval_ = readsPerCheck; // reads from the last key or check to the next check
    bool lineTyped_ = false;       // an Enter was taken since the last check
    bool checkedThisRead_ = false; // the current keyboard read has its check
    uint64_t checkedPicture_ = 0;  // the console's picture version at the last check
    std::optional<uint64_t> lastCheck_;
    const Console* console_ = nullptr; // of the current keyboard read
    bool pollRead_ = false;            // the current keyboard read is a poll
    std::optional<int64_t> clock_; // the clock value written last
    size_t lineLength_ = 0;        // characters since the last line end
    int64_t keysRecorded_ = 0;
    int64_t checksRecorded_ = 0;
    std::function<double()> keyTime_;
    std::optional<int> timeWritten_; // the hundredths of the last {at}
};

// The comment a recording starts with: what made it and when (UTC).
std::string recordingHeading(const std::string& platformName);

} // namespace vev
