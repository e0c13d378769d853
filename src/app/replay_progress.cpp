#include "app/replay_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "session/script_player.h"

namespace vev {

namespace {

// A second without a word is not yet long; after it, a new look four times a second.
constexpr std::chrono::milliseconds firstLook{1000};
constexpr std::chrono::milliseconds betweenLooks{250};

// Below the terminal's width: a line that wraps would not be rewritten in place.
size_t lineWidth()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1u;
    return 79;
}

} // namespace

bool standardErrorIsATerminal() { return ::isatty(STDERR_FILENO) == 1; }

ReplayProgress::ReplayProgress(const ScriptPlayer& player, std::string origin, std::ostream& terminal)
    : player_(player), origin_(std::move(origin)), terminal_(terminal), nextLook_(Clock::now() + firstLook)
{
}

ReplayProgress::~ReplayProgress() { finish(); }

std::string ReplayProgress::line(const std::string& origin, int64_t played, int64_t steps, size_t width)
{
    const int64_t percent = steps > 0 ? played * 100 / steps : 100;
    std::string text = "vev: " + origin + ": " + std::to_string(percent) + "% (" + std::to_string(played) + " of " +
                       std::to_string(steps) + " keys and polls)";
    if (text.size() > width) text.resize(width);
    return text;
}

void ReplayProgress::keyboardRead(const Console&, Read)
{
    if (finished_) return;
    const Clock::time_point now = Clock::now();
    if (now < nextLook_) return;
    nextLook_ = now + betweenLooks;
    std::string text = line(origin_, player_.played(), player_.steps(), lineWidth());
    if (text == shown_) return;
    // Blanks over what is left of a longer line before.
    const size_t length = text.size();
    if (length < shownLength_) text.append(shownLength_ - length, ' ');
    terminal_ << '\r' << text << std::flush;
    shown_ = text.substr(0, length);
    shownLength_ = std::max(shownLength_, length);
}

void ReplayProgress::finish()
{
    if (finished_) return;
    finished_ = true;
    if (shownLength_ > 0) terminal_ << '\r' << std::string(shownLength_, ' ') << '\r' << std::flush;
}

} // namespace vev
