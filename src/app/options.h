#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "base/exit_status.h"
#include "script/key_script.h"

namespace vev {

// vev --link FILE [--base URL] [--speed N] [--embed], as the command line
// gives it: the job (run.cpp) reads the file and makes the link.
struct LinkRequest {
    std::string file;
    std::string base;
    std::optional<double> speed; // --speed, when given
    bool embed = false;          // the HTML of a frame that shows the link, not the link
};

// Everything the command line sets, checked and ready for the run.
struct Options {
    bool headless = false;
    KeyScript script;                                // from --keys or --keys-file
    std::optional<std::filesystem::path> keysFile;   // --keys-file: read, so never written by the run
    std::filesystem::path snapshotDirectory = ".";
    bool snapshotsGiven = false;                     // --snapshots was given: write "final" too
    bool snapshotsWritten = false;                   // --snapshots or a {shot}: the folder is needed
    std::optional<std::filesystem::path> traceFile;
    std::optional<double> clock;                     // seconds since midnight
    int scale = 0;                                   // 0: the window's default size
    bool fullscreen = false;
    bool mute = false;                               // the window: no bell
    double speed = 0;                                // keyboard polls per second; 0: no limit
    double idleLimit = 2;                            // the window's replay: the longest pause kept (0: none)
    std::optional<std::filesystem::path> captureFile;
    std::optional<std::filesystem::path> recordFile;
    std::optional<std::filesystem::path> announceFile; // the lines a listener hears
    bool speak = false;                              // the window: say them through speech-dispatcher
    std::optional<LinkRequest> link;                 // --link: a link to print instead of a run
    std::string scriptOrigin;                        // where the script came from, as messages name it
    bool verify = false;                             // --verify: replay to check, write nothing, say how it went
    bool quiet = false;                              // --quiet: nothing said of what the run wrote, nor how far it is
    bool everyPoll = false;                          // --every-poll: a still loop's passes are run, not skipped
    std::optional<std::string> seek;                 // --seek POINT, as given: the script was cut there
};

// Either the options to run with, or the status to exit with at once (after
// --help or --version, or a refused command line).
struct CommandLine {
    Options options;
    std::optional<int> exitStatus;
};

// Parses and checks the whole command line before anything runs: the options,
// the key script (read from its file if need be), the clock, the trace file's
// folder and, when snapshots will be written, the snapshot folder (there, or
// only itself missing). It creates nothing: the output files are made once the
// run starts (OutputFiles). Help and version go to `out`, every complaint to
// `err` as one line naming the option or file; a refused command line has
// exit status 2.
CommandLine readCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

// A key file read and parsed, or why not (the complaint names the line and
// column of a script error).
struct ScriptFile {
    std::string text;
    KeyScript script;
    std::optional<std::string> complaint;
};
ScriptFile readScriptFile(const std::string& file);

} // namespace vev
