#include "app/run.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/output_files.h"
#include "app/replay_progress.h"
#include "app/stop_signals.h"
#include "platform/headless/headless_platform.h"
#include "platform/web/page_query.h"
#if VEV_HAS_WINDOW
#include "platform/window/window_platform.h"
#endif
#include "output/snapshot.h"
#include "record/state_recorder.h"
#include "screen/console.h"
#include "base/exit_status.h"
#include "script/embed_snippet.h"
#include "script/seek_point.h"
#include "script/session_link.h"
#include "session/session_runner.h"
#include "shell/shell.h"

namespace vev {

namespace {

// The platform the run's session plays on: the window, or none. Null when
// the window cannot be opened, or this build has none (after one line on
// standard error).
std::unique_ptr<Platform> makePlatform(const Options& options, std::unique_ptr<StateRecorder>& states)
{
    if (options.headless) return std::make_unique<HeadlessPlatform>();
#if VEV_HAS_WINDOW
    WindowOptions window;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    window.mute = options.mute;
    window.speed = options.speed;
    window.idleLimit = options.idleLimit;
    // Through the holder: a restarted session keeps a new one.
    if (states) window.stateHere = [&states](const Console& console) { return states->stateHere(console); };
    std::string error;
    std::unique_ptr<Platform> platform = openWindowPlatform(window, error);
    if (!platform) std::cerr << (error.empty() ? "vev: cannot open the window; try --headless" : error) << '\n';
    return platform;
#else
    (void)states;
    std::cerr << "vev: the window is not in this build (VEV_WINDOW=OFF); try --headless\n";
    return nullptr;
#endif
}

// The snapshots a run wrote, for the line that says so at its end.
struct SnapshotCount {
    int64_t count = 0;
    bool failed = false; // one could not be written, which ended the run with its own line
    bool seekWritten = false; // --seek's snapshot
};

// Writes the snapshots as files, counting them into `written`.
ScriptPlayer::ShotTaker countedSnapshotFiles(const std::filesystem::path& directory, SnapshotCount& written)
{
    return [take = snapshotFiles(directory), &written](const ConsoleState& state, const std::string& name) {
        try {
            take(state, name);
        } catch (...) {
            written.failed = true;
            throw;
        }
        ++written.count;
        if (name == seekShotName) written.seekWritten = true;
    };
}

// The script with its snapshots as files; "final" is written headless only,
// where --snapshots asks for it.
SessionOptions sessionOptions(Options& options, SnapshotCount& snapshots)
{
    SessionOptions session;
    session.script = std::move(options.script);
    // --verify only checks: it writes no file.
    session.takeShot = options.verify ? ScriptPlayer::ShotTaker([](const ConsoleState&, const std::string&) {})
                                      : countedSnapshotFiles(options.snapshotDirectory, snapshots);
    session.finalSnapshot = options.headless && options.snapshotsGiven;
    session.clock = options.clock;
    session.pace = {!options.headless, options.speed > 0 ? options.speed : SessionClock::Pace{}.pollsPerSecond};
    session.stopSignal = stopSignalFlag();
    session.skipStillPasses = !options.everyPoll;
    // A seek goes to its moment as fast as it can.
    session.followScriptTime = !options.seek;
    return session;
}

// A headless replay says how far it is, where a person reads standard error.
int runOnConsole(SessionRunner& session, OutputFiles& outputs, const Options& options, StateRecorder* states)
{
    std::optional<ReplayProgress> progress; // outlives the console that calls it
    Console console(session);
    outputs.observe(console);
    if (states != nullptr) console.addObserver(*states);
    if (options.headless && !options.quiet && session.player().hasSteps() && standardErrorIsATerminal()) {
        progress.emplace(session.player(), options.scriptOrigin, std::cerr);
        console.addObserver(*progress);
    }
    return session.play(console, runProgram);
}

// The window keeps the session in memory for its saved states (Alt+S), with
// the times of its keys.
std::unique_ptr<StateRecorder> sessionMemory(const SessionRunner& session)
{
    auto states = std::make_unique<StateRecorder>(recordingHeading("in the window") + " (a saved state)");
    states->keepTime([&session] { return session.clock().keyTime(); });
    return states;
}

// The session on a console, and again on a new one as often as the platform
// restarts it (Restart): the recording starts again with it, and so does
// the session kept in memory, each of them made again by the script that
// the restart plays.
int runSession(SessionRunner& session, OutputFiles& outputs, const Options& options,
               std::unique_ptr<StateRecorder>& states)
{
    for (;;) {
        try {
            return runOnConsole(session, outputs, options, states.get());
        } catch (Restart& restart) {
            session.restart(std::move(restart.script));
            outputs.startAgain();
            if (states) states = sessionMemory(session);
        }
    }
}

// What --verify says when the replay showed what was recorded.
std::string verified(const Options& options, size_t checks)
{
    return "vev: " + options.scriptOrigin + ": " +
           (checks == 0 ? "it carries no checks, so nothing says it replays as recorded"
                        : "all " + std::to_string(checks) + (checks == 1 ? " check holds" : " checks hold"));
}

// What a run ended by a signal has finished, as the end of its line says:
// the files the command line asked for that were written whole (one given
// up at the stop, or that failed, has said so itself). After a closed pipe,
// not the outputs that were pipes: one of them was closed; and the others,
// whole, hold the session only up to there, not to where it would have ended.
std::string finishedOutputs(const std::vector<OutputReport>& reports, bool snapshots, bool closedPipe)
{
    const auto intoPipe = [&](const std::filesystem::path& file) {
        struct stat status {};
        return closedPipe && ::stat(file.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    };
    const auto whole = [&](OutputReport::Output output) {
        return std::any_of(reports.begin(), reports.end(), [&](const OutputReport& report) {
            return report.output == output && report.whole && !intoPipe(report.file);
        });
    };
    std::vector<std::string> names;
    if (whole(OutputReport::Output::trace)) names.emplace_back("the trace");
    if (snapshots) names.emplace_back("the snapshots");
    if (whole(OutputReport::Output::recording)) names.emplace_back("the recording");
    if (whole(OutputReport::Output::film)) names.emplace_back("the film");
    if (names.empty()) return "";
    std::string list = names.front();
    for (size_t i = 1; i < names.size(); ++i) list += (i + 1 == names.size() ? " and " : ", ") + names[i];
    if (closedPipe)
        return "; " + list + (names.size() == 1 ? " holds" : " hold") + " the session up to where the pipe closed";
    return "; " + list + (names.size() == 1 ? " is" : " are") + " complete";
}

// One line for each output the run wrote whole: where it went and what it
// holds. An output that was not has said why.
void tellWhatWasWritten(const Options& options, const std::vector<OutputReport>& reports,
                        const SnapshotCount& snapshots, std::ostream& err)
{
    const auto tell = [&](OutputReport::Output output, const char* verb) {
        for (const OutputReport& report : reports)
            if (report.output == output && report.whole)
                err << "vev: " << verb << ' ' << report.file.string() << " (" << report.contents << ")\n";
    };
    tell(OutputReport::Output::trace, "traced");
    if (options.snapshotsWritten && !options.verify && !snapshots.failed) {
        std::string folder = options.snapshotDirectory.string();
        if (!folder.ends_with('/')) folder += '/';
        err << "vev: wrote " << (snapshots.count == 0 ? "no snapshots" : counted(snapshots.count, "snapshot"))
            << " into " << folder << '\n';
    }
    tell(OutputReport::Output::recording, "recorded");
    tell(OutputReport::Output::film, "filmed");
    tell(OutputReport::Output::announcer, "announced");
}

std::string runFailure(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "out of memory";
    return error.what();
}

// The speed as the page reads it: a plain decimal, no exponent.
std::optional<std::string> speedForLink(double speed)
{
    std::array<char, 400> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), speed, std::chars_format::fixed);
    if (error != std::errc{}) return std::nullopt;
    return std::string(text.data(), end);
}

// vev --link FILE [--base URL] [--speed N] [--embed] prints the link (or the
// HTML that embeds it) and runs nothing:
// the file must be a key script the page can replay, and the link short
// enough for a browser to open. A refusal is one line, as the command line's.
int printLink(const LinkRequest& request)
{
    const auto refuse = [](const std::string& what, const std::string& why) {
        std::cerr << "vev: " << what << ": " << why << '\n';
        return exitBadCommandLine;
    };
    const std::string what = "--link " + request.file;
    ScriptFile file = readScriptFile(request.file);
    if (file.complaint) return refuse(what, *file.complaint);
    if (auto complaint = linkBaseComplaint(request.base)) return refuse("--base", *complaint);
    std::optional<std::string> speed;
    if (request.speed) {
        speed = speedForLink(*request.speed);
        if (!speed || speed->size() > longestSpeedValue)
            return refuse("--speed", "too large for the page, which takes at most " +
                                         std::to_string(longestSpeedValue) + " characters");
    }
    if (file.text.size() > longestLinkedScript)
        return refuse(what, "longer than a link carries (" + std::to_string(longestLinkedScript) + " bytes)");
    const std::string link = sessionLink(file.text, request.base, speed);
    if (link.size() > longestLink)
        return refuse(what, "its link would be " + std::to_string(link.size()) +
                                " characters long, more than a browser opens (" + std::to_string(longestLink) + ")");
    std::cout << (request.embed ? embedSnippet(link) : link) << '\n';
    return std::cout.flush() ? exitOk : exitRunFailed;
}

} // namespace

