#pragma once

// What a recording holds, written once for every place a recording goes: each
// key the program takes, as the script syntax writes it (Enter as a newline,
// so each typed answer stands on its own line), {wait N} for each run of N
// polls that found no key, {clock HH:MM:SS.CC} wherever the time of day the
// program read changed, and {shot NAME} for the window's screenshots; a line
// longer than about 100 characters ends with the comment "{#" and a newline. Where
// the items go (a file, the page) is the sink's business: a derived class
// adds the items of one event and then writes or sends them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/session_observer.h"

namespace vev {

class ScriptRecorder : public SessionObserver {
public:
    void keyTaken(const Key& key) override;
    void emptyPoll() override { ++emptyPolls_; }
    void clockRead(int64_t hundredths) override;
    void runEnding(const Console& console) override;

    // A screenshot was saved within the current keyboard read: its {shot}
    // goes before that read's key.
    void screenshotSaved(const std::string& name) override;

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
    int64_t emptyPolls_ = 0;
    std::optional<int64_t> clock_; // the clock value written last
    size_t lineLength_ = 0;        // characters since the last line end
};

// The comment a recording starts with: what made it and when (UTC).
std::string recordingHeading(const std::string& backendName);

} // namespace vev
