#include "record/script_recorder.h"

#include <algorithm>
#include <ctime>

#include "script/key_script.h"

namespace vev {

namespace {

// About a second of a key held in the window, whose repeats come with
// waits of a few digits each; also a width a person reads comfortably.
constexpr size_t longestLine = 100;

} // namespace

std::string recordingHeading(const std::string& backendName)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d at %H:%M:%S UTC", &utc);
    return "vev 1.0 recorded this session " + backendName + " on " + stamp;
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

void ScriptRecorder::keyTaken(const Key& key)
{
    addWaits();
    put(keyItem(key));
    itemsDone();
}

void ScriptRecorder::clockRead(int64_t hundredths)
{
    if (clock_ == hundredths) return;
    clock_ = hundredths;
    addWaits();
    put(clockItem(static_cast<int>(hundredths)));
    itemsDone();
}

void ScriptRecorder::screenshotSaved(const std::string& name)
{
    addWaits();
    put(shotItem(name));
    itemsDone();
}

void ScriptRecorder::runEnding(const Console&)
{
    addWaits();
    itemsDone();
}

} // namespace vev
