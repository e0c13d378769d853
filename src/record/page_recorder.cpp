#include "record/page_recorder.h"

#include <utility>

#include "script/key_script.h"

namespace vev {

PageRecorder::PageRecorder(const std::string& heading, Send send, Publish publish, int readsPerSend)
    : send_(std::move(send)), publish_(std::move(publish)), readsPerSend_(readsPerSend)
{
    put(commentItem(heading));
    sendAll();
}

// A read that waits for a key may wait for ever: the page must have all of
// the session before it.
void PageRecorder::keyboardRead(const Console& console, Read read)
{
    ScriptRecorder::keyboardRead(console, read);
    if (read != Read::Poll) sendAll();
}

void PageRecorder::keyTaken(const Key& key)
{
    ScriptRecorder::keyTaken(key);
    countRead();
}

void PageRecorder::emptyPoll()
{
    ScriptRecorder::emptyPoll();
    countRead();
}

void PageRecorder::runEnding(const Console& console)
{
    ScriptRecorder::runEnding(console);
    sendAll();
}

void PageRecorder::countRead()
{
    if (++readsSinceSend_ >= readsPerSend_) sendAll();
}

// The page combines what it has received with the pending polls only when it
// has received exactly `sent` sends, and takes the pending polls as 0
// otherwise. So the publication after a send says "0 polls after these
// items" before it says how many items there are: a page that reads the new
// count already finds the old pending polls gone (they are in the items as a
// wait), and one that reads the old count with the new 0 pending lands on the
// end of the items before, where the program really was. The page reads the
// count on both sides of the pending polls for the same reason.
void PageRecorder::sendAll()
{
    readsSinceSend_ = 0;
    if (!buffer_.empty()) {
        send_(buffer_);
        buffer_.clear();
        ++sent_;
    }
    publish_(sent_, emptyPolls());
}

} // namespace vev
