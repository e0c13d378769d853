#pragma once

// Records the page's session for its Share button. The program runs as
// straight code in the page's worker and answers no messages, so the page
// cannot ask for the recording: the items are sent to it as they come, and
// the polls not yet written as a wait (the empty polls since the last item)
// are published where the page can read them at any time (memory shared with
// the worker). Both go through the two callbacks, so that the logic runs
// natively in the tests.

#include <cstdint>
#include <functional>
#include <string>

#include "record/script_recorder.h"

namespace vev {

class PageRecorder final : public ScriptRecorder {
public:
    // Script text: whole items, in order.
    using Send = std::function<void(const std::string& items)>;
    // `sent`: how many sends there have been; `pending`: the empty polls that
    // follow the items of those sends.
    using Publish = std::function<void(int64_t sent, int64_t pending)>;

    // Sends `heading` (a comment's text) at once. The items and the pending
    // polls go out every `readsPerSend` keyboard reads, at every read that
    // waits for a key, and at the end of the run: a call out to JavaScript
    // costs more than a whole poll of the display loop.
    PageRecorder(const std::string& heading, Send send, Publish publish, int readsPerSend);

    void keyboardRead(const Console& console, Read read) override;
    void keyTaken(const Key& key) override;
    void emptyPoll() override;
    void runEnding(const Console& console) override;

private:
    void add(const std::string& items) override { buffer_ += items; }
    void itemsDone() override {}
    void countRead();
    void sendAll();

    Send send_;
    Publish publish_;
    int readsPerSend_;
    int readsSinceSend_ = 0;
    std::string buffer_; // items not yet sent
    int64_t sent_ = 0;
};

} // namespace vev
