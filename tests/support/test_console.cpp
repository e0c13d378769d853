/*
 * Feeds queued keys and waits to a console one keyboard read at a time, and turns its screen into
 * text and counts that tests can compare. New steps gather in next_, and keyboardRead moves them
 * into a fresh ScriptPlayer once the current one has nothing more to give. The free functions at
 * the end only read a ConsoleState.
 */
#include "test_console.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vev::test {

void ScriptedBackend::append(const ScriptStep& step)
{
    // A wait counts as at least one poll: polls of 0 adds 1, polls of 3 adds 3.
    next_.push_back(step);
    nextSteps_ += step.kind == ScriptStep::Kind::Wait ? static_cast<size_t>(std::max(step.polls, 1))
                  : step.kind == ScriptStep::Kind::KeyPress ? 1 : 0;
}

ScriptedBackend& ScriptedBackend::play(std::string_view keyScript)
{
    const KeyScript script = parseKeyScript(keyScript);
    for (size_t i = 0; i < script.size(); ++i) append(script[i]);
    return *this;
}

ScriptedBackend& ScriptedBackend::type(std::string_view typed)
{
    // Bypasses parseKeyScript, so a brace stays an ordinary key.
    for (char c : typed) typeKey(Key(c == '\n' ? keys::enter : c));
    return *this;
}

ScriptedBackend& ScriptedBackend::typeKey(const Key& key)
{
    ScriptStep step;
    step.key = key; // a KeyPress
    append(step);
    return *this;
}

void ScriptedBackend::keyboardRead(Console& console, bool blocking)
{
    ++reads;
    if (onRead) onRead(console, blocking);
    for (;;) {
        if (player_) {
            const ScriptPlayer::Read read = player_->keyboardRead(console);
            if (read == ScriptPlayer::Read::Typed) return;
            if (read == ScriptPlayer::Read::Waited) {
                if (!blocking) return;
                continue;
            }
        }
        if (next_.empty()) break;
        // The exchange empties next_, so no step plays twice and later additions start a new
        // batch.
        player_.emplace(std::exchange(next_, KeyScript{}),
                        [this](const ConsoleState&, const std::string& name) { shots.push_back(name); });
        nextSteps_ = 0;
    }
    // A loop that polls past its script would spin for ever: end the run.
    if (blocking || ++readsPastScript_ > pollsPastScript) {
        // A blocking read gets here at once, polls only beyond pollsPastScript: with 2, the third
        // ends the run. Adding more script does not reset that count.
        if (atEnd) atEnd(console, blocking);
        throw RunEnded{endStatus};
    }
}

double ScriptedBackend::timeOfDay()
{
    if (player_ && player_->clock()) return *player_->clock();
    return clock;
}

size_t ScriptedBackend::pendingKeys() const
{
    const size_t playing = player_ ? static_cast<size_t>(player_->steps() - player_->played()) : 0;
    return playing + nextSteps_;
}

std::string rowText(const ConsoleState& state, int row)
{
    std::string text;
    for (int column = 1; column <= state.columns; ++column) text += state.cell(row, column).character;
    return text;
}

std::string rowTrimmed(const ConsoleState& state, int row)
{
    std::string text = rowText(state, row);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, erasing everything.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string rowAttributes(const ConsoleState& state, int row)
{
    std::string text;
    for (int column = 1; column <= state.columns; ++column) {
        // Two digits and the terminating null; attribute 7 becomes "07".
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", state.cell(row, column).attribute);
        text += hex;
    }
    return text;
}

int countPixels(const ConsoleState& state, uint8_t colour)
{
    int count = 0;
    for (int i = 0; i < screenWidth * screenHeight; ++i) count += state.pixels.data()[i] == colour;
    return count;
}

} // namespace vev::test
