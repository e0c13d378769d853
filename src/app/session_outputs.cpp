/*
 * Builds the run's output objects from the options and drives them as a group. choose() makes them
 * unstarted, start() gives one its open descriptor and creates the writer behind it, observe()
 * ties that writer to a console, and finish() or discard() ends it. The writers are used without a
 * null check, so start() must come before observe(), startAgain() and finish(). Lines for a
 * listener take another path: one Announcer watches the console and passes its lines to hear(),
 * which hands them to the speech and the announce file.
 */
#include "app/session_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "announce/announce_file.h"
#include "announce/announcer.h"
#include "announce/speech.h"
#include "app/options.h"
#include "app/output_paths.h"
#include "app/trace_file.h"
#include "base/exit_status.h"
#include "output/film_capture.h"
#include "record/session_recorder.h"
#include "screen/console.h"
#include "writer/output_error.h"

namespace vev {

namespace fs = std::filesystem;

namespace {

#if VEV_HAS_SPEECH
// One line of standard error for what the speech has to say. It may come
// from the speech's thread: std::cerr takes whole writes from any thread.
std::string speechNewsLine(SpeechNews news, std::string_view detail, const SpeechLimits& limits)
{
    // The cast drops the fraction: a limit of 2.5 is told as "2 s".
    const auto seconds = [](double value) { return std::to_string(static_cast<int>(value)) + " s"; };
    const std::string silent = "; the run goes on without speech";
    switch (news) {
    case SpeechNews::NoService: return "no speech service (" + std::string(detail) + ")" + silent;
    case SpeechNews::WentAway: return "the speech service went away" + silent;
    case SpeechNews::NoAnswer: return "the speech service did not answer within " + seconds(limits.answerSeconds) + silent;
    case SpeechNews::Behind: return "speech is behind: the oldest lines not yet said are left out";
    case SpeechNews::LeftUnsaid:
        return "the speech service did not take the last " + std::string(detail) + " lines within " +
               seconds(limits.drainSeconds) + " of the end; they are not said";
    }
    return {};
}

// The speech for --speak, telling `err` its news. A build without the
// speech refused --speak on the command line.
std::unique_ptr<Speech> startSpeech(std::ostream& err)
{
    const SpeechLimits limits;
    // The callback may run on the speech's thread after this function has returned, so it holds
    // its own copy of the limits. It holds `err` by reference, so the stream must outlive the
    // Speech.
    return std::make_unique<Speech>(
        speechDispatcher(limits),
        [&err, limits](SpeechNews news, std::string_view detail) {
            // Put together first and sent in one write: several << calls would let another
            // thread's output in between.
            const std::string line = "vev: --speak: " + speechNewsLine(news, detail, limits) + '\n';
            err.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
        },
        limits);
}
#else
std::unique_ptr<Speech> startSpeech(std::ostream&) { return nullptr; }
#endif

// The trace: the console writes it, operation by operation, with nothing
// before the run.
class TraceOutput final : public RunOutput {
public:
    explicit TraceOutput(const fs::path& file) : RunOutput(OutputReport::Output::trace, "--trace", file) {}

    bool opensLast() const override { return true; }
    bool silentAfterClosedPipe() const override { return true; }
    void start(int fd) override { trace_ = std::make_unique<TraceFile>(fd, name()); }
    // The trace does not override startAgain(), so after a restart the next console is given the
    // same stream and the trace goes on in one file.
    void observe(Console& console) override { console.setTrace(&trace_->stream()); }
    std::optional<std::string> finish() override
    {
        trace_->finish();
        return counted(trace_->lines(), "operation");
    }
    void discard() override { trace_.reset(); }

private:
    std::unique_ptr<TraceFile> trace_;
};

class RecordingOutput final : public RunOutput {
public:
    RecordingOutput(const fs::path& file, bool headless, const SessionClock& clock)
        : RunOutput(OutputReport::Output::recording, "--record", file), headless_(headless), clock_(clock)
    {
    }

