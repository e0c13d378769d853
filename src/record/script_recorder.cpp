#include "record/script_recorder.h"

#include <algorithm>
#include <ctime>

#include "script/key_script.h"

namespace vev {

std::string recordingHeading(const std::string& backendName)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d at %H:%M:%S UTC", &utc);
    return "vev 1.0 recorded this session " + backendName + " on " + stamp;
}

void ScriptRecorder::addWaits()
{
    while (emptyPolls_ > 0) {
        const int64_t polls = std::min(emptyPolls_, int64_t{longestWait});
        add(waitItem(static_cast<int>(polls)));
        emptyPolls_ -= polls;
    }
}

void ScriptRecorder::keyTaken(const Key& key)
{
    addWaits();
    add(keyItem(key));
    itemsDone();
}

void ScriptRecorder::clockRead(int64_t hundredths)
{
    if (clock_ == hundredths) return;
    clock_ = hundredths;
    addWaits();
    add(clockItem(static_cast<int>(hundredths)));
    itemsDone();
}

void ScriptRecorder::screenshotSaved(const std::string& name)
{
    addWaits();
    add(shotItem(name));
    itemsDone();
}

void ScriptRecorder::runEnding(const Console&)
{
    addWaits();
    itemsDone();
}

} // namespace vev
