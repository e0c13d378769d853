#include "app/options.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <utility>
#include <string>
#include <vector>
#include <system_error>

#include "app/help_text.h"
#include "app/output_files.h"
#include "app/output_paths.h"
#include "app/session_outputs.h"
#include "script/clock.h"
#include "script/seek_point.h"
#include "script/session_link.h"

namespace vev {

namespace {

namespace fs = std::filesystem;

// What CLI11 gives before the script and the folder are looked at.
struct RawOptions {
    bool headless = false;
    std::optional<std::string> keys;
    std::optional<std::string> keysFile;
    std::optional<std::string> keysLink;
    std::optional<std::string> seek;
    std::string snapshots = ".";
    std::optional<std::string> trace;
    std::optional<std::string> clock;
    int scale = 0;
    bool fullscreen = false;
    bool mute = false;
    double speed = 0;
    double idleLimit = 2;
    std::optional<std::string> capture;
    std::optional<std::string> record;
    std::optional<std::string> announce;
    bool speak = false;
    std::optional<std::string> link;
    std::string base{defaultLinkBase};
    bool embed = false;
    std::optional<std::string> verify;
    bool quiet = false;
    bool everyPoll = false;
};

const char* const description =
    "Vev: an interactive 3-D wireframe engine on an emulated PC console. Without --headless it opens a window; "
    "with it, the keys come from a key script.";

const char* const synopsis = "vev [OPTIONS]\n"
                             "       vev --link FILE [--base URL] [--speed N] [--embed]\n"
                             "       vev --verify FILE";

// What goes with what, said once rather than as "Excludes:" on every option.
const char* const rules =
    "--keys, --keys-file and --keys-link exclude each other; --seek needs one of them (POINT: mark:NAME, a count of "
    "keyboard reads, or a time such as 90s or 1:30). --scale, --fullscreen, --mute, --speak and --idle-limit need the "
    "window, "
    "not --headless; "
    "headless, --speed sets the pace of a --capture film. --link runs nothing: it takes only --base, --speed "
    "(the replay's pace) and --embed; --verify takes only --quiet and --every-poll. The manual page (man vev) says more.";

// Keeps the text of every refusal in one form: "vev: WHAT: WHY".
struct Refusal {
    std::ostream& err;
    CommandLine operator()(const std::string& what, const std::string& why) const
    {
        err << "vev: " << what << ": " << why << '\n';
        return CommandLine{{}, exitBadCommandLine};
    }
};

std::string clockCheck(const std::string& text)
{
    if (parseClock(text)) return {};
    return "expected HH:MM:SS.CC (hours 00-23, minutes and seconds 00-59, hundredths 00-99), got \"" + text + "\"";
}

// CLI11's own range checks print the whole range of a double; say it plainly.
std::string positiveCheck(const std::string& text)
{
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && value > 0 && std::isfinite(value)) return {};
    } catch (const std::exception&) {
    }
    return "expected a number above 0, got \"" + text + "\"";
}

// A poll every 100 s at the slowest: beyond that a film's time (each poll
// 1/N s) runs out of the range it is counted in, and nobody watches.
constexpr double slowestSpeed = 0.01;

std::string speedCheck(const std::string& text)
{
    if (std::string complaint = positiveCheck(text); !complaint.empty()) return complaint;
    if (std::stod(text) >= slowestSpeed) return {};
    return "expected a number of at least 0.01 (a poll every 100 s), got \"" + text + "\"";
}