int runVev(int argc, const char* const argv[])
{
    CommandLine commandLine = readCommandLine(argc, argv, std::cout, std::cerr);
    if (commandLine.exitStatus) return *commandLine.exitStatus;
    Options& options = commandLine.options;
    if (options.link) return printLink(*options.link);

    const size_t checks = options.script.checks();
    // Known once the file is read: a replay would only take its time.
    if (options.verify && checks == 0) {
        std::cout << verified(options, checks) << '\n';
        return std::cout.flush() ? exitOk : exitRunFailed;
    }
    // Made once the session is: it keeps the session's time.
    std::unique_ptr<StateRecorder> states;
    if (!options.headless) states = std::make_unique<StateRecorder>("");
    std::unique_ptr<Platform> platform = makePlatform(options, states);
    if (!platform) return exitBadCommandLine;
    SnapshotCount snapshots;
    SessionRunner session(sessionOptions(options, snapshots), std::move(platform));
    if (states) states = sessionMemory(session);
    // After the platform: the window's library answers SIGINT and SIGTERM itself.
    catchStopSignals();

    // The run is known to start: only now are its files made.
    OutputFiles outputs(session.clock());
    if (!outputs.open(options, std::cerr)) {
        if (!outputs.stoppedBeforeRun()) return exitBadCommandLine;
        // The window's library had the signal: it ends a run as a closed window.
        const int signal = *stopSignalFlag();
        return signal != 0 ? exitStatusOfSignal(signal) : exitOk;
    }

    int status = 0;
    try {
        status = runSession(session, outputs, options, states);
        if (options.verify && status < exitStatusOfSignal(0)) {
            std::cout << verified(options, checks) << '\n';
            status = exitOk;
        }
    } catch (const CheckFailed& failed) {
        std::cerr << "vev: " << options.scriptOrigin << ": " << failed.what() << '\n';
        status = exitCheckFailed;
    } catch (const std::exception& error) {
        status = exitRunFailed;
        // A recording or a film written into a closed pipe fails there first.
        if (*stopSignalFlag() == SIGPIPE) status = exitStatusOfSignal(SIGPIPE);
        else std::cerr << "vev: " << runFailure(error) << '\n';
    }
    const int signal = *stopSignalFlag();
    // The moment is the keyboard read there: a program that ended before it
    // (its last key ended it, or a stopping error) never showed it.
    if (options.headless && options.seek && !snapshots.seekWritten && !snapshots.failed && signal == 0 &&
        status != exitCheckFailed) {
        std::cerr << "vev: --seek " << *options.seek
                  << ": the program ended before that moment's keyboard read: there is nothing to show there\n";
        if (status == exitOk) status = exitRunFailed;
    }
    status = outputs.close(status, std::cerr, signal == SIGPIPE);
    if (signal != 0 && status == exitStatusOfSignal(signal))
        std::cerr << "vev: ended by " << signalName(signal)
                  << (signal == SIGPIPE ? " (a pipe it wrote to was closed)" : "")
                  << finishedOutputs(outputs.reports(), options.snapshotsWritten, signal == SIGPIPE) << '\n';
    if (!options.quiet) tellWhatWasWritten(options, outputs.reports(), snapshots, std::cerr);
    return status;
}

} // namespace vev
