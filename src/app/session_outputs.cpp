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


} // namespace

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

SessionOutputs::SessionOutputs() = default;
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
    const FilmTiming timing{!options.headless, options.speed > 0 ? options.speed : FilmTiming{}.pollsPerSecond};
    try {
        capture_ = std::make_unique<FilmCapture>(
            std::make_unique<GifFilm>(fd, "--capture " + options.captureFile->string()), timing);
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
        std::string why;
        speech_ = Speech::open(why);
        if (!speech_) err << "vev: --speak: no speech service (" << why << "); the run goes on without speech\n";
        speechErr_ = &err;
    }
    if (announceFile_ || speech_) {
        // A headless run keeps the time of its polls as its film does.
        const AnnounceTiming timing{!options.headless, options.speed > 0 ? options.speed : AnnounceTiming{}.pollsPerSecond};
        announcer_ = std::make_unique<Announcer>([this](std::string_view line) { hear(line); }, timing);
    }
}

void SessionOutputs::hear(std::string_view line)
{
    if (speech_ && !speech_->say(line)) {
        speech_.reset();
        *speechErr_ << "vev: --speak: the speech service went away; the run goes on without speech\n";
    }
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

int SessionOutputs::close(int status, std::ostream& err)
{
    const auto failed = [&](const std::exception& error) {
        err << "vev: " << error.what() << '\n';
        if (status == 0) status = exitRunFailed;
    };
    if (recorder_) {
        try {
            recorder_->finish();
        } catch (const RecordWriteError& error) {
            failed(error);
        }
    }
    if (capture_) {
        try {
            capture_->finish();
        } catch (const FilmWriteError& error) {
            failed(error);
        }
    }
    if (announceFile_) {
        try {
            announceFile_->finish();
        } catch (const AnnounceWriteError& error) {
            failed(error);
        }
    }
    return status;
}

} // namespace vev