    void start(int fd) override
    {
        recorder_ = std::make_unique<SessionRecorder>(fd, name(), recordingHeading(headless_ ? "headless" : "in the window"));
        // A headless session has no time of its own to keep: its keys come
        // as fast as it reads them.
        if (clock_.realTime()) recorder_->keepTime([&clock = clock_] { return clock.keyTime(); });
    }
    void observe(Console& console) override
    {
        // After a restart that could not be recorded the new console is not watched; otherwise its
        // keys would land behind those of the session before. The old recorder stays, for finish()
        // to close.
        if (!stopped_) console.addObserver(*recorder_);
    }
    // A file that cannot be emptied (a pipe) keeps the session up to the
    // restart, and records no more.
    void startAgain() override
    {
        const std::optional<int> fd = recorder_->emptiedForRestart();
        if (!fd) {
            // `stopped_` is still false at the first such restart only, so the line is told once
            // however often the session starts again.
            if (!stopped_)
                std::cerr << "vev: " << name() << ": the session started again, which a pipe cannot record; "
                          << "it keeps the session up to there\n";
            stopped_ = true;
            return;
        }
        // Going through start() gives the new recorder its heading and clock again. finish() then
        // counts the keys and checks of this recorder only.
        start(*fd);
    }
    std::optional<std::string> finish() override
    {
        recorder_->finish();
        if (recorder_->failed()) return std::nullopt;
        return counted(recorder_->keysRecorded(), "key") + ", " + counted(recorder_->checksRecorded(), "check");
    }
    void discard() override { recorder_.reset(); }

private:
    bool headless_;
    const SessionClock& clock_;
    std::unique_ptr<SessionRecorder> recorder_;
    bool stopped_ = false; // by a restart it could not record
};

class FilmOutput final : public RunOutput {
public:
    FilmOutput(const fs::path& file, const SessionClock& clock)
        : RunOutput(OutputReport::Output::film, "--capture", file), clock_(clock)
    {
    }

    void start(int fd) override
    {
        capture_ = std::make_unique<FilmCapture>(std::make_unique<GifFilm>(fd, name()), clock_);
    }
    void observe(Console& console) override { console.addObserver(*capture_); }
    std::optional<std::string> finish() override
    {
        capture_->finish();
        if (capture_->failed()) return std::nullopt;
        // Rounds hundredths to the nearest tenth in whole numbers: 1234 gives 123, told as "12.3
        // s", and 1235 gives 124, told as "12.4 s".
        const int64_t tenths = (capture_->hundredths() + 5) / 10;
        return counted(capture_->frames(), "frame") + ", " + std::to_string(tenths / 10) + "." +
               std::to_string(tenths % 10) + " s";
    }
    void discard() override { capture_.reset(); }

private:
    const SessionClock& clock_;
    std::unique_ptr<FilmCapture> capture_;
};

} // namespace

// The announcer's lines as a file: the announcer (SessionOutputs') hands
// them over, as it does to the speech; nothing before the run.
class AnnounceOutput final : public RunOutput {
public:
    explicit AnnounceOutput(const fs::path& file) : RunOutput(OutputReport::Output::announcer, "--announce", file) {}

    void start(int fd) override { file_ = std::make_unique<AnnounceFile>(fd, name()); }
    std::optional<std::string> finish() override
    {
        file_->finish();
        if (file_->failed()) return std::nullopt;
        return counted(file_->lines(), "line");
    }
    void discard() override { file_.reset(); }

