#include "app/run.h"

#include <sys/stat.h>

#include <array>
#include <charconv>
#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/output_files.h"
#include "app/stop_signals.h"
#include "backend/headless/headless_backend.h"
#include "backend/web/page_query.h"
#include "backend/window/window_backend.h"
#include "output/snapshot.h"
#include "screen/console.h"
#include "screen/exit_status.h"
#include "script/embed_snippet.h"
#include "script/session_link.h"
#include "session/session_runner.h"
#include "shell/shell.h"

namespace vev {

namespace {

// The platform the run's session plays on: the window, or none. Null when
// the window cannot be opened (after one line on standard error).
std::unique_ptr<Platform> makePlatform(const Options& options)
{
    if (options.headless) return std::make_unique<HeadlessPlatform>();
    WindowOptions window;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    window.mute = options.mute;
    window.speed = options.speed;
    std::string error;
    std::unique_ptr<Platform> platform = openWindowPlatform(window, error);
    if (!platform) std::cerr << (error.empty() ? "vev: cannot open the window; try --headless" : error) << '\n';
    return platform;
}

// The script with its snapshots as files; "final" is written headless only,
// where --snapshots asks for it.
SessionOptions sessionOptions(Options& options)
{
    SessionOptions session;
    session.script = std::move(options.script);
    // --verify only checks: it writes no file.
    session.takeShot = options.verify ? ScriptPlayer::ShotTaker([](const Console&, const std::string&) {})
                                      : snapshotFiles(options.snapshotDirectory);
    session.finalSnapshot = options.headless && options.snapshotsGiven;
    session.clock = options.clock;
    session.stopSignal = stopSignalFlag();
    return session;
}

int runOnConsole(SessionRunner& session, OutputFiles& outputs)
{
    Console console(session);
    console.setTrace(outputs.trace());
    outputs.observe(console);
    return session.play(console, runProgram);
}

// What a run ended by a signal has finished, as the end of its line says:
// the files the command line asked for, each written whole. After a closed
// pipe, not the outputs that were pipes: one of them was closed.
std::string finishedOutputs(const Options& options, bool leavePipesOut)
{
    const auto intoPipe = [&](const std::filesystem::path& file) {
        struct stat status {};
        return leavePipesOut && ::stat(file.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    };
    std::vector<std::string> names;
    if (options.traceFile && !intoPipe(*options.traceFile)) names.emplace_back("the trace");
    if (options.snapshotsWritten) names.emplace_back("the snapshots");
    if (options.recordFile && !intoPipe(*options.recordFile)) names.emplace_back("the recording");
    if (options.captureFile && !intoPipe(*options.captureFile)) names.emplace_back("the film");
    if (names.empty()) return "";
    std::string list = names.front();
    for (size_t i = 1; i < names.size(); ++i) list += (i + 1 == names.size() ? " and " : ", ") + names[i];
    return "; " + list + (names.size() == 1 ? " is" : " are") + " complete";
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
    std::unique_ptr<Platform> platform = makePlatform(options);
    if (!platform) return exitBadCommandLine;
    SessionRunner session(sessionOptions(options), std::move(platform));
    // After the back end: the window's library answers SIGINT and SIGTERM itself.
    catchStopSignals();

    // The run is known to start: only now are its files made.
    OutputFiles outputs;
    if (!outputs.open(options, std::cerr)) return exitBadCommandLine;

    int status = 0;
    try {
        status = runOnConsole(session, outputs);
        if (options.verify && status < exitStatusOfSignal(0)) {
            std::cout << "vev: " << options.scriptOrigin << ": "
                      << (checks == 0 ? "it carries no checks, so nothing says it replays as recorded"
                                      : "all " + std::to_string(checks) + (checks == 1 ? " check holds" : " checks hold"))
                      << '\n';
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
    status = outputs.close(status, std::cerr, signal == SIGPIPE);
    if (signal != 0 && status == exitStatusOfSignal(signal))
        std::cerr << "vev: ended by " << signalName(signal)
                  << (signal == SIGPIPE ? " (a pipe it wrote to was closed)" : "")
                  << finishedOutputs(options, signal == SIGPIPE) << '\n';
    return status;
}

} // namespace vev
