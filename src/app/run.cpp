#include "app/run.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/options.h"
#include "app/session_outputs.h"
#include "backend/headless/headless_backend.h"
#include "backend/window/window_backend.h"
#include "screen/console.h"
#include "shell/shell.h"

namespace vev {

namespace {

constexpr int exitRunFailed = 3;

std::unique_ptr<Backend> makeBackend(const Options& options)
{
    if (options.headless) {
        HeadlessOptions headless;
        headless.script = options.script;
        headless.snapshotDirectory = options.snapshotDirectory;
        headless.finalSnapshot = options.snapshotsGiven;
        headless.clock = options.clock;
        return std::make_unique<HeadlessBackend>(std::move(headless));
    }
    WindowOptions window;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    window.mute = options.mute;
    window.speed = options.speed;
    window.script = options.script;
    window.snapshotDirectory = options.snapshotDirectory;
    window.clock = options.clock;
    std::string error;
    std::unique_ptr<Backend> backend = createWindowBackend(window, error);
    if (!backend) std::cerr << (error.empty() ? "vev: cannot open the window; try --headless" : error) << '\n';
    return backend;
}

int runOnConsole(Backend& backend, std::ostream* trace, SessionOutputs& outputs)
{
    Console console(backend);
    console.setTrace(trace);
    outputs.observe(console);
    try {
        return runProgram(console);
    } catch (const RunEnded& ended) {
        // runProgram handles the end of the run itself; this is a safety net.
        return ended.exitStatus;
    }
}

} // namespace

int runVev(int argc, const char* const argv[])
{
    CommandLine commandLine = readCommandLine(argc, argv, std::cout, std::cerr);
    if (commandLine.exitStatus) return *commandLine.exitStatus;
    const Options& options = commandLine.options;

    // The recording and the film are made first of the run's files.
    SessionOutputs outputs;
    if (!outputs.open(options, std::cerr)) return exitBadCommandLine;

    std::ofstream traceFile;
    if (options.traceFile) {
        traceFile.open(*options.traceFile, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::cerr << "vev: --trace " << options.traceFile->string() << ": cannot write the file\n";
            return exitBadCommandLine;
        }
    }

    std::unique_ptr<Backend> backend = makeBackend(options);
    if (!backend) return exitBadCommandLine;

    int status = 0;
    try {
        status = runOnConsole(*backend, traceFile.is_open() ? &traceFile : nullptr, outputs);
    } catch (const std::exception& error) {
        std::cerr << "vev: " << error.what() << '\n';
        status = exitRunFailed;
    }
    status = outputs.close(status, std::cerr);
    if (traceFile.is_open()) {
        traceFile.close();
        if (!traceFile) {
            std::cerr << "vev: --trace " << options.traceFile->string() << ": the file could not be written whole\n";
            if (status == 0) status = exitRunFailed;
        }
    }
    return status;
}

} // namespace vev