void defineOptions(CLI::App& app, RawOptions& raw)
{
    const std::string scripts = "Key scripts", window = "The window", files = "Files written", links = "Links and checks", help = "Help";
    app.formatter(helpFormatter(synopsis, rules));
    app.get_help_ptr()->description("Print this help and exit")->group(help);
    app.add_flag("--headless", raw.headless, "No window: the keys come from the key script alone")->group(scripts);
    auto* keys = app.add_option("--keys", raw.keys, "Type this key script first (its syntax: man vev)")
                     ->type_name("SCRIPT")
                     ->group(scripts);
    auto* keysFile =
        app.add_option("--keys-file", raw.keysFile, "Type the key script in FILE")->type_name("FILE")->group(scripts);
    auto* keysLink = app.add_option("--keys-link", raw.keysLink, "Type the key script of a page link (vev --link's)")
                         ->type_name("LINK")
                         ->group(scripts);
    app.add_option("--seek", raw.seek, "Play the key script up to POINT and no further")
        ->type_name("POINT")
        ->group(scripts);
    keys->excludes(keysFile);
    keys->excludes(keysLink);
    keysFile->excludes(keysLink);
    app.add_option("--clock", raw.clock, "Fix the time of day the program reads")
        ->type_name("HH:MM:SS.CC")
        ->check(CLI::Validator(clockCheck, "", "clock"))
        ->group(scripts);
    auto* scale = app.add_option("--scale", raw.scale, "A window of N times 320 x 240, N from 1 to 16")
                      ->type_name("N")
                      ->check(CLI::Validator(
                          [](const std::string& text) {
                              return CLI::Range(1, 16)(text).empty()
                                         ? std::string()
                                         : "expected a whole number from 1 to 16, got \"" + text + "\"";
                          },
                          "", "scale"))
                      ->group(window);
    auto* fullscreen = app.add_flag("--fullscreen", raw.fullscreen, "Start in desktop fullscreen")->group(window);
    auto* speak = app.add_flag("--speak", raw.speak, "Say what a listener hears (speech-dispatcher)")->group(window);
    auto* mute = app.add_flag("--mute", raw.mute, "No bell when a key would overfill a line")->group(window);
    app.add_option("--speed", raw.speed, "At most N keyboard polls a second (default: no limit)")
        ->type_name("N")
        ->check(CLI::Validator(speedCheck, "", "speed"))
        ->group(window);
    auto* idleLimit = app.add_option("--idle-limit", raw.idleLimit, "The longest pause of a replay (default 2; 0: none)")
                          ->type_name("SECONDS")
                          ->check(CLI::Validator(
                              [](const std::string& text) {
                                  return text == "0" || positiveCheck(text).empty()
                                             ? std::string()
                                             : "expected a number of seconds, 0 or more, got \"" + text + "\"";
                              },
                              "", "idle-limit"))
                          ->group(window);
    app.add_option("--snapshots", raw.snapshots, "Folder of {shot NAME} (default .); given, \"final\" too")
        ->type_name("DIR")
        ->group(files);
    app.add_option("--trace", raw.trace, "One line per console operation")->type_name("FILE")->group(files);
    app.add_option("--record", raw.record, "The session as a key script that replays it")
        ->type_name("FILE")
        ->group(files);
    app.add_option("--capture", raw.capture, "A film of the run, an animated GIF of 640 x 480")
        ->type_name("FILE.gif")
        ->group(files);
    app.add_option("--announce", raw.announce, "The lines a listener hears, as they come")
        ->type_name("FILE")
        ->group(files);
    app.add_flag("--quiet", raw.quiet, "Nothing said of the files written, nor of progress")->group(files);
    app.add_flag("--every-poll", raw.everyPoll, "Run a still scene's every pass, none skipped")
        ->group(files);
    auto* link = app.add_option("--link", raw.link, "Print the page's link that replays the recording FILE")
                     ->type_name("FILE")
                     ->group(links);
    app.add_option("--base", raw.base, "The page's address (default " + std::string(defaultLinkBase) + ")")
        ->type_name("URL")
        ->needs(link)
        ->group(links);
    app.add_flag("--embed", raw.embed, "An iframe's HTML that shows the link in another page")
        ->needs(link)
        ->group(links);
    auto* verify = app.add_option("--verify", raw.verify, "Replay the recording FILE (or a link) to check it")
                       ->type_name("FILE")
                       ->group(links);
    app.set_version_flag("--version", "vev 1.0", "Print the version and exit")->group(help);
    // A link is made, or a recording verified, instead of a run: the run's
    // options would do nothing.
    for (const char* runOption : {"--headless", "--keys", "--keys-file", "--keys-link", "--seek", "--snapshots", "--trace",
                                  "--clock", "--scale", "--fullscreen", "--mute", "--record", "--capture", "--announce",
                                  "--speak", "--idle-limit"}) {
        link->excludes(runOption);
        verify->excludes(runOption);
    }
    verify->excludes(link);
    verify->excludes("--speed");
    // A link is all --link says; --verify's progress is quieted.
    link->excludes("--quiet");
    link->excludes("--every-poll");
    // The window's options would silently do nothing without a window;
    // --speed also sets the pace of a headless film (checked after parsing).
    for (auto* windowOnly : {scale, fullscreen, mute, speak, idleLimit}) windowOnly->excludes("--headless");
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        const std::string hint = dynamic_cast<const CLI::ExtrasError*>(&error) ? mistypedOptionHint(*failed) : "";
        return "vev: " + std::string(error.what()) + hint + " (see vev --help)\n";
    });
}

