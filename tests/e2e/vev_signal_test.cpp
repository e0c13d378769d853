// Headless runs of the vev binary ended by SIGTERM, SIGINT and SIGHUP as
// soon as the run begins and at random points of a long display session
// (from a fixed seed): each must end as an ended run does, with the trace
// whole, the snapshot "final" written, one line naming the signal and exit
// status 128 + the signal's number. A SIGPIPE that no output of the run sent
// ends nothing. An output that takes nothing (a FIFO with no reader, a
// reader that stopped reading) ends no later for it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gif_reader.h"
#include "png_reader.h"
#include "temp_folder.h"
#include "vev_process.h"
#include "written_lines.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int runsPerSignal = 12;

// One cube in the display, then polls for ever: the display loop draws and
// traces its steps until the signal comes.
const std::string displaySession = "3{enter}10{enter}4{enter}1{enter}n{enter}8{enter} 4{wait 1000000000}";

using vev::test::fileText;

struct Killed {
    int status = -1; // the exit status, or -1 when vev did not exit by itself
    std::string err;
};

// When the signal is sent: as soon as the run has begun (the trace file is
// made only then, after the signals are caught), or `delay` after the trace
// file has grown to several times what the start-up prompts write (some 3
// kB), when the display loop has gone round however slow the machine. A time
// alone says nothing: a busy machine can take milliseconds to reach the
// first prompt.
constexpr std::uintmax_t displayTraceBytes = 16384;

struct SignalPoint {
    bool inTheDisplay = false;
    std::chrono::microseconds delay{0};
    int before = 0; // a signal sent first, and the run given a while to end by it
};

// Starts vev in `folder`, waits for the point and sends `signal`.
Killed runAndSignal(const fs::path& folder, int signal, SignalPoint point)
{
    const auto whileRunning = [&](pid_t vev) {
        const fs::path trace = folder / "trace.txt";
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        const auto until = [&](auto reached) {
            while (!reached() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
        };
        until([&] { return fs::exists(trace); });
        if (point.inTheDisplay) {
            until([&] {
                std::error_code error;
                const auto size = fs::file_size(trace, error);
                return !error && size >= displayTraceBytes;
            });
            std::this_thread::sleep_for(point.delay);
        }
        if (point.before != 0) {
            kill(vev, point.before);
            std::this_thread::sleep_for(100ms);
        }
        kill(vev, signal);
    };
    const vev::test::VevExit exit = vev::test::runVevProcess(
        {VEV_BINARY, folder,
         {"--headless", "--keys", displaySession, "--snapshots", "shots", "--trace", "trace.txt"}, 0, whileRunning});
    return {exit.status, exit.err};
}

// Reads `count` blank-separated whole numbers (a radius may have a fraction)
// up to the end of `rest`.
bool numbers(std::string_view rest, int count)
{
    std::istringstream in{std::string(rest)};
    std::string word;
    int read = 0;
    while (in >> word) {
        if (word.find_first_not_of("-0123456789.") != std::string::npos) return false;
        ++read;
    }
    return read == count && !rest.empty() && rest.back() != ' ';
}

// Takes one quoted trace text off the front of `rest`; false if it is not closed.
bool quoted(std::string_view& rest)
{
    if (rest.empty() || rest.front() != '"') return false;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '\\') {
            ++i;
        } else if (rest[i] == '"') {
            rest.remove_prefix(i + 1);
            return true;
        }
    }
    return false;
}

