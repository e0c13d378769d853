#pragma once

// The session's recording (--record), film (--capture) and what a listener
// hears (--announce, --speak): started on the files OutputFiles opened once
// the run starts, watching the console
// through the whole run, and
// finished in one place on every way the run ends, so that a recording is
// always a script up to its last whole line and a film a GIF that ends
// properly.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vev {

class Announcer;
class AnnounceFile;
class Console;
class FilmCapture;
class Speech;
class SessionClock;
class SessionRecorder;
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

class SessionOutputs {
public:
    // The recording's film and announcer keep the session's time.
    explicit SessionOutputs(const SessionClock& clock);
    ~SessionOutputs();
    SessionOutputs(const SessionOutputs&) = delete;
    SessionOutputs& operator=(const SessionOutputs&) = delete;

    // Starts the recording, or the film, on `fd`, a file open for writing
    // and empty, which it takes over (and closes on failure). On failure (a
    // device that takes no bytes) writes one line naming the option and file
    // to `err` and returns false (exit status 2: the run has not begun).
    bool startRecording(const Options& options, int fd, std::ostream& err);
    bool startFilm(const Options& options, int fd, std::ostream& err);
    // Starts the announcer when --announce (on `fd`, which it takes over) or
    // --speak asks for it, and for --speak the speech, which connects to the
    // speech service on its own thread: the run never waits on the service.
    // What the speech has to say (no service, one that stopped answering)
    // comes as one line on `err`, which is std::cerr, from either thread;
    // the run goes on silent then.
    void startListening(const Options& options, int fd, std::ostream& err);
    // Closes them all: the run does not begin after all.
    void discard();

    // Lets the recording and the film watch `console`.
    void observe(Console& console);

    // Finishes and closes them all, adding to `reports`, and gives the speech
    // a moment to hand over its last lines. Returns `status`, or
    // 3 when one could not be written whole (after one line on `err`).
    int close(int status, std::ostream& err, std::vector<OutputReport>& reports);

private:
    void hear(std::string_view line);

    const SessionClock& clock_;
    std::unique_ptr<SessionRecorder> recorder_;
    std::unique_ptr<FilmCapture> capture_;
    std::unique_ptr<AnnounceFile> announceFile_;
    std::unique_ptr<Speech> speech_;
    std::unique_ptr<Announcer> announcer_;
};

} // namespace vev