// The longest key script vev reads, the longest a link carries: far beyond
// any session typed by hand (an hour of held keys in the window is a few
// megabytes), and a bound for a file that never ends (/dev/zero).
constexpr size_t longestScriptFile = longestLinkedScript;

// The file's text, at most `longest` bytes of it: nothing when it cannot be
// read (`error` says why), `tooLong` when it holds more.
struct FileText {
    std::optional<std::string> text;
    bool tooLong = false;
    int error = 0;
};

// Read in blocks into a text that does not grow by doubling: a long
// recorded session is tens of megabytes.
FileText readOpenFile(int fd, size_t longest)
{
    struct stat status {};
    const bool sized = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (sized && static_cast<uintmax_t>(status.st_size) > longest) return {std::nullopt, true, 0};
    std::string text;
    if (sized) text.reserve(static_cast<size_t>(status.st_size));
    std::vector<char> block(65536);
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got == 0) return {std::move(text), false, 0};
        if (got < 0) {
            if (errno == EINTR) continue;
            return {std::nullopt, false, errno};
        }
        if (text.size() + static_cast<size_t>(got) > longest) return {std::nullopt, true, 0};
        text.append(block.data(), static_cast<size_t>(got));
    }
}

FileText readWholeFile(const fs::path& file, size_t longest)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {std::nullopt, false, errno};
    FileText read = readOpenFile(fd, longest);
    ::close(fd);
    return read;
}

// "line L, column C" of a 1-based character position, for scripts in files.
std::string lineAndColumn(const std::string& text, size_t position)
{
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i + 1 < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What can be told about a snapshot folder without creating anything: it
// must be a folder, or be missing with its parent there (a missing parent is
// more likely a typo). The folder is made and tried once the run starts.
std::optional<std::string> snapshotFolderComplaint(const fs::path& directory)
{
    std::error_code error;
    if (directory.empty()) return "no folder given";
    if (fs::exists(directory, error)) {
        if (!fs::is_directory(directory, error)) return "not a folder";
        return std::nullopt;
    }
    if (!fs::is_directory(outputParentFolder(directory), error))
        return "the folder does not exist, nor does its parent folder";
    return std::nullopt;
}

// The film formats vev writes are GIF alone.
std::optional<std::string> filmNameComplaint(const fs::path& file)
{
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".gif") return std::nullopt;
    return "a film is written as a GIF: give a name ending in .gif";
}

// A script's text parsed as a key file's is: errors by line and column.
ScriptFile parseScriptFile(std::string text)
{
    ScriptFile read;
    read.text = std::move(text);
    try {
        read.script = parseKeyScript(read.text);
    } catch (const KeyScriptError& error) {
        read.complaint = lineAndColumn(read.text, error.position) + " (character " + std::to_string(error.position) +
                         "): " + error.reason;
    }
    return read;
}