    // Not part of RunOutput: hear() reaches it through SessionOutputs' typed pointer, which is why
    // the header declares this class and it stands outside the unnamed namespace.
    void write(std::string_view line) { file_->write(line); }

private:
    std::unique_ptr<AnnounceFile> file_;
};

std::string counted(int64_t count, const std::string& noun)
{
    // Only 1 is singular, so 0 gives "0 keys". The plural just adds an s, so the noun must be one
    // that takes it.
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::optional<std::string> checkNewFile(const fs::path& file)
{
    // Passed so that the file system queries do not throw; one that fails answers false and the
    // checks below go on from there.
    std::error_code error;
    if (file.empty()) return "no file given";
    if (fs::exists(file, error)) {
        if (fs::is_directory(file, error)) return "is a folder, not a file";
        if (::access(file.c_str(), W_OK) != 0) return std::string("cannot write the file: ") + std::strerror(errno);
        return std::nullopt;
    }
    // A dangling symbolic link: the file would be made where it points.
    const bool link = fs::is_symlink(fs::symlink_status(file, error));
    // A bare name such as "a.gif" has an empty parent path, which would be refused as a missing
    // folder, so "." stands in for it.
    const fs::path folder = link ? reachedPath(file).parent_path()
                                 : (file.has_parent_path() ? file.parent_path() : fs::path("."));
    const std::string named = "the folder " + folder.string() + (link ? " the link points into" : "");
    if (!fs::is_directory(folder, error)) return named + " does not exist";
    // Making a file takes both rights on the folder: to write its entries and to search it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot create the file in " + named + ": " + std::strerror(errno);
    return std::nullopt;
}

SessionOutputs::SessionOutputs(const SessionClock& clock) : clock_(clock) {}
// Defined here because the header only declares Speech and Announcer, and unique_ptr needs the
// whole type to delete them.
SessionOutputs::~SessionOutputs() = default;

const std::vector<std::unique_ptr<RunOutput>>& SessionOutputs::choose(const Options& options)
{
    if (options.traceFile) files_.push_back(std::make_unique<TraceOutput>(*options.traceFile));
    if (options.recordFile) files_.push_back(std::make_unique<RecordingOutput>(*options.recordFile, options.headless, clock_));
    if (options.captureFile) files_.push_back(std::make_unique<FilmOutput>(*options.captureFile, clock_));
    if (options.announceFile) {
        auto announce = std::make_unique<AnnounceOutput>(*options.announceFile);
        // Taken before the move empties `announce`. The object itself stays where it is, so the
        // pointer holds as long as `files_` keeps it.
        announceFile_ = announce.get();
        files_.push_back(std::move(announce));
    }
    return files_;
}

void SessionOutputs::startListening(const Options& options, std::ostream& err)
{
    if (options.speak) speech_ = startSpeech(err);
    if (announceFile_ || speech_) {
        // One announcer serves both listeners, so they get the same lines. It must exist before
        // observe(), which skips a missing one.
        announcer_ = std::make_unique<Announcer>([this](std::string_view line) { hear(line); }, clock_);
    }
}

void SessionOutputs::hear(std::string_view line)
{
    if (speech_) speech_->say(line);
    if (announceFile_) announceFile_->write(line);
}

void SessionOutputs::discard()
{
    // The announcer goes first, since its callback reaches into the speech and the announce file.
    announcer_.reset();
    for (const auto& output : files_) output->discard();
    speech_.reset();
}

void SessionOutputs::observe(Console& console)
{
    for (const auto& output : files_) output->observe(console);
    if (announcer_) console.addObserver(*announcer_);
}

void SessionOutputs::startAgain()
{
    // Comes before observe() on the new console: a recording may replace its recorder here, and
    // one registered earlier would be destroyed while still watched.
    for (const auto& output : files_) output->startAgain();
}

int SessionOutputs::close(int status, std::ostream& err, bool closedPipe, std::vector<OutputReport>& reports)
{
    for (const auto& output : files_) {
        OutputReport report{output->output(), false, {}, output->file()};
        // Caught for each output, so that one that fails does not keep those after it from being
        // finished.
        try {
            const std::optional<std::string> held = output->finish();
            report.whole = held.has_value();
            report.contents = held.value_or("");
        } catch (const OutputError& error) {
            if (!closedPipe || !output->silentAfterClosedPipe()) {
                err << "vev: " << error.what() << '\n';
                // A status already set stays: 1 remains 1, and only 0 turns into the failure.
                if (status == 0) status = exitRunFailed;
            }
        }
        reports.push_back(std::move(report));
    }
    // Comes after the files, so that waiting for the speech service does not hold them open.
    if (speech_) speech_->finish();
    return status;
}

} // namespace vev
