#include "app/session_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "announce/announce_file.h"
#include "announce/announcer.h"
#include "announce/speech.h"
#include "app/options.h"
#include "screen/exit_status.h"
#include "output/film_capture.h"
#include "record/session_recorder.h"
#include "screen/console.h"

namespace vev {

namespace fs = std::filesystem;

namespace {

// Opened by hand, not by giflib, whose own opening makes the file 0600: a
// film is an ordinary file, readable as the umask allows.
int createFile(const fs::path& file) { return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }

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
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error)) return "the folder " + folder.string() + " does not exist";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot create the file in " + folder.string() + ": " + std::strerror(errno);
    return std::nullopt;
}

SessionOutputs::SessionOutputs() = default;
SessionOutputs::~SessionOutputs() = default;

bool SessionOutputs::open(const Options& options, std::ostream& err)
{
    std::vector<fs::path> created;
    // The run does not begin after all: nothing it made stays behind.
    const auto removeCreated = [&] {
        recorder_.reset();
        capture_.reset();
        announcer_.reset();
        announceFile_.reset();
        speech_.reset();
        std::error_code ignored;
        for (const fs::path& file : created) fs::remove(file, ignored);
        return false;
    };
    const auto refuse = [&](const std::string& option, const fs::path& file) {
        err << "vev: " << option << " " << file.string() << ": cannot create the file: " << std::strerror(errno) << '\n';
        return removeCreated();
    };
    const auto unwritable = [&](const std::exception& error) {
        err << "vev: " << error.what() << '\n';
        return removeCreated();
    };
    if (options.recordFile) {
        const int fd = createFile(*options.recordFile);
        if (fd < 0) return refuse("--record", *options.recordFile);
        created.push_back(*options.recordFile);
        const std::string heading = recordingHeading(options.headless ? "headless" : "in the window");
        try {
            recorder_ = std::make_unique<SessionRecorder>(fd, "--record " + options.recordFile->string(), heading);
        } catch (const RecordWriteError& error) {
            return unwritable(error);
        }
    }
    if (options.captureFile) {
        const int fd = createFile(*options.captureFile);
        if (fd < 0) return refuse("--capture", *options.captureFile);
        created.push_back(*options.captureFile);
        const FilmTiming timing{!options.headless, options.speed > 0 ? options.speed : FilmTiming{}.pollsPerSecond};
        try {
            capture_ = std::make_unique<FilmCapture>(
                std::make_unique<GifFilm>(fd, "--capture " + options.captureFile->string()), timing);
        } catch (const FilmWriteError& error) {
            return unwritable(error);
        }
    }
    if (options.announceFile) {
        const int fd = createFile(*options.announceFile);
        if (fd < 0) return refuse("--announce", *options.announceFile);
        created.push_back(*options.announceFile);
        announceFile_ = std::make_unique<AnnounceFile>(fd, "--announce " + options.announceFile->string());
    }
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
    return true;
}

void SessionOutputs::hear(std::string_view line)
{
    if (speech_ && !speech_->say(line)) {
        speech_.reset();
        *speechErr_ << "vev: --speak: the speech service went away; the run goes on without speech\n";
    }
    if (announceFile_) announceFile_->write(line);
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
