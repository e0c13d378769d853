#include "app/session_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "announce/announce_file.h"
#include "announce/announcer.h"
#include "announce/speech.h"
#include "app/options.h"
#include "app/output_paths.h"
#include "output/film_capture.h"
#include "record/session_recorder.h"
#include "screen/console.h"
#include "base/exit_status.h"

namespace vev {

namespace fs = std::filesystem;

namespace {

// One line of standard error for what the speech has to say. It may come
// from the speech's thread: std::cerr takes whole writes from any thread.
std::string speechNewsLine(SpeechNews news, std::string_view detail, const SpeechLimits& limits)
{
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

} // namespace

std::string counted(int64_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::optional<std::string> checkNewFile(const fs::path& file)
{
    std::error_code error;
    if (file.empty()) return "no file given";
    if (fs::exists(file, error)) {
        if (fs::is_directory(file, error)) return "is a folder, not a file";
        if (::access(file.c_str(), W_OK) != 0) return std::string("cannot write the file: ") + std::strerror(errno);
        return std::nullopt;
    }
    // A dangling symbolic link: the file would be made where it points.
    const bool link = fs::is_symlink(fs::symlink_status(file, error));
    const fs::path folder = link ? reachedPath(file).parent_path()
                                 : (file.has_parent_path() ? file.parent_path() : fs::path("."));
    const std::string named = "the folder " + folder.string() + (link ? " the link points into" : "");
    if (!fs::is_directory(folder, error)) return named + " does not exist";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot create the file in " + named + ": " + std::strerror(errno);
    return std::nullopt;
}

SessionOutputs::SessionOutputs(const SessionClock& clock) : clock_(clock) {}
SessionOutputs::~SessionOutputs() = default;

bool SessionOutputs::startRecording(const Options& options, int fd, std::ostream& err)
{
    const std::string heading = recordingHeading(options.headless ? "headless" : "in the window");
    try {
        recorder_ = std::make_unique<SessionRecorder>(fd, "--record " + options.recordFile->string(), heading);
    } catch (const RecordWriteError& error) {
        err << "vev: " << error.what() << '\n';
        return false;
    }
    return true;
}

bool SessionOutputs::startFilm(const Options& options, int fd, std::ostream& err)
{
    try {
        capture_ = std::make_unique<FilmCapture>(
            std::make_unique<GifFilm>(fd, "--capture " + options.captureFile->string()), clock_);
    } catch (const FilmWriteError& error) {
        err << "vev: " << error.what() << '\n';
        return false;
    }
    return true;
}

void SessionOutputs::startListening(const Options& options, int fd, std::ostream& err)
{
    if (fd >= 0) announceFile_ = std::make_unique<AnnounceFile>(fd, "--announce " + options.announceFile->string());
    if (options.speak) {
        const SpeechLimits limits;
        speech_ = std::make_unique<Speech>(
            speechDispatcher(limits),
            [&err, limits](SpeechNews news, std::string_view detail) {
                const std::string line = "vev: --speak: " + speechNewsLine(news, detail, limits) + '\n';
                err.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
            },
            limits);
    }
    if (announceFile_ || speech_) {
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
    recorder_.reset();
    capture_.reset();
    announcer_.reset();
    announceFile_.reset();
    speech_.reset();
}

void SessionOutputs::observe(Console& console)
{
    if (recorder_) console.addObserver(*recorder_);
    if (capture_) console.addObserver(*capture_);
    if (announcer_) console.addObserver(*announcer_);
}

int SessionOutputs::close(int status, std::ostream& err, std::vector<OutputReport>& reports)
{
    // Runs `finish`, then asks `contents` what the output holds: nothing
    // when a write failed during the run (which has said so).
    const auto closeOne = [&](OutputReport::Output output, auto finish, auto contents) {
        OutputReport report{output, true, {}, {}};
        try {
            finish();
            const std::optional<std::string> held = contents();
            report.whole = held.has_value();
            report.contents = held.value_or("");
        } catch (const std::runtime_error& error) {
            err << "vev: " << error.what() << '\n';
            if (status == 0) status = exitRunFailed;
            report.whole = false;
        }
        reports.push_back(std::move(report));
    };
    if (recorder_)
        closeOne(OutputReport::Output::recording, [&] { recorder_->finish(); }, [&]() -> std::optional<std::string> {
            if (recorder_->failed()) return std::nullopt;
            return counted(recorder_->keysRecorded(), "key") + ", " + counted(recorder_->checksRecorded(), "check");
        });
    if (capture_)
        closeOne(OutputReport::Output::film, [&] { capture_->finish(); }, [&]() -> std::optional<std::string> {
            if (capture_->failed()) return std::nullopt;
            const int64_t tenths = (capture_->hundredths() + 5) / 10;
            return counted(capture_->frames(), "frame") + ", " + std::to_string(tenths / 10) + "." +
                   std::to_string(tenths % 10) + " s";
        });
    if (announceFile_)
        closeOne(OutputReport::Output::announcer, [&] { announceFile_->finish(); },
                 [&]() -> std::optional<std::string> {
                     if (announceFile_->failed()) return std::nullopt;
                     return counted(announceFile_->lines(), "line");
                 });
    if (speech_) speech_->finish();
    return status;
}

} // namespace vev