// A trace line as the console writes it: an operation and all its arguments.
bool wholeOperation(std::string_view line)
{
    const auto after = [&](std::string_view name) {
        return line.starts_with(name) ? std::optional(line.substr(name.size())) : std::nullopt;
    };
    if (line == "clearScreen" || line == "waitKey" || line == "setMode text" || line == "setMode graphics") return true;
    if (auto rest = after("setCursor ")) return numbers(*rest, 2);
    if (auto rest = after("setColours ")) return numbers(*rest, 2);
    if (auto rest = after("drawLine ")) return numbers(*rest, 5);
    if (auto rest = after("drawCircle ")) return numbers(*rest, 4);
    for (std::string_view name : {"printText ", "printNumber ", "pollKey ", "stop "})
        if (auto rest = after(name)) return quoted(*rest) && rest->empty();
    if (auto rest = after("readInteger ")) return quoted(*rest) && rest->starts_with(" -> ") && numbers(rest->substr(4), 1);
    if (auto rest = after("readLine ")) return quoted(*rest) && rest->starts_with(" -> ") && (rest->remove_prefix(4), quoted(*rest)) && rest->empty();
    return false;
}

// Every line of the trace is one whole operation; the last ends with its newline.
void expectWholeTrace(const fs::path& file)
{
    const std::string text = fileText(file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the trace ends in the middle of a line";
    // The lines at the end are the ones a cut would spoil; the display loop repeats the rest.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    for (size_t i = lines.size() - std::min<size_t>(lines.size(), 10); i < lines.size(); ++i)
        EXPECT_TRUE(wholeOperation(lines[i])) << "trace line " << i + 1 << ": " << lines[i];
    EXPECT_EQ(lines[0], "clearScreen");
}

// The snapshot of wherever the run was: in the display (GraphicsMode) or,
// for a signal that comes early, still at the start-up prompts (TextMode).
void expectFinalSnapshot(const fs::path& folder, bool inTheDisplay)
{
    const std::string text = fileText(folder / "final.txt");
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    const bool graphics = text.starts_with("mode graphics 40x25\n");
    ASSERT_TRUE(graphics || (!inTheDisplay && text.starts_with("mode text 80x25\n"))) << text.substr(0, 40);
    // The mode, the cursor and the 25 rows; in TextMode also the attributes.
    EXPECT_EQ(lines, graphics ? 27u : 53u);
    try {
        const vev::test::DecodedPng png = vev::test::readPng(folder / "final.png");
        EXPECT_EQ(png.width, graphics ? 320u : 720u);
        EXPECT_EQ(png.height, graphics ? 200u : 400u);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "final.png: " << error.what();
    }
}

// The lines that say where the trace and the snapshots went.
std::string tracedAndSnapshots(const fs::path& folder)
{
    return vev::test::tracedLine(folder / "trace.txt", "trace.txt") + vev::test::snapshotsLine(folder / "shots", "shots/");
}

struct SignalCase {
    int signal;
    const char* name;
    const char* named = nullptr; // how standard error's line names it, when not by its name alone
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalledRun : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalledRun, EndsAsAnEndedRunWithTheTraceWholeAndTheFinalSnapshot)
{
    const SignalCase c = GetParam();
    std::mt19937 random(20261223u + static_cast<unsigned>(c.signal));
    // The first run at the start, the others from the display's early steps to deep into the loop.
    std::uniform_int_distribution<int> delayMicroseconds(0, 300'000);
    for (int run = 0; run < runsPerSignal; ++run) {
        const SignalPoint point{run > 0, std::chrono::microseconds(run > 0 ? delayMicroseconds(random) : 0)};
        SCOPED_TRACE(std::string(c.name) + (point.inTheDisplay ? " in the display after " +
                                                                     std::to_string(point.delay.count()) + " us"
                                                               : " at the start"));
        const vev::test::TempFolder scratch;
        const Killed result = runAndSignal(scratch.path(), c.signal, point);
        EXPECT_EQ(result.status, 128 + c.signal) << result.err;
        EXPECT_EQ(result.err, std::string("vev: ended by ") + (c.named ? c.named : c.name) +
                                  "; the trace and the snapshots are complete\n" + tracedAndSnapshots(scratch.path()));
        expectWholeTrace(scratch.path() / "trace.txt");
        expectFinalSnapshot(scratch.path() / "shots", point.inTheDisplay);
        if (testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledRun,
                         testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"},
                                         SignalCase{SIGHUP, "SIGHUP"}),
                         [](const testing::TestParamInfo<SignalCase>& param) { return std::string(param.param.name); });

// SIGPIPE ends a run only when one of its outputs is the closed pipe (the
// table of output cases closes one). Else it came from another pipe or socket,
// the X server's dead connection say, whose write fails and is answered where
// it was made: it must not end the run, nor take the place of the signal that
// does.
TEST(SignalledRun, ASigpipeFromNoOutputLeavesTheRunGoing)
{
    const vev::test::TempFolder scratch;
    const Killed result = runAndSignal(scratch.path(), SIGTERM, SignalPoint{true, 0us, SIGPIPE});
    EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
    EXPECT_EQ(result.err, "vev: ended by SIGTERM; the trace and the snapshots are complete\n" +
                              tracedAndSnapshots(scratch.path()));
    expectWholeTrace(scratch.path() / "trace.txt");
    expectFinalSnapshot(scratch.path() / "shots", true);
}

// An output that takes nothing: a FIFO that no reader opens (vev waits for
// one before the run, as a writer of a FIFO does), or one whose reader
// stopped reading once the pipe was full. A stop signal ends the run all the
// same, within a second: before the run nothing is left of it (a file that
// was there keeps its bytes); during it the blocked output is given up and
// every other is finished as at any signalled end.
struct BlockedOutput {
    const char* option;
    const char* name;      // the FIFO's
    bool stalledReader;    // a reader that opened it and reads nothing; else none
    const char* finished;  // the end of the line of a signalled end: what is complete
};

void PrintTo(const BlockedOutput& c, std::ostream* out)
{
    *out << c.option << (c.stalledReader ? " with a stalled reader" : " with no reader");
}

// The other outputs of the run, each a file; the blocked one is left out.
struct OtherOutput {
    const char* option;
    const char* file;
};
constexpr OtherOutput otherOutputs[] = {
    {"--trace", "trace.txt"}, {"--record", "run.keys"}, {"--capture", "film.gif"}, {"--announce", "heard.txt"}};

// The display loop, whose object moves: a recording of 40,000 keys and a film
// of its moves fill a pipe in a few thousand of them; then it polls for ever.
std::string movingSession()
{
    std::string keys = "3\n10\n4\n1\nn\n8\n ";
    for (int move = 0; move < 20000; ++move) keys += "4{wait 2}6{wait 2}";
    return keys + "{wait 1000000000}";
}

// Whether `pid` has its handler for `signal` (the run is about to open its outputs).
bool catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// Whether `pid` waits in poll() (for its output to take bytes), with bytes
// in the pipe that `reader` reads.
bool waitsOnAFullPipe(pid_t pid, int reader)
{
    int held = 0;
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string waitsIn;
    wchan >> waitsIn;
    return ioctl(reader, FIONREAD, &held) == 0 && held > 0 && waitsIn == "do_sys_poll";
}

class BlockedRun : public testing::TestWithParam<BlockedOutput> {};

TEST_P(BlockedRun, ASignalEndsItWithinASecondWithTheOtherOutputsWhole)
{
    const BlockedOutput c = GetParam();
    for (const SignalCase signal : {SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(signal.name);
        const vev::test::TempFolder scratch;
        const fs::path& folder = scratch.path();
        {
            std::ofstream keys(folder / "moves.keys", std::ios::binary);
            keys << movingSession();
        }
        ASSERT_EQ(mkfifo((folder / c.name).c_str(), 0600), 0);
        // There before the run: kept as it was when the run never begins.
        std::ofstream(folder / "heard.txt") << "precious\n";
        std::vector<std::string> arguments{"--headless", "--keys-file", "moves.keys", "--snapshots", "shots",
                                           c.option, c.name};
        for (const OtherOutput& other : otherOutputs)
            if (std::string_view(other.option) != c.option)
                arguments.insert(arguments.end(), {other.option, other.file});
        const int reader = c.stalledReader ? open((folder / c.name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        std::chrono::steady_clock::time_point sent;
        const auto whileRunning = [&](pid_t vev) {
            const auto giveUp = std::chrono::steady_clock::now() + 60s;
            const auto ready = [&] {
                return c.stalledReader ? waitsOnAFullPipe(vev, reader) : catches(vev, signal.signal);
            };
            while (!ready() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
            // Time to be deep in its wait.
            std::this_thread::sleep_for(100ms);
            sent = std::chrono::steady_clock::now();
            kill(vev, signal.signal);
        };
        const vev::test::VevExit exit = vev::test::runVevProcess({VEV_BINARY, folder, arguments, 0, whileRunning});
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        if (reader >= 0) close(reader);

        EXPECT_EQ(exit.status, 128 + signal.signal) << exit.err;
        EXPECT_LT(took, 1.0) << "seconds from the signal to the end";
        std::cout << signal.name << ": ended " << took << " s after the signal\n";
        const std::string named = std::string(c.option) + " " + c.name;
        if (!c.stalledReader) {
            EXPECT_EQ(exit.err, std::string("vev: ended by ") + signal.name + " before the run began: " + named +
                                    " had no reader\n");
            EXPECT_EQ(fileText(folder / "heard.txt"), "precious\n");
            for (const char* made : {"trace.txt", "run.keys", "film.gif", "shots"})
                EXPECT_FALSE(fs::exists(folder / made)) << made;
            continue;
        }
        // The others say where they went, in their order.
        std::string written;
        const auto tell = [&](std::string_view option, const std::function<std::string()>& line) {
            if (option != c.option) written += line();
        };
        using namespace vev::test;
        tell("--trace", [&] { return tracedLine(folder / "trace.txt", "trace.txt"); });
        written += snapshotsLine(folder / "shots", "shots/");
        tell("--record", [&] { return recordedLine(folder / "run.keys", "run.keys"); });
        tell("--capture", [&] { return filmedLine(folder / "film.gif", "film.gif"); });
        tell("--announce", [&] { return announcedLine(folder / "heard.txt", "heard.txt"); });
        EXPECT_EQ(exit.err, "vev: " + named + ": given up as the run was stopped: it took nothing more\n" +
                                "vev: ended by " + signal.name + "; " + c.finished + " complete\n" + written);
        expectFinalSnapshot(folder / "shots", true);
        if (std::string_view(c.option) != "--trace") expectWholeTrace(folder / "trace.txt");
        if (std::string_view(c.option) != "--record") {
            const std::string recording = fileText(folder / "run.keys");
            EXPECT_TRUE(recording.ends_with("}")) << "the recording ends on its last check";
        }
        if (std::string_view(c.option) != "--capture") {
            try {
                EXPECT_GT(vev::test::readFilm(folder / "film.gif").frames.size(), 1u);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "film.gif: " << error.what();
            }
        }
        EXPECT_TRUE(fileText(folder / "heard.txt").ends_with("\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, BlockedRun,
    testing::Values(BlockedOutput{"--trace", "o.txt", false, ""}, BlockedOutput{"--record", "o.keys", false, ""},
                    BlockedOutput{"--capture", "o.gif", false, ""}, BlockedOutput{"--announce", "o.txt", false, ""},
                    BlockedOutput{"--trace", "o.txt", true, "the snapshots, the recording and the film are"},
                    BlockedOutput{"--record", "o.keys", true, "the trace, the snapshots and the film are"},
                    BlockedOutput{"--capture", "o.gif", true, "the trace, the snapshots and the recording are"}),
    [](const testing::TestParamInfo<BlockedOutput>& param) {
        return std::string(param.param.option + 2) + (param.param.stalledReader ? "StalledReader" : "NoReader");
    });

} // namespace
