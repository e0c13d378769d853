#include "announce/announcer.h"

#include <algorithm>
#include <utility>

#include "announce/screen_text.h"

namespace vev {

namespace {

// While the program polls, the screen is looked at this often at most: the
// window's display loop polls about a million times a second.
constexpr double scanSeconds = 0.1;

// A row's cells, their characters only.
std::string cellsOf(const ConsoleState& state, int row)
{
    std::string cells(static_cast<size_t>(state.columns), ' ');
    for (int column = 1; column <= state.columns; ++column) cells[static_cast<size_t>(column - 1)] = state.cell(row, column).character;
    return cells;
}

bool sameCells(const ConsoleState& state, int row, const std::string& cells)
{
    if (cells.size() != static_cast<size_t>(state.columns)) return false;
    for (int column = 1; column <= state.columns; ++column)
        if (state.cell(row, column).character != cells[static_cast<size_t>(column - 1)]) return false;
    return true;
}

bool blank(const std::string& cells) { return cells.find_first_not_of(' ') == std::string::npos; }

// Looked at without copying the row: the display loop blanks many rows.
bool blankRow(const ConsoleState& state, int row)
{
    for (int column = 1; column <= state.columns; ++column)
        if (state.cell(row, column).character != ' ') return false;
    return true;
}

// A typed line as it was typed, but for the blanks at its ends.
std::string typedText(std::string_view text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    return std::string(text.substr(start, text.find_last_not_of(' ') - start + 1));
}

} // namespace

Announcer::Announcer(Hear hear, const SessionClock& clock, int64_t pollsPerLook)
    : hear_(std::move(hear)), clock_(clock), pollsPerLook_(pollsPerLook)
{
}

void Announcer::forgetScreen()
{
    for (std::string& cells : heard_) cells.clear();
    inputRow_ = 0;
}

void Announcer::tellRow(const Console& console, int row)
{
    if (row == inputRow_) {
        inputRow_ = 0;
        const std::string typed = typedText(typed_);
        if (!typed.empty()) hear_(typed);
        // The prompt was heard already: while the row still shows it, nothing
        // else on it is new.
        const std::string& heard = heard_[static_cast<size_t>(row - 1)];
        const size_t promptCells = static_cast<size_t>(inputColumn_ - 1);
        const std::string cells = cellsOf(console.state(), row);
        if (heard.size() == cells.size() && heard.compare(0, promptCells, cells, 0, promptCells) == 0) return;
    }
    const std::string text = heardText(screenRowText(console.state(), row));
    if (!text.empty()) hear_(text);
}

bool Announcer::tellChangedRows(const Console& console)
{
    bool told = false;
    for (int row = 1; row <= gridRows; ++row) {
        std::string& heard = heard_[static_cast<size_t>(row - 1)];
        // An answer is heard even when it is what the row showed already.
        if (row != inputRow_ && sameCells(console.state(), row, heard)) continue;
        // A status row that the loop blanked for a moment keeps what it said,
        // so that the same text written again is not heard again.
        if (polling() && blankRow(console.state(), row)) continue;
        std::string cells = cellsOf(console.state(), row);
        tellRow(console, row);
        told = told || !blank(cells);
        heard = std::move(cells);
    }
    return told;
}

void Announcer::keyboardRead(const Console& console, Read read)
{
    if (ended_) return;
    const Read previous = std::exchange(lastRead_, read);
    switch (read) {
    case Read::Typing:
        if (inputRow_ != 0) {
            const bool onTheRow = console.state().cursorRow == inputRow_;
            typed_ = screenRowText(console.state(), inputRow_, inputColumn_, onTheRow ? console.state().cursorColumn - 1 : console.state().columns);
        }
        return;
    case Read::Answer:
        if (std::exchange(clearedWhilePolling_, false)) forgetScreen();
        tellChangedRows(console);
        inputRow_ = console.state().editingLine ? console.state().cursorRow : 0;
        inputColumn_ = console.state().cursorColumn;
        typed_.clear();
        bellTold_ = false;
        return;
    case Read::Poll: {
        const bool enteringLoop = previous != Read::Poll;
        const double at = clock_.now();
        // A hair of slack, so that a headless poll count lands on the second.
        const auto before = [&](double since, double seconds) { return at - since < seconds - 1e-9; };
        if (!enteringLoop && (before(lastScan_, scanSeconds) || before(lastStatus_, statusSeconds))) return;
        lastScan_ = at;
        if (tellChangedRows(console)) lastStatus_ = at;
        return;
    }
    }
}

void Announcer::screenClearing(const Console& console)
{
    if (ended_) return;
    if (polling()) {
        clearedWhilePolling_ = true;
        return;
    }
    tellChangedRows(console);
    forgetScreen();
}

void Announcer::windowScrolling(const Console& console)
{
    if (ended_) return;
    // The top row leaves for good: heard now, or never.
    if (!polling() && !sameCells(console.state(), 1, heard_[0])) tellRow(console, 1);
    std::move(heard_.begin() + 1, heard_.begin() + windowRows, heard_.begin());
    heard_[windowRows - 1].assign(static_cast<size_t>(console.state().columns), ' ');
    if (inputRow_ == 1) inputRow_ = 0;
    else if (inputRow_ > 1 && inputRow_ <= windowRows) --inputRow_;
}

void Announcer::bellRung()
{
    if (ended_ || std::exchange(bellTold_, true)) return;
    hear_(bellWords);
}

void Announcer::runEnding(const Console& console)
{
    if (ended_) return;
    lastRead_ = Read::Answer;
    tellChangedRows(console);
    ended_ = true;
}

} // namespace vev
