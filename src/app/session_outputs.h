#pragma once

// The run's outputs: the trace (--trace), the recording (--record), the film
// (--capture) and what a listener hears (--announce, --speak). Each file
// output is one RunOutput, started on the file OutputFiles opened once the
// run starts, watching the console through the whole run, and finished in
// one place on every way the run ends, so that a recording is always a
// script up to its last whole line and a film a GIF that ends properly.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vev {

class Announcer;
class Console;
class Speech;
class SessionClock;
struct Options;

// What became of an output of the run once it was closed.
struct OutputReport {
    enum class Output { trace, recording, film, announcer };
    Output output;
    bool whole = false;     // written whole; else its complaint has been told
    std::string contents;   // how much it holds: "312 keys, 41 checks"
    std::filesystem::path file;
};

// "1 key", "312 keys".
std::string counted(int64_t count, const std::string& noun);

// Whether `file` could be created for writing, found out without creating
// anything: the complaint, if any.
std::optional<std::string> checkNewFile(const std::filesystem::path& file);

// One file the run writes, as its option names it.
class RunOutput {
public:
    RunOutput(OutputReport::Output output, const char* option, std::filesystem::path file)
        : output_(output), option_(option), file_(std::move(file))
    {
    }
    virtual ~RunOutput() = default;
    RunOutput(const RunOutput&) = delete;
    RunOutput& operator=(const RunOutput&) = delete;

    OutputReport::Output output() const { return output_; }
    const std::filesystem::path& file() const { return file_; }
    // "--record FILE", as every message names it.
    std::string name() const { return std::string(option_) + " " + file_.string(); }

    // Opened after every other output (and the snapshot folder): a new
    // trace file says that everything else is there.
    virtual bool opensLast() const { return false; }
    // Its complaint waits for the end, where after a closed pipe the pipe's
    // own line tells what became of the run (the trace); the others tell
    // theirs as it comes.
    virtual bool silentAfterClosedPipe() const { return false; }

    // Takes over `fd`, a file open for writing and empty. Throws OutputError
    // when it cannot start there (a device that takes no bytes).
    virtual void start(int fd) = 0;
    virtual void observe(Console&) {}
    // The session starts again (a restart in the window), for a new console
    // to observe: a recording starts again too, so that it replays to where
    // the restarted session is; the other outputs go on.
    virtual void startAgain() {}
    // Finishes the output and closes its file: what it holds ("312 keys, 41
    // checks"), or nothing when a write failed during the run, which has
    // said so then. Throws OutputError when it could not be written whole.
    virtual std::optional<std::string> finish() = 0;
    // Closes its file as it is: the run does not begin after all.
    virtual void discard() = 0;

private:
    OutputReport::Output output_;
    const char* option_;
    std::filesystem::path file_;
};

class AnnounceOutput;

class SessionOutputs {
public:
    // The film and the announcer keep the session's time.
    explicit SessionOutputs(const SessionClock& clock);
    ~SessionOutputs();
    SessionOutputs(const SessionOutputs&) = delete;
    SessionOutputs& operator=(const SessionOutputs&) = delete;

    // The file outputs `options` asks for, in the order of
    // OutputReport::Output, none started yet.
    const std::vector<std::unique_ptr<RunOutput>>& choose(const Options& options);

    // Once every file output has started: the announcer when --announce or
    // --speak asks for it, and for --speak the speech, which connects to the
    // speech service on its own thread: the run never waits on the service.
    // What the speech has to say (no service, one that stopped answering)
    // comes as one line on `err`, which is std::cerr, from either thread;
    // the run goes on silent then.
    void startListening(const Options& options, std::ostream& err);
    // Closes them all: the run does not begin after all.
    void discard();

    // Lets the outputs and the announcer watch `console`.
    void observe(Console& console);
    // The session starts again (RunOutput::startAgain), on a console to observe next.
    void startAgain();

    // Finishes and closes them all, adding to `reports`, and gives the speech
    // a moment to hand over its last lines. Returns `status`, or 3 when one
    // could not be written whole (after one line on `err`, unless
    // `closedPipe` silences it: see RunOutput::silentAfterClosedPipe).
    int close(int status, std::ostream& err, bool closedPipe, std::vector<OutputReport>& reports);

private:
    void hear(std::string_view line);

    const SessionClock& clock_;
    std::vector<std::unique_ptr<RunOutput>> files_;
    AnnounceOutput* announceFile_ = nullptr; // among files_
    std::unique_ptr<Speech> speech_;
    std::unique_ptr<Announcer> announcer_;
};

} // namespace vev