// The script a page link carries, read whole or refused, then parsed as the
// key file it was recorded as.
ScriptFile readScriptLink(const std::string& link)
{
    LinkReading reading = readSessionLink(link);
    if (reading.problem != LinkProblem::None) return ScriptFile{{}, {}, linkProblemText(reading.problem)};
    return parseScriptFile(std::move(reading.script));
}

// vev --verify FILE or LINK: the script of a recording, or of a link to the
// page (an address with #r=, or just the fragment), replayed headless.
CommandLine verifyCommandLine(const RawOptions& raw, const Refusal& refuse)
{
    const std::string& given = *raw.verify;
    Options options;
    options.verify = true;
    options.headless = true;
    options.quiet = raw.quiet;
    options.everyPoll = raw.everyPoll;
    const bool link = given.starts_with("http://") || given.starts_with("https://") || given.starts_with("#r=") ||
                      given.starts_with("r=");
    if (link && !fs::exists(given)) {
        ScriptFile read = readScriptLink(given);
        // A link's fault is the link's; a script's fault is in the link's session.
        if (read.complaint) return refuse(read.text.empty() ? "--verify" : "--verify the link's session", *read.complaint);
        options.scriptOrigin = "--verify the link's session";
        options.script = std::move(read.script);
        return CommandLine{std::move(options), std::nullopt};
    }
    options.scriptOrigin = "--verify " + given;
    ScriptFile file = readScriptFile(given);
    if (file.complaint) return refuse(options.scriptOrigin, *file.complaint);
    options.script = std::move(file.script);
    return CommandLine{std::move(options), std::nullopt};
}

// Cuts the script at POINT: headless it then writes the moment as the
// snapshot seek; the window goes on live from there.
std::optional<std::string> seekInto(Options& options, const std::string& text)
{
    const std::optional<SeekPoint> point = parseSeekPoint(text);
    if (!point)
        return "expected mark:NAME, a count of keyboard reads (such as 1200) or a time (such as 90s or 1:30)";
    SeekCut cut = cutAtSeekPoint(options.script, *point,
                                 options.headless ? std::optional<std::string_view>(seekShotName) : std::nullopt);
    if (cut.complaint) return cut.complaint;
    options.script = std::move(cut.script);
    options.seek = text;
    return std::nullopt;
}

} // namespace

ScriptFile readScriptFile(const std::string& file)
{
    FileText text = readWholeFile(file, longestScriptFile);
    if (text.tooLong)
        return ScriptFile{{}, {}, "longer than a key script may be (" + std::to_string(longestScriptFile) + " bytes, 64 MiB)"};
    if (!text.text) {
        // "-" is a name like any other here; standard input has its own.
        const bool dash = file == "-" && text.error == ENOENT;
        return ScriptFile{{}, {}, std::string("cannot read the file: ") + std::strerror(text.error) +
                                      (dash ? " (standard input is read as /dev/stdin)" : "")};
    }
    return parseScriptFile(std::move(*text.text));
}

