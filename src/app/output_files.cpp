#include "app/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "app/options.h"
#include "app/output_paths.h"
#include "app/stop_signals.h"
#include "base/exit_status.h"
#include "writer/output_writer.h"

namespace vev {

namespace fs = std::filesystem;

namespace {

// How often an output that is a FIFO with no reader yet tries again.
constexpr std::chrono::milliseconds readerRetry{20};

bool isFifo(const fs::path& file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

struct OpenFailure {
    std::string complaint;
    bool stopped = false; // a stop signal came while it waited for a reader
};

// Opens `file` for writing without changing it: a file that exists as it is
// (a device, a pipe and a symbolic link's target too), a missing one created
// where a write would reach it, never one that appeared meanwhile. Never
// blocking: a FIFO with no reader yet is tried again until one comes or a
// stop signal does, and anything but a regular file (or a disk) stays
// non-blocking for writeOutput, which waits for it together with the stop.
std::optional<OpenFailure> openOutput(const fs::path& file, OutputFiles::Opened& opened)
{
    constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(file.c_str(), flags);
    while (fd < 0 && errno == ENXIO && isFifo(file)) {
        if (outputStopComes(readerRetry)) return OpenFailure{"", true};
        fd = ::open(file.c_str(), flags);
    }
    if (fd < 0 && errno == ENOENT) {
        const fs::path reached = reachedPath(file);
        // 0666: an output is an ordinary file, readable as the umask allows.
        fd = ::open(reached.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return OpenFailure{std::string("cannot create the file: ") + std::strerror(errno)};
        opened.made = reached;
    }
    if (fd < 0) return OpenFailure{std::string("cannot open the file: ") + std::strerror(errno)};
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        opened.device = status.st_dev;
        opened.inode = status.st_ino;
        // A file takes its bytes at once: its writes need no wait.
        if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    opened.fd = fd;
    return std::nullopt;
}

// Removes `opened`'s file if this run made it and it is still that regular
// file: nothing else of the user's is ever removed.
void removeMade(const OutputFiles::Opened& opened)
{
    if (opened.made.empty()) return;
    struct stat status {};
    if (::lstat(opened.made.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    if (status.st_dev != opened.device || status.st_ino != opened.inode) return;
    ::unlink(opened.made.c_str());
}

// Creates `directory` when only it is missing (the command line checked the
// parent; `created` tells), then writes and removes a probe file. Returns the
// complaint, if any.
std::optional<std::string> prepareSnapshotFolder(const fs::path& directory, bool& created)
{
    std::error_code error;
    if (!fs::exists(directory, error)) {
        if (!fs::create_directory(directory, error)) return "cannot create the folder: " + error.message();
        created = true;
    } else if (!fs::is_directory(directory, error)) {
        return "not a folder";
    }
    const fs::path probe = directory / (".vev-probe-" + std::to_string(getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot write files in this folder";
    const bool written = ::write(fd, "probe\n", 6) == 6;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) return "cannot write files in this folder";
    return std::nullopt;
}

} // namespace

fs::path outputParentFolder(const fs::path& directory)
{
    const fs::path folder = directory.has_filename() ? directory : directory.parent_path();
    return folder.has_parent_path() ? folder.parent_path() : fs::path(".");
}

OutputFiles::OutputFiles(const SessionClock& clock) : session_(clock) {}

OutputFiles::~OutputFiles()
{
    watchForClosedPipes({});
    for (const Opened& opened : opened_)
        if (opened.fd >= 0) ::close(opened.fd);
}

// The run does not begin after all: nothing it made stays behind, and what
// was there before is as it was.
bool OutputFiles::giveUp()
{
    watchForClosedPipes({});
    session_.discard();
    trace_.reset(); // closes its file
    for (Opened& opened : opened_) {
        if (opened.fd >= 0) ::close(opened.fd);
        opened.fd = -1;
        removeMade(opened);
    }
    if (madeFolder_) {
        std::error_code ignored;
        fs::remove(*madeFolder_, ignored); // only if still empty
    }
    return false;
}

bool OutputFiles::open(const Options& options, std::ostream& err)
{
    struct Output {
        const char* option;
        const std::optional<fs::path>& file;
    };
    const std::array<Output, 4> outputs = {{{"--trace", options.traceFile},
                                            {"--record", options.recordFile},
                                            {"--capture", options.captureFile},
                                            {"--announce", options.announceFile}}};
    for (size_t i = 0; i < outputs.size(); ++i) files_[i] = outputs[i].file.value_or(fs::path());
    const auto openOne = [&](size_t i) {
        if (!outputs[i].file) return true;
        const std::optional<OpenFailure> failure = openOutput(*outputs[i].file, opened_[i]);
        if (!failure) return true;
        const std::string named = std::string(outputs[i].option) + " " + outputs[i].file->string();
        stoppedBeforeRun_ = failure->stopped;
        if (failure->stopped)
            err << "vev: ended by " << signalName(firstStopSignal()) << " before the run began: " << named
                << " had no reader\n";
        else
            err << "vev: " << named << ": " << failure->complaint << '\n';
        return false;
    };
    if (!openOne(1) || !openOne(2) || !openOne(3)) return giveUp();
    if (options.snapshotsWritten) {
        bool created = false;
        auto complaint = prepareSnapshotFolder(options.snapshotDirectory, created);
        if (created) madeFolder_ = options.snapshotDirectory;
        if (complaint) {
            err << "vev: --snapshots " << options.snapshotDirectory.string() << ": " << *complaint << '\n';
            return giveUp();
        }
    }
    // The trace last: a new trace file says that everything else is there.
    if (!openOne(0)) return giveUp();
    // Kept as they are handed over: a closed pipe among them ends the run.
    std::array<int, 4> fds{};
    for (size_t i = 0; i < fds.size(); ++i) fds[i] = opened_[i].fd;

    // The recording, the film and the announcer start on new files and
    // devices first: a
    // device that takes no bytes (/dev/full) gives the run up before any
    // file that existed has lost its bytes. Those are emptied last.
    std::array<bool, 4> emptiedLast{};
    for (size_t i = 0; i < outputs.size(); ++i) {
        struct stat status {};
        emptiedLast[i] = opened_[i].fd >= 0 && opened_[i].made.empty() && ::fstat(opened_[i].fd, &status) == 0 &&
                         S_ISREG(status.st_mode) && status.st_size > 0;
    }
    for (const bool last : {false, true}) {
        for (size_t i = 0; i < outputs.size(); ++i) {
            const int fd = opened_[i].fd;
            if (fd < 0 || emptiedLast[i] != last) continue;
            if (last && ::ftruncate(fd, 0) != 0) {
                err << "vev: " << outputs[i].option << " " << outputs[i].file->string()
                    << ": cannot empty the file: " << std::strerror(errno) << '\n';
                return giveUp();
            }
            // The trace and the announcer's file write nothing before the run.
            if (i == 0 || i == 3) continue;
            opened_[i].fd = -1; // the recording's or the film's now
            const bool started = i == 1 ? session_.startRecording(options, fd, err) : session_.startFilm(options, fd, err);
            if (!started) return giveUp();
        }
    }
    session_.startListening(options, opened_[3].fd, err);
    opened_[3].fd = -1; // the announcer's now
    if (opened_[0].fd >= 0) {
        trace_ = std::make_unique<TraceFile>(opened_[0].fd, "--trace " + options.traceFile->string());
        opened_[0].fd = -1; // the trace's now
    }
    watchForClosedPipes(fds);
    return true;
}

int OutputFiles::close(int status, std::ostream& err, bool quiet)
{
    reports_.clear();
    if (trace_) {
        const std::optional<std::string> complaint = trace_->finish();
        if (complaint && !quiet) {
            err << "vev: " << *complaint << '\n';
            if (status == 0) status = exitRunFailed;
        }
        reports_.push_back({OutputReport::Output::trace, !complaint, counted(trace_->lines(), "operation"), {}});
    }
    status = session_.close(status, err, reports_);
    for (OutputReport& report : reports_) report.file = files_[static_cast<size_t>(report.output)];
    watchForClosedPipes({});
    return status;
}

} // namespace vev
