// The recorders on any session: keys of every kind (Enter, '{', keys no
// script can type), runs of empty polls, clock reads, screenshots and reads
// of every kind, in any order. The file recording must parse back to
// exactly the session's steps, in lines of bounded length, and the page's
// recording (its sends and its pending polls) to the same steps.
//
// Input: one byte per event, a second for its value.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "record/page_recorder.h"
#include "record/session_recorder.h"
#include "screen/console.h"
#include "script/key_script.h"
#include "script/screen_check.h"

namespace {

using Kind = vev::ScriptStep::Kind;

void check(bool condition)
{
    if (!condition) std::abort();
}

class NoBackend : public vev::Backend {
public:
    void keyboardRead(vev::Console&, bool) override {}
    double timeOfDay() override { return 0; }
};

vev::Key keyOf(uint8_t value)
{
    if (value < 0x80) return vev::Key(static_cast<char>(value));
    return vev::keys::special(static_cast<vev::keys::Special>(value % 22));
}

// Waits side by side are one wait: the recorder writes a run of polls as one.
void addStep(vev::KeyScript& steps, const vev::ScriptStep& step)
{
    if (step.kind == Kind::Wait && !steps.empty() && steps.kind(steps.size() - 1) == Kind::Wait) {
        vev::ScriptStep last = steps[steps.size() - 1];
        vev::KeyScript merged;
        for (size_t i = 0; i + 1 < steps.size(); ++i) merged.push_back(steps[i]);
        last.polls += step.polls;
        merged.push_back(last);
        steps = std::move(merged);
        return;
    }
    steps.push_back(step);
}

// The recorders also check the screen; nothing here draws, so every check
// they wrote must be of the screen as it stands. The steps are the rest.
vev::KeyScript merged(const vev::KeyScript& script, uint64_t screen)
{
    vev::KeyScript out;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script.kind(i) == Kind::Check) {
            check(script[i].check == screen);
            continue;
        }
        addStep(out, script[i]);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 600) return -1;
    NoBackend backend;
    vev::Console console(backend);
    const int fd = memfd_create("recording", MFD_CLOEXEC);
    check(fd >= 0);
    const int reader = dup(fd);
    std::string sent;
    int64_t sends = 0, publishedSends = 0, pending = 0;
    vev::KeyScript expected;
    int polls = 0;
    std::optional<int64_t> clock;
    {
        vev::SessionRecorder file(fd, "recording", "fuzz");
        vev::PageRecorder page(
            "fuzz", [&](const std::string& items) { sent += items, ++sends; },
            [&](int64_t sentSoFar, int64_t pendingPolls) { publishedSends = sentSoFar, pending = pendingPolls; },
            1 + (size > 0 ? data[0] % 8 : 0));
        vev::SessionObserver* recorders[] = {&file, &page};
        const auto flushPolls = [&] {
            if (polls > 0) addStep(expected, {Kind::Wait, {}, polls, {}});
            polls = 0;
        };
        for (size_t at = 1; at + 1 < size; at += 2) {
            const uint8_t value = data[at + 1];
            switch (data[at] % 6) {
            case 0: {
                const vev::Key key = keyOf(value);
                for (auto* recorder : recorders) recorder->keyTaken(key);
                if (!vev::keyItem(key).empty()) {
                    flushPolls();
                    expected.push_back({Kind::KeyPress, key, 0, {}});
                }
                break;
            }
            case 1:
                for (int i = 0; i < value; ++i)
                    for (auto* recorder : recorders) recorder->emptyPoll();
                polls += value;
                break;
            case 2: {
                const int64_t hundredths = int64_t{value} * 33'871 % 8'640'000;
                for (auto* recorder : recorders) recorder->clockRead(hundredths);
                if (clock != hundredths) {
                    flushPolls();
                    expected.push_back({Kind::Clock, {}, static_cast<int>(hundredths), {}});
                }
                clock = hundredths;
                break;
            }
            case 3: {
                const std::string name = "vev-" + std::to_string(value) + (value % 2 ? "_x" : "-Y");
                for (auto* recorder : recorders) recorder->screenshotSaved(console, name);
                flushPolls();
                expected.push_back({Kind::Shot, {}, 0, name});
                break;
            }
            default:
                for (auto* recorder : recorders)
                    recorder->keyboardRead(console, static_cast<vev::SessionObserver::Read>(value % 3));
                break;
            }
        }
        for (auto* recorder : recorders) recorder->runEnding(console);
        file.finish();
        flushPolls();
    }

    std::ifstream in("/proc/self/fd/" + std::to_string(reader), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    close(reader);
    const uint64_t screen = vev::screenCheck(console.state());
    check(merged(vev::parseKeyScript(text), screen) == expected);
    // Lines stay short: about 100 characters and the item that passed them.
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        check(end - start <= 130);
        start = end + 1;
    }
    check(publishedSends == sends && pending == 0);
    check(merged(vev::parseKeyScript(sent), screen) == expected);
    return 0;
}