CommandLine readCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err)
{
    CLI::App app(description, "vev");
    RawOptions raw;
    defineOptions(app, raw);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 has its own exit codes; ours are 0 for help and version, 2 for the rest.
        const int status = app.exit(error, out, err);
        return CommandLine{{}, status == 0 ? 0 : exitBadCommandLine};
    }

    const Refusal refuse{err};
    if (raw.link) {
        Options options;
        options.link = LinkRequest{*raw.link, raw.base, std::nullopt, raw.embed};
        if (app.count("--speed") > 0) options.link->speed = raw.speed;
        return CommandLine{std::move(options), std::nullopt};
    }
    if (raw.verify) return verifyCommandLine(raw, refuse);
    Options options;
    options.headless = raw.headless;
    options.scale = raw.scale;
    options.fullscreen = raw.fullscreen;
    options.mute = raw.mute;
    options.speed = raw.speed;
    options.idleLimit = raw.idleLimit;
    options.snapshotDirectory = raw.snapshots;
    options.snapshotsGiven = app.count("--snapshots") > 0;
    if (raw.trace) options.traceFile = *raw.trace;
    if (raw.clock) options.clock = parseClock(*raw.clock);
    if (raw.capture) options.captureFile = *raw.capture;
    if (raw.record) options.recordFile = *raw.record;
    if (raw.announce) options.announceFile = *raw.announce;
    options.speak = raw.speak;
    options.quiet = raw.quiet;
    options.everyPoll = raw.everyPoll;
    if (options.speak && !VEV_HAS_SPEECH) return refuse("--speak", "speech is not in this build (VEV_SPEECH=OFF)");
    if (options.headless && app.count("--speed") > 0 && !options.captureFile)
        return refuse("--speed", "without the window it sets only the pace of a film: give --capture too");

    // Found out before anything is made, and first: the run's own files.
    if (options.recordFile) {
        if (auto complaint = checkNewFile(*options.recordFile))
            return refuse("--record " + options.recordFile->string(), *complaint);
    }
    if (options.captureFile) {
        // A film is a GIF whatever its name: a name that says otherwise misleads.
        if (auto complaint = filmNameComplaint(*options.captureFile))
            return refuse("--capture " + options.captureFile->string(), *complaint);
        if (auto complaint = checkNewFile(*options.captureFile))
            return refuse("--capture " + options.captureFile->string(), *complaint);
    }
    if (options.announceFile) {
        if (auto complaint = checkNewFile(*options.announceFile))
            return refuse("--announce " + options.announceFile->string(), *complaint);
    }

    if (raw.keys) {
        try {
            options.script = parseKeyScript(*raw.keys);
            options.scriptOrigin = "--keys";
        } catch (const KeyScriptError& error) {
            return refuse("--keys", error.what());
        }
    } else if (raw.keysFile) {
        ScriptFile file = readScriptFile(*raw.keysFile);
        if (file.complaint) return refuse("--keys-file " + *raw.keysFile, *file.complaint);
        options.script = std::move(file.script);
        options.keysFile = *raw.keysFile;
        options.scriptOrigin = "--keys-file " + *raw.keysFile;
    } else if (raw.keysLink) {
        ScriptFile file = readScriptLink(*raw.keysLink);
        if (file.complaint) return refuse("--keys-link", *file.complaint);
        options.script = std::move(file.script);
        options.scriptOrigin = "--keys-link's session";
    }

    if (raw.seek) {
        if (!raw.keys && !raw.keysFile && !raw.keysLink)
            return refuse("--seek " + *raw.seek, "there is nothing to seek in: give --keys, --keys-file or --keys-link");
        if (auto complaint = seekInto(options, *raw.seek)) return refuse("--seek " + *raw.seek, *complaint);
    }

    // Not refused: a run to the first screen is a way to see it, with --snapshots.
    if (options.headless && !raw.keys && !raw.keysFile && !raw.keysLink)
        err << "vev: no key script (--keys, --keys-file or --keys-link): the headless run ends at the first key it "
               "waits for\n";

    options.snapshotsWritten = options.snapshotsGiven || hasShots(options.script);
    if (options.snapshotsWritten) {
        if (auto complaint = snapshotFolderComplaint(options.snapshotDirectory))
            return refuse("--snapshots " + options.snapshotDirectory.string(), *complaint);
    }
    if (options.traceFile) {
        if (auto complaint = checkNewFile(*options.traceFile))
            return refuse("--trace " + options.traceFile->string(), *complaint);
    }
    if (auto clash = outputClash(options)) {
        err << "vev: " << *clash << '\n';
        return CommandLine{{}, exitBadCommandLine};
    }
    return CommandLine{std::move(options), std::nullopt};
}

} // namespace vev
