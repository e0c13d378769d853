#include "screen/line_editor.h"

#include "numbers/numbers.h"
#include "screen/text_grid.h"

namespace vev {

// Every step of line input changes what is shown.
void LineEditor::writeText(std::string_view text)
{
    grid::writeText(state_, observers_, text, false);
    ++version_;
}

void LineEditor::lineEnd()
{
    grid::lineEnd(state_, observers_);
    ++version_;
}

std::string LineEditor::editLine(std::string_view prompt)
{
    writeText(prompt);
    std::string line;
    state_.editingLine = true;
    ++version_;
    // The first key answers the prompt; the others type on.
    for (auto read = SessionObserver::Read::Answer;; read = SessionObserver::Read::Typing) {
        const Key key = keyboard_.readKey(read);
        if (!key.isCharacter()) continue; // keys without a character do not edit
        const char c = key.character();
        if (c == keys::enter) break;
        if (c == keys::backspace) {
            if (!line.empty()) {
                line.pop_back();
                grid::eraseCharacter(state_);
                ++version_;
            }
            continue;
        }
        if (c < 0x20 || c > 0x7E) continue;
        if (static_cast<int>(line.size()) >= editLineLimit) {
            keyboard_.ringBell();
            continue;
        }
        line += c;
        grid::putCharacter(state_, observers_, c);
        ++version_;
    }
    state_.editingLine = false;
    lineEnd();
    return line;
}

// The line is left as typed, a row skipped, and the prompt comes again below.
void LineEditor::redoFromStart(bool overflowed)
{
    lineEnd();
    if (overflowed) {
        writeText("Overflow");
        lineEnd();
    }
    writeText("Redo from start");
    lineEnd();
}

int16_t LineEditor::readInteger(std::string_view prompt)
{
    for (;;) {
        const IntegerAnswer answer = parseInteger(editLine(prompt));
        if (answer.status == IntegerAnswer::Status::Accepted) return answer.value;
        redoFromStart(answer.status == IntegerAnswer::Status::Overflow);
    }
}

std::string LineEditor::readLine(std::string_view prompt)
{
    for (;;) {
        if (auto text = parseLine(editLine(prompt))) return *text;
        redoFromStart(false);
    }
}

} // namespace vev
